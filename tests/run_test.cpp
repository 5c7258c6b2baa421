// Runs the built program with its standard streams set up as a user's
// shell would set them: pipes, files, /dev/full, closed streams and a
// pseudo-terminal.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "deck.h"
#include "program_paths.h"
#include "table.h"

extern char **environ;

namespace {

// held_open is a pipe whose writing end the test keeps; file is a file
// that holds the text given; terminal is a pseudo-terminal's slave.
enum class input { at_end, closed, held_open, file, terminal };
// terminal_gone is a pseudo-terminal whose master was closed, as when
// the terminal window goes away.
enum class output { pipe, full, closed, terminal, terminal_gone };

void close_fd(int &fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

struct pipe_pair {
    int read_end = -1;
    int write_end = -1;

    pipe_pair()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
    pipe_pair(const pipe_pair &) = delete;
    pipe_pair &operator=(const pipe_pair &) = delete;
    ~pipe_pair()
    {
        close_fd(read_end);
        close_fd(write_end);
    }
};

// Why the system cannot give the tests a pseudo-terminal, as in a chroot
// or a build sandbox without /dev/pts; empty where it can.
std::string missing_terminal()
{
    std::string why;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char *name = nullptr;
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        (name = ptsname(master)) == nullptr) {
        why = std::strerror(errno);
    } else {
        const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) {
            why = std::string(name) + ": " + std::strerror(errno);
        } else {
            close(slave);
        }
    }
    if (master >= 0) {
        close(master);
    }
    return why.empty() ? why
                       : "no pseudo-terminal device (/dev/ptmx with devpts on /dev/pts): " + why;
}

// Skips a test that needs a pseudo-terminal where the system has none,
// saying so; where no test may be skipped, fails it instead.  Called in
// SetUp, either keeps the test's body from running.
void require_terminal()
{
    const std::string why = missing_terminal();
    if (why.empty()) {
        return;
    }
    if (no_skips) {
        FAIL() << why;
    }
    GTEST_SKIP() << why;
}

// A pseudo-terminal with its slave open, as a terminal window holds one.
struct terminal {
    int master = -1;
    int slave = -1;

    explicit terminal(bool wanted)
    {
        if (!wanted) {
            return;
        }
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return;
        }
        const char *name = ptsname(master);
        slave = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(slave, 0) << "cannot open the terminal's slave";
    }
    terminal(const terminal &) = delete;
    terminal &operator=(const terminal &) = delete;
    ~terminal()
    {
        close_fd(master);
        close_fd(slave);
    }
};

// Reads until end of file, until stop_at bytes, or until the deadline.
std::string read_all(int fd, std::chrono::seconds limit = std::chrono::seconds(20),
                     std::size_t stop_at = SIZE_MAX)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.size() < stop_at) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "timed out reading the program's output";
            break;
        }
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, stop_at - text.size()));
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Reads what is there now, without waiting for more.
std::string read_waiting(int fd)
{
    std::string text;
    for (;;) {
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, 0) <= 0 || (watch.revents & POLLIN) == 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// A terminal shows each line feed as CR LF; this undoes that.
std::string without_crs(std::string text)
{
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
        text.erase(at, 1);
        ++at;
    }
    return text;
}

// Waits for the child to end, killing it if it outlasts the limit.
int wait_status(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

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
    // The terminal is in raw mode, where a read ends with one key.
    bool raw_terminal = false;
};

