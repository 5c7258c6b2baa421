// Runs the built program with its standard streams set up as a user's
// shell would set them.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "deck.h"
#include "table.h"

extern char **environ;

namespace {

enum class input { at_end, closed, held_open };
enum class output { pipe, full, closed };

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
        close_read();
        close_write();
    }
    void close_read()
    {
        if (read_end >= 0) {
            close(read_end);
            read_end = -1;
        }
    }
    void close_write()
    {
        if (write_end >= 0) {
            close(write_end);
            write_end = -1;
        }
    }
};

// Reads until end of file or until the deadline passes.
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
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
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

class program {
  public:
    // The given environment entries come before the inherited ones, so
    // they win where both name a variable.
    program(input in, output out, std::vector<std::string> args = {},
            std::vector<std::string> env = {})
    {
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(DEALHANDS_PROGRAM));
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &entry : env) {
            envp.push_back(entry.data());
        }
        for (char **entry = environ; *entry != nullptr; ++entry) {
            envp.push_back(*entry);
        }
        envp.push_back(nullptr);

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
            posix_spawn_file_actions_adddup2(&actions, stdin_.read_end, 0);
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
        }
        posix_spawn_file_actions_adddup2(&actions, stderr_.write_end, 2);
        const int failed =
            posix_spawn(&pid_, DEALHANDS_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << std::strerror(failed);
        stdin_.close_read();
        stdout_.close_write();
        stderr_.close_write();
    }

    // Collects both output streams and the exit status of a run that
    // needs no key.
    void finish()
    {
        out_text = read_all(stdout_.read_end);
        err_text = read_all(stderr_.read_end);
        status = wait_status(pid_);
    }

    int key_end() const
    {
        return stdin_.write_end;
    }
    int out_end() const
    {
        return stdout_.read_end;
    }
    void close_key_end()
    {
        stdin_.close_write();
    }
    pid_t pid() const
    {
        return pid_;
    }

    std::string out_text;
    std::string err_text;
    int status = -1;

  private:
    pipe_pair stdin_;
    pipe_pair stdout_;
    pipe_pair stderr_;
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

// Runs started in the same second deal the same hands, so a run with
// arguments can be compared with one without.  A pair that straddles a
// second is tried again.
TEST(Arguments, ChangeNothing)
{
    const std::vector<std::vector<std::string>> argument_lists{
        {"-h"}, {"--help"}, {"-x", "extra", ""}, {"--", "4", "players"}};
    for (const auto &args : argument_lists) {
        bool compared = false;
        for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
            const std::time_t before = std::time(nullptr);
            program plain(input::at_end, output::pipe);
            plain.finish();
            program with_args(input::at_end, output::pipe, args);
            with_args.finish();
            EXPECT_EQ(with_args.status, 0);
            EXPECT_EQ(with_args.err_text, "");
            expect_full_deal(with_args.out_text);
            if (std::time(nullptr) == before) {
                EXPECT_EQ(with_args.out_text, plain.out_text);
                compared = true;
            }
        }
        EXPECT_TRUE(compared) << "no pair of runs fell within one second";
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

class LostOutput : public testing::TestWithParam<lost_output> {};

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
                                         lost_output{"Closed", output::closed, EBADF}),
                         [](const testing::TestParamInfo<lost_output> &param_info) {
                             return std::string(param_info.param.name);
                         });

enum class wait_end { key, end_of_input };

void PrintTo(wait_end value, std::ostream *out)
{
    *out << (value == wait_end::key ? "a key" : "end of input");
}

class Waiting : public testing::TestWithParam<wait_end> {};

TEST_P(Waiting, ShowsTheWholeTableFirstAndEndsWhenInputComes)
{
    program run(input::held_open, output::pipe);
    const std::string table = read_all(run.out_end(), std::chrono::seconds(20), table_size);
    EXPECT_EQ(table.size(), table_size);
    expect_full_deal(table);

    // Still running, and waiting: nothing more comes until the input.
    pollfd watch{run.out_end(), POLLIN, 0};
    EXPECT_EQ(poll(&watch, 1, 200), 0) << "output or end of file before the input";
    int status = 0;
    EXPECT_EQ(waitpid(run.pid(), &status, WNOHANG), 0) << "ended before the input";

    if (GetParam() == wait_end::key) {
        ASSERT_EQ(write(run.key_end(), "x", 1), 1);
    } else {
        run.close_key_end();
    }
    EXPECT_EQ(wait_status(run.pid()), 0);
    EXPECT_EQ(read_all(run.out_end()), "");
}

INSTANTIATE_TEST_SUITE_P(Stdin, Waiting, testing::Values(wait_end::key, wait_end::end_of_input),
                         [](const testing::TestParamInfo<wait_end> &param_info) {
                             return param_info.param == wait_end::key ? "Key" : "EndOfInput";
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
    // AddressSanitizer refuses to start when a preloaded library comes
    // before it, as the stand-in clock must; its check of that order is
    // all that is turned off.
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options =
        std::string("ASAN_OPTIONS=verify_asan_link_order=0:") + (asan != nullptr ? asan : "");
    for (const long long now : clocks) {
        program run(input::at_end, output::pipe, {},
                    {std::string("LD_PRELOAD=") + DEALHANDS_FIXED_CLOCK,
                     "DEALHANDS_TEST_CLOCK=" + std::to_string(now), asan_options});
        run.finish();
        EXPECT_EQ(run.status, 0) << "clock " << now;
        EXPECT_EQ(run.err_text, "") << "clock " << now;
        card_deck deck{};
        shuffle_deck(deck, static_cast<std::time_t>(now));
        EXPECT_EQ(run.out_text, printed(deck)) << "clock " << now;
    }
}

} // namespace
