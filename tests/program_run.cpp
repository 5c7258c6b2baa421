// The process harness of the end-to-end tests: one child per run.
#include "program_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program_paths.h"

// POSIX leaves this declaration to the program; the constructor copies these entries when a run is
// given no environment of its own.
extern char **environ;

namespace {

// Sets the caller's variable to -1, so that an end closed early is not closed again by a
// destructor, when the system may have given the number to another file.
void close_fd(int &fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Why the system cannot give the tests a pseudo-terminal, as in a chroot
// or a build sandbox without /dev/pts; empty where it can.
std::string missing_terminal()
{
    std::string why;
    // The probe goes as far as opening the slave, because a master can be had where the slave's
    // name leads nowhere. O_NOCTTY keeps the terminal from becoming the test's controlling one.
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

} // namespace

// FAIL and GTEST_SKIP return from this function only, so neither ends the body of a test that
// calls it.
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

// Ends at stop_at bytes, at end of file, on a read error or at the deadline, and returns what it
// has by then. The limit covers the whole call, not each read.
std::string read_all(int fd, std::chrono::seconds limit, std::size_t stop_at)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.size() < stop_at) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // This check comes before poll, which would take a negative time as no limit at all.
        if (left.count() <= 0) {
            ADD_FAILURE() << "timed out reading the program's output";
            break;
        }
        pollfd watch{fd, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the top, where the time left is worked
        // out afresh and a passed deadline is reported.
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        // Never takes more than was asked for: with stop_at 852 and 800 bytes held, at most 52 are
        // read and the rest stays for a later call.
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, stop_at - text.size()));
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Takes only what is there now: the zero time-out makes poll return at once on an empty pipe whose
// writer is still open, where a read would block. A regular file always polls readable, so there
// the read of 0 bytes ends the loop.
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

std::string without_crs(std::string text)
{
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
        // After the erase, at names the line feed, and the step below passes it. One CR goes per
        // line feed: "a\r\r\nb" becomes "a\r\nb".
        text.erase(at, 1);
        ++at;
    }
    return text;
}

// Gives the exit status, or 128 plus the signal number, so a child that aborts on signal 6 gives
// 134. It reaps the child, so it serves once per run.
int wait_status(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // waitpid has no time limit of its own, so it is asked without blocking every 5 ms until the
    // deadline.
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
    // The last parenthesis is the one to look for, since the name may hold one itself and the
    // later fields do not.
    if (name_end == std::string::npos) {
        ADD_FAILURE() << "no statistics for process " << pid;
        return 0;
    }
    std::istringstream fields(stat.substr(name_end + 1));
    std::string skipped;
    // The name is field 2, so this passes fields 3 to 13 and leaves 14 and 15, the two times in
    // clock ticks.
    for (int field = 0; field < 11; ++field) {
        fields >> skipped;
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return user + system;
}

program::pipe_pair::pipe_pair()
{
    int fds[2];
    // Close-on-exec leaves the child only the copies that dup2 makes. If it inherited the write
    // end of its own input, it would never see end of file there.
    if (pipe2(fds, O_CLOEXEC) == 0) {
        read_end = fds[0];
        write_end = fds[1];
    }
}

program::pipe_pair::~pipe_pair()
{
    close_fd(read_end);
    close_fd(write_end);
}

program::terminal::terminal(bool wanted)
{
    if (!wanted) {
        return;
    }
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return;
    }
    const char *slave_name = ptsname(master);
    name = slave_name == nullptr ? "" : slave_name;
    // The test keeps the slave open until the destructor, so settings and unread input outlast the
    // program. The master therefore reports no end when the program exits, and a read of it must
    // be told where to stop.
    slave = slave_name == nullptr ? -1 : open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(slave, 0) << "cannot open the terminal's slave";
}

program::terminal::~terminal()
{
    close_fd(master);
    close_fd(slave);
}