class program {
  public:
    program(input in, output out, run_setup setup = {})
        : in_(in), out_(out), terminal_(in == input::terminal || out == output::terminal ||
                                        out == output::terminal_gone)
    {
        std::vector<char *> argv;
        for (const std::string_view part : emulator) {
            argv.push_back(const_cast<char *>(part.data()));
        }
        argv.push_back(const_cast<char *>(setup.clock ? fixed_clock_program_path.data()
                                                      : program_path.data()));
        for (std::string &arg : setup.args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // It comes before the inherited entries, so it wins where both
        // name the variable.
        std::string clock_entry =
            "DEALHANDS_TEST_CLOCK=" + (setup.clock ? std::to_string(*setup.clock) : "");
        std::vector<char *> envp;
        if (setup.clock) {
            envp.push_back(clock_entry.data());
        }
        for (char **entry = environ; *entry != nullptr; ++entry) {
            envp.push_back(*entry);
        }
        envp.push_back(nullptr);

        if (setup.raw_terminal) {
            termios mode{};
            EXPECT_EQ(tcgetattr(terminal_.slave, &mode), 0);
            cfmakeraw(&mode);
            EXPECT_EQ(tcsetattr(terminal_.slave, TCSANOW, &mode), 0);
        }
        if (setup.non_blocking) {
            // The flag belongs to the file description, which the program
            // shares with the test, as a child shares it with its parent.
            EXPECT_EQ(fcntl(input_fd(), F_SETFL, fcntl(input_fd(), F_GETFL) | O_NONBLOCK), 0);
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        switch (in) {
        case input::at_end:
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            break;
        case input::closed:
            posix_spawn_file_actions_addclose(&actions, 0);
            break;
        case input::held_open:
            EXPECT_EQ(write(stdin_.write_end, setup.input_text.data(), setup.input_text.size()),
                      static_cast<ssize_t>(setup.input_text.size()));
            posix_spawn_file_actions_adddup2(&actions, stdin_.read_end, 0);
            break;
        case input::file: {
            std::FILE *file = std::tmpfile();
            EXPECT_NE(file, nullptr);
            file_ = file != nullptr ? dup(fileno(file)) : -1;
            if (file != nullptr) {
                EXPECT_GE(std::fputs(setup.input_text.c_str(), file), 0);
                std::fclose(file);
            }
            // The program shares this descriptor's offset with the test.
            EXPECT_EQ(lseek(file_, 0, SEEK_SET), 0);
            posix_spawn_file_actions_adddup2(&actions, file_, 0);
            break;
        }
        case input::terminal:
            posix_spawn_file_actions_adddup2(&actions, terminal_.slave, 0);
            break;
        }
        switch (out) {
        case output::pipe:
            posix_spawn_file_actions_adddup2(&actions, stdout_.write_end, 1);
            break;
        case output::full:
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
            break;
        case output::closed:
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
        case output::terminal:
            posix_spawn_file_actions_adddup2(&actions, terminal_.slave, 1);
            break;
        case output::terminal_gone:
            close_fd(terminal_.master);
            posix_spawn_file_actions_adddup2(&actions, terminal_.slave, 1);
            break;
        }
        posix_spawn_file_actions_adddup2(&actions, stderr_.write_end, 2);
        const int failed =
            posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << std::strerror(failed);
        // The child holds its own ends now; end of file must come when it
        // closes them.
        close_fd(stdout_.write_end);
        close_fd(stderr_.write_end);
    }
    program(const program &) = delete;
    program &operator=(const program &) = delete;
    ~program()
    {
        close_fd(file_);
    }

    // Collects both output streams and the exit status of a run that
    // needs no key.
    void finish()
    {
        out_text = read_all(stdout_.read_end);
        err_text = read_all(stderr_.read_end);
        status = wait_status(pid_);
    }

    // Where the test types, or ends the input: the pipe's writing end,
    // or the terminal's master.
    int key_end() const
    {
        return in_ == input::terminal ? terminal_.master : stdin_.write_end;
    }
    void close_key_end()
    {
        close_fd(stdin_.write_end);
    }
    int out_end() const
    {
        return out_ == output::terminal ? terminal_.master : stdout_.read_end;
    }

    // What the program left of its input for whoever reads it next.
    std::string input_left() const
    {
        switch (in_) {
        case input::file:
            return read_waiting(file_);
        case input::terminal:
            return read_waiting(terminal_.slave);
        default:
            return read_waiting(stdin_.read_end);
        }
    }

    pid_t pid() const
    {
        return pid_;
    }

    // The file status flags of standard input, as the test's own
    // descriptor for it sees them.
    int input_flags() const
    {
        return fcntl(input_fd(), F_GETFL);
    }

    std::string out_text;
    std::string err_text;
    int status = -1;

  private:
    int input_fd() const
    {
        return in_ == input::terminal ? terminal_.slave : stdin_.read_end;
    }

    input in_;
    output out_;
    pipe_pair stdin_;
    pipe_pair stdout_;
    pipe_pair stderr_;
    terminal terminal_;
    int file_ = -1;
    pid_t pid_ = -1;
};

void expect_full_deal(const std::string &table)
{
    card_deck deck = read_table(table);
    std::sort(deck.begin(), deck.end());
    EXPECT_EQ(deck, ordered_deck()) << table;
}

void PrintTo(input value, std::ostream *out)
{
    *out << (value == input::at_end ? "at end of file" : "closed");
}

class EndOfInput : public testing::TestWithParam<input> {};

TEST_P(EndOfInput, EndsTheRunAfterTheWholeTable)
{
    program run(GetParam(), output::pipe);
    run.finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err_text, "");
    EXPECT_EQ(run.out_text.size(), table_size);
    expect_full_deal(run.out_text);
}

INSTANTIATE_TEST_SUITE_P(Stdin, EndOfInput, testing::Values(input::at_end, input::closed),
                         [](const testing::TestParamInfo<input> &param_info) {
                             return param_info.param == input::at_end ? "AtEndOfFile" : "Closed";
                         });

// Arguments change nothing: runs dealt at the same second, with and
// without them, print the same table.
TEST(Arguments, ChangeNothing)
{
    const std::vector<std::vector<std::string>> argument_lists{
        {"-h"}, {"--help"}, {"-x", "extra", ""}, {"--", "4", "players"}};
    const long long clock = 1798243200;
    program plain(input::at_end, output::pipe, {.clock = clock});
    plain.finish();
    ASSERT_EQ(plain.status, 0);
    expect_full_deal(plain.out_text);
    for (const auto &args : argument_lists) {
        program with_args(input::at_end, output::pipe, {.args = args, .clock = clock});
        with_args.finish();
        EXPECT_EQ(with_args.status, 0) << testing::PrintToString(args);
        EXPECT_EQ(with_args.err_text, "") << testing::PrintToString(args);
        EXPECT_EQ(with_args.out_text, plain.out_text) << testing::PrintToString(args);
    }
}

struct lost_output {
    const char *name;
    output out;
    int error;
};

void PrintTo(const lost_output &value, std::ostream *out)
{
    *out << value.name;
}

class LostOutput : public testing::TestWithParam<lost_output> {
  protected:
    void SetUp() override
    {
        if (GetParam().out == output::terminal_gone) {
            require_terminal();
        }
    }
};

TEST_P(LostOutput, FailsWithOneLineAndNoWait)
{
    // Standard input is held open: a run that waited for a key would
    // never end on its own.
    program run(input::held_open, GetParam().out);
    run.finish();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err_text,
              std::string("dealhands: write error: ") + std::strerror(GetParam().error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Stdout, LostOutput,
                         testing::Values(lost_output{"DevFull", output::full, ENOSPC},
                                         lost_output{"Closed", output::closed, EBADF},
                                         lost_output{"TerminalGone", output::terminal_gone, EIO}),
                         [](const testing::TestParamInfo<lost_output> &param_info) {
                             return std::string(param_info.param.name);
                         });

// The processor time that a process has used so far, in clock ticks.
long cpu_ticks(pid_t pid)
{
    const int file = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    const std::string stat = file < 0 ? "" : read_all(file);
    if (file >= 0) {
        close(file);
    }
    // The name in parentheses may hold spaces; the fields after it are
    // the state, ten others, then the user and the system time.
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        ADD_FAILURE() << "no statistics for process " << pid;
        return 0;
    }
    std::istringstream fields(stat.substr(name_end + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field) {
        fields >> skipped;
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return user + system;
}

struct waiting_case {
    const char *name;
    input in;
    output out;
    // What the user types; none means the input ends instead.
    const char *typed;
    // The table as it reaches the reader: a terminal adds a CR to each
    // of its 18 lines.
    std::size_t shown_size;
    bool non_blocking = false;
};

void PrintTo(const waiting_case &value, std::ostream *out)
{
    *out << value.name;
}

class Waiting : public testing::TestWithParam<waiting_case> {
  protected:
    void SetUp() override
    {
        if (GetParam().in == input::terminal || GetParam().out == output::terminal) {
            require_terminal();
        }
    }
};

TEST_P(Waiting, ShowsTheWholeTableFirstAndEndsWhenInputComes)
{
    const waiting_case &param = GetParam();
    program run(param.in, param.out, {.non_blocking = param.non_blocking});
    const std::string table = read_all(run.out_end(), std::chrono::seconds(20), param.shown_size);
    EXPECT_EQ(table.size(), param.shown_size);
    expect_full_deal(without_crs(table));

    // Still running, and waiting without spinning: a busy loop would use
    // all of these 300 ms.
    const long ticks_before = cpu_ticks(run.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(run.pid(), &status, WNOHANG), 0) << "ended before the input";
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    EXPECT_LT(cpu_ticks(run.pid()) - ticks_before, ticks_per_second / 20)
        << "the wait used the processor";
    if (param.out == output::terminal) {
        // The terminal stays open, as standard input holds it too, and
        // nothing more comes until the input.
        pollfd watch{run.out_end(), POLLIN, 0};
        EXPECT_EQ(poll(&watch, 1, 0), 0) << "output before the input";
    } else {
        // Standard output is closed before the wait, so its reader sees
        // the end at once, and the table alone.
        EXPECT_EQ(read_all(run.out_end(), std::chrono::seconds(5)), "");
    }

    if (param.typed != nullptr) {
        const auto size = static_cast<ssize_t>(std::strlen(param.typed));
        ASSERT_EQ(write(run.key_end(), param.typed, static_cast<std::size_t>(size)), size);
    } else {
        run.close_key_end();
    }
    EXPECT_EQ(wait_status(run.pid()), 0);
    // The flags are the parent's too, and stay as they were.
    EXPECT_EQ(run.input_flags() & O_NONBLOCK, param.non_blocking ? O_NONBLOCK : 0);
    if (param.out == output::terminal) {
        // The terminal echoes what was typed, a CR before each line feed,
        // and the program adds nothing.
        const std::string typed = param.typed;
        const auto echo_size =
            typed.size() + static_cast<std::size_t>(std::count(typed.begin(), typed.end(), '\n'));
        EXPECT_EQ(without_crs(read_all(run.out_end(), std::chrono::seconds(20), echo_size)), typed);
        EXPECT_EQ(read_waiting(run.out_end()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stdin, Waiting,
    testing::Values(
        waiting_case{"Key", input::held_open, output::pipe, "x", table_size},
        waiting_case{"EndOfInput", input::held_open, output::pipe, nullptr, table_size},
        waiting_case{"Terminal", input::terminal, output::terminal, "abc\n", table_size + 18},
        waiting_case{"NonBlockingPipe", input::held_open, output::pipe, "x", table_size, true},
        waiting_case{"NonBlockingPipeEnds", input::held_open, output::pipe, nullptr, table_size,
                     true},
        waiting_case{"NonBlockingTerminal", input::terminal, output::terminal, "abc\n",
                     table_size + 18, true}),
    [](const testing::TestParamInfo<waiting_case> &param_info) {
        return std::string(param_info.param.name);
    });

struct leftover_case {
    const char *name;
    input in;
    // What standard input holds, or what is typed on the terminal.
    std::string text;
    // What the next reader of the input still finds.
    std::string left;
    bool raw_terminal = false;
};

void PrintTo(const leftover_case &value, std::ostream *out)
{
    *out << value.name;
}

class OneCharacter : public testing::TestWithParam<leftover_case> {
  protected:
    void SetUp() override
    {
        if (GetParam().in == input::terminal) {
            require_terminal();
        }
    }
};

// A pipe or a file gives up one byte alone; a terminal gives up the line
// that was typed, however long, so that none of it reaches the shell, and
// no more.  Ctrl-D after some text ends a terminal's line without a line
// feed, and in raw mode one key is the whole input.
TEST_P(OneCharacter, LeavesTheRestOfTheInputToTheNextReader)
{
    const leftover_case &param = GetParam();
    const bool typed = param.in == input::terminal;
    program run(param.in, output::pipe,
                {.input_text = typed ? "" : param.text, .raw_terminal = param.raw_terminal});
    if (typed) {
        EXPECT_EQ(read_all(run.out_end(), std::chrono::seconds(20), table_size).size(), table_size);
        ASSERT_EQ(write(run.key_end(), param.text.data(), param.text.size()),
                  static_cast<ssize_t>(param.text.size()));
    } else {
        run.close_key_end();
    }
    run.finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.input_left(), param.left);
}

INSTANTIATE_TEST_SUITE_P(
    Stdin, OneCharacter,
    testing::Values(leftover_case{"Pipe", input::held_open, "y\nnext\n", "\nnext\n"},
                    leftover_case{"File", input::file, "y\nnext\n", "\nnext\n"},
                    leftover_case{"Terminal", input::terminal, "abc\nls\n", "ls\n"},
                    // Past one stdio buffer, and short of the 4095 bytes that
                    // Linux takes into one canonical line.
                    leftover_case{"TerminalLongLine", input::terminal,
                                  std::string(4000, 'a') + "; echo LEAKED\nls\n", "ls\n"},
                    leftover_case{"TerminalEndOfFileAfterText", input::terminal, "abc\x04ls\n",
                                  "ls\n"},
                    leftover_case{"RawTerminal", input::terminal, "\r", "", true}),
    [](const testing::TestParamInfo<leftover_case> &param_info) {
        return std::string(param_info.param.name);
    });

// The program deals what shuffle_deck deals for the clock it reads, with
// the clock's low 32 bits as the seed.  The seconds from 2038-01-19
// 03:14:08 UTC on are past a 32-bit time_t, where the C library's time()
// fails; they must deal as any other second does.
TEST(Clock, SeedsTheDealAtEverySecond)
{
    // The epoch; 2026; the last second of a 32-bit time_t and the next;
    // 2040; the last second of the low 32 bits; and one in 2163.
    const std::vector<long long> clocks{
        0, 1798243200, 0x7fffffff, 0x80000000, 2208988800, 0xffffffff, 0x100000000LL + 1798243200};
    for (const long long now : clocks) {
        program run(input::at_end, output::pipe, {.clock = now});
        run.finish();
        EXPECT_EQ(run.status, 0) << "clock " << now;
        EXPECT_EQ(run.err_text, "") << "clock " << now;
        card_deck deck{};
        shuffle_deck(deck, static_cast<std::time_t>(now));
        EXPECT_EQ(run.out_text, printed(deck)) << "clock " << now;
    }
}

} // namespace
