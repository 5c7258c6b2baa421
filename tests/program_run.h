// Test support: runs the built program as a child process with its
// standard streams set up as a user's shell would set them: pipes,
// files, /dev/full, closed streams and a pseudo-terminal.
#ifndef DEALHANDS_TESTS_PROGRAM_RUN_H
#define DEALHANDS_TESTS_PROGRAM_RUN_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

// held_open is a pipe whose writing end the test keeps; file is a file
// that holds the text given; terminal is a pseudo-terminal's slave, and
// write_only_terminal the slave opened for writing alone, as a shell's
// 0>/dev/tty opens it.
enum class input { at_end, closed, held_open, file, terminal, write_only_terminal };
// terminal_gone is a pseudo-terminal whose master was closed, as when
// the terminal window goes away; reader_gone is a pipe whose reading end
// was closed, as when the program it was piped into has ended.
enum class output { pipe, full, closed, terminal, terminal_gone, reader_gone };

// How the terminal is set before the run: canonical, as a shell leaves
// it; raw, where a read ends with one key; or non-canonical with MIN 0,
// where a read returns at once (min_zero) or after TIME's two seconds
// (min_zero_timed) with what has come, nothing included, as a parent
// program may leave it.
enum class terminal_mode { canonical, raw, min_zero, min_zero_timed };

// Skips a test that needs a pseudo-terminal where the system has none,
// saying so; where no test may be skipped, fails it instead.  Called in
// SetUp, either keeps the test's body from running.
void require_terminal();

// Reads until end of file, until stop_at bytes, or until the deadline.
std::string read_all(int fd, std::chrono::seconds limit = std::chrono::seconds(20),
                     std::size_t stop_at = SIZE_MAX);

// Reads what is there now, without waiting for more.
std::string read_waiting(int fd);

// A terminal shows each line feed as CR LF; this undoes that.
std::string without_crs(std::string text);

// Waits for the child to end, killing it if it outlasts the limit, and
// returns its exit status, or 128 plus the signal that ended it.
int wait_status(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(20));

// The processor time that a process has used so far, in clock ticks.
long cpu_ticks(pid_t pid);

struct run_setup {
    std::vector<std::string> args{};
    // The second to deal at: the run is then of the program built with
    // the stand-in clock, which reads it from DEALHANDS_TEST_CLOCK.
    std::optional<long long> clock{};
    // What standard input holds before the run, for input::held_open and
    // input::file.
    std::string input_text{};
    // Standard input is non-blocking, as a parent may leave it.
    bool non_blocking = false;
    terminal_mode mode = terminal_mode::canonical;
    // The whole environment of the run, where given, instead of the
    // test's own; the stand-in clock's variable is added to it.
    std::optional<std::vector<std::string>> environment{};
    // SIGPIPE is ignored, as a parent may leave it; otherwise it has its
    // default action, whatever the test's own is.
    bool ignore_sigpipe = false;
};

// One run of the program, started by the constructor.
class program {
  public:
    program(input in, output out, run_setup setup = {});
    program(const program &) = delete;
    program &operator=(const program &) = delete;
    ~program();

    // Collects both output streams and the exit status of a run that
    // needs no key.
    void finish();

    // Where the test types, or ends the input: the pipe's writing end,
    // or the terminal's master, whose close hangs the terminal up.
    int key_end() const;
    void close_key_end();
    // Where the test reads the table: the pipe's reading end, or the
    // terminal's master.
    int out_end() const;

    // What the program left of its input for whoever reads it next.
    std::string input_left() const;

    pid_t pid() const
    {
        return pid_;
    }

    // The file status flags of standard input, as the test's own
    // descriptor for it sees them.
    int input_flags() const;

    // The terminal's settings now, as its slave shows them.
    termios terminal_settings() const;

    std::string out_text;
    std::string err_text;
    int status = -1;

  private:
    struct pipe_pair {
        int read_end = -1;
        int write_end = -1;

        pipe_pair();
        pipe_pair(const pipe_pair &) = delete;
        pipe_pair &operator=(const pipe_pair &) = delete;
        ~pipe_pair();
    };

    // A pseudo-terminal with its slave open, as a terminal window holds
    // one; none unless wanted.
    struct terminal {
        int master = -1;
        int slave = -1;
        std::string name{};

        explicit terminal(bool wanted);
        terminal(const terminal &) = delete;
        terminal &operator=(const terminal &) = delete;
        ~terminal();
    };

    int input_fd() const;

    input in_;
    output out_;
    pipe_pair stdin_;
    pipe_pair stdout_;
    pipe_pair stderr_;
    terminal terminal_;
    int file_ = -1;
    pid_t pid_ = -1;
};

#endif