// The terminal's mode and the input's flags are set before the spawn, so the child meets them from
// its first call. setup is a copy owned by this call, which keeps the argument and environment
// pointers into it valid until then.
program::program(input in, output out, run_setup setup)
    : in_(in), out_(out), terminal_(in == input::terminal || in == input::write_only_terminal ||
                                    out == output::terminal || out == output::terminal_gone)
{
    std::vector<char *> argv;
    for (const std::string_view part : emulator) {
        // Only the pointer is passed on, so each part must be null-terminated text.
        argv.push_back(const_cast<char *>(part.data()));
    }
    argv.push_back(
        const_cast<char *>(setup.clock ? fixed_clock_program_path.data() : program_path.data()));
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
    if (setup.environment) {
        for (std::string &entry : *setup.environment) {
            envp.push_back(entry.data());
        }
    } else {
        for (char **entry = environ; *entry != nullptr; ++entry) {
            envp.push_back(*entry);
        }
    }
    envp.push_back(nullptr);

    if (setup.mode != terminal_mode::canonical) {
        termios mode{};
        EXPECT_EQ(tcgetattr(terminal_.slave, &mode), 0);
        if (setup.mode == terminal_mode::raw) {
            cfmakeraw(&mode);
        } else {
            // Without ICANON, MIN 0 and TIME 0 make a read return at once with nothing; a TIME of
            // 20 makes it wait up to two seconds first.
            mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            mode.c_cc[VMIN] = 0;
            // In tenths of a second.
            mode.c_cc[VTIME] = setup.mode == terminal_mode::min_zero_timed ? 20 : 0;
        }
        EXPECT_EQ(tcsetattr(terminal_.slave, TCSANOW, &mode), 0);
    }
    if (setup.non_blocking) {
        // The flag belongs to the file description, which the program
        // shares with the test, as a child shares it with its parent.
        EXPECT_EQ(fcntl(input_fd(), F_SETFL, fcntl(input_fd(), F_GETFL) | O_NONBLOCK), 0);
    }

    posix_spawn_file_actions_t actions;
    // The actions are only recorded here and run in the child during the spawn, so the descriptors
    // they name must stay open until then.
    posix_spawn_file_actions_init(&actions);
    switch (in) {
    case input::at_end:
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        break;
    case input::closed:
        posix_spawn_file_actions_addclose(&actions, 0);
        break;
    case input::held_open:
        // Nothing reads the pipe yet, so the text must fit its capacity. The write end stays open
        // afterwards: the child finds these bytes but no end of file until close_key_end.
        EXPECT_EQ(write(stdin_.write_end, setup.input_text.data(), setup.input_text.size()),
                  static_cast<ssize_t>(setup.input_text.size()));
        posix_spawn_file_actions_adddup2(&actions, stdin_.read_end, 0);
        break;
    case input::file: {
        std::FILE *file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        // The duplicate keeps the nameless temporary file alive after fclose, which flushes the
        // text and leaves the shared offset past it; hence the rewind below.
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
    case input::write_only_terminal:
        posix_spawn_file_actions_addopen(&actions, 0, terminal_.name.c_str(), O_WRONLY | O_NOCTTY,
                                         0);
        break;
    }
    switch (out) {
    case output::pipe:
        posix_spawn_file_actions_adddup2(&actions, stdout_.write_end, 1);
        break;
    case output::full:
        // Every write to this device fails with ENOSPC, as on a full disk.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case output::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case output::terminal:
        posix_spawn_file_actions_adddup2(&actions, terminal_.slave, 1);
        break;
    case output::terminal_gone:
        // With the master closed before the spawn, the terminal is hung up and the child's writes
        // to the slave fail.
        close_fd(terminal_.master);
        posix_spawn_file_actions_adddup2(&actions, terminal_.slave, 1);
        break;
    case output::reader_gone:
        close_fd(stdout_.read_end);
        posix_spawn_file_actions_adddup2(&actions, stdout_.write_end, 1);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, stderr_.write_end, 2);
    // A child keeps the signals that its parent ignores, and the others
    // are set to their default actions, so SIGPIPE is ignored in the test
    // while it starts a child that must ignore it, and set to its
    // default action otherwise, since ctest's own parent may ignore it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!setup.ignore_sigpipe) {
        sigaddset(&defaults, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignored {};
    struct sigaction before {};
    ignored.sa_handler = SIG_IGN;
    if (setup.ignore_sigpipe) {
        // The disposition holds for the whole test process, so it is put back right after the
        // spawn.
        sigaction(SIGPIPE, &ignored, &before);
    }
    // posix_spawnp returns its error number rather than setting errno, so strerror is given the
    // result itself.
    const int failed =
        posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    if (setup.ignore_sigpipe) {
        sigaction(SIGPIPE, &before, nullptr);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0) << std::strerror(failed);
    // The child holds its own ends now; end of file must come when it
    // closes them.
    close_fd(stdout_.write_end);
    close_fd(stderr_.write_end);
}

program::~program()
{
    close_fd(file_);
}

// Both pipes are read to their end before the wait, since a child blocked on a full pipe would
// never exit. Where standard output is not the pipe, its write end is already closed and out_text
// comes out empty.
void program::finish()
{
    // A gone reader's end was closed before the run.
    out_text = stdout_.read_end >= 0 ? read_all(stdout_.read_end) : "";
    err_text = read_all(stderr_.read_end);
    status = wait_status(pid_);
}

int program::key_end() const
{
    return in_ == input::terminal ? terminal_.master : stdin_.write_end;
}

// A pipe then gives the child end of file, while a terminal is hung up; if the output is that same
// terminal, its reading end goes too.
void program::close_key_end()
{
    if (in_ == input::terminal) {
        close_fd(terminal_.master);
    } else {
        close_fd(stdin_.write_end);
    }
}

int program::out_end() const
{
    return out_ == output::terminal ? terminal_.master : stdout_.read_end;
}

// A file is read on from the offset shared with the child, so the bytes the child took are not
// seen again. A terminal in canonical mode shows only finished lines.
std::string program::input_left() const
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

int program::input_fd() const
{
    return in_ == input::terminal ? terminal_.slave : stdin_.read_end;
}

// The child's input shares its file description with this descriptor, so a flag the child changed
// shows here.
int program::input_flags() const
{
    return fcntl(input_fd(), F_GETFL);
}

// The settings belong to the terminal, not to a descriptor, so what the child changed is seen
// through the test's own slave.
termios program::terminal_settings() const
{
    termios settings{};
    EXPECT_EQ(tcgetattr(terminal_.slave, &settings), 0);
    return settings;
}
