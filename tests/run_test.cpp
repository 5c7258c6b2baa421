// Runs the built program with its standard streams set up as a user's
// shell would set them: pipes, files, /dev/full, closed streams and a
// pseudo-terminal, and checks what it writes, what it leaves of its
// input, and how it ends.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "deck.h"
#include "program_run.h"
#include "table.h"

// Prints an input in gtest's messages; gtest finds it beside the type.
void PrintTo(input value, std::ostream *out)
{
    switch (value) {
    case input::at_end:
        *out << "at end of file";
        break;
    case input::closed:
        *out << "closed";
        break;
    case input::write_only_terminal:
        *out << "a terminal open for writing alone";
        break;
    default:
        *out << "another input";
        break;
    }
}

namespace {

void expect_full_deal(const std::string &table)
{
    card_deck deck = read_table(table);
    std::sort(deck.begin(), deck.end());
    EXPECT_EQ(deck, ordered_deck()) << table;
}

class EndOfInput : public testing::TestWithParam<input> {
  protected:
    void SetUp() override
    {
        if (GetParam() == input::write_only_terminal) {
            require_terminal();
        }
    }
};

// An input that cannot be read ends the wait at once, as end of input
// does: a terminal open for writing alone, as "0>/dev/tty" opens it,
// must not keep the run waiting for a line that it then leaves to the
// shell.
TEST_P(EndOfInput, EndsTheRunAfterTheWholeTable)
{
    program run(GetParam(), output::pipe);
    run.finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err_text, "");
    EXPECT_EQ(run.out_text.size(), table_size);
    expect_full_deal(run.out_text);
}

INSTANTIATE_TEST_SUITE_P(Stdin, EndOfInput,
                         testing::Values(input::at_end, input::closed, input::write_only_terminal),
                         [](const testing::TestParamInfo<input> &param_info) {
                             switch (param_info.param) {
                             case input::at_end:
                                 return "AtEndOfFile";
                             case input::closed:
                                 return "Closed";
                             default:
                                 return "WriteOnlyTerminal";
                             }
                         });

struct lost_output {
    const char *name;
    output out;
    int error;
    bool ignore_sigpipe = false;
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
    program run(input::held_open, GetParam().out, {.ignore_sigpipe = GetParam().ignore_sigpipe});
    run.finish();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err_text,
              std::string("dealhands: write error: ") + std::strerror(GetParam().error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Stdout, LostOutput,
                         testing::Values(lost_output{"DevFull", output::full, ENOSPC},
                                         lost_output{"Closed", output::closed, EBADF},
                                         lost_output{"TerminalGone", output::terminal_gone, EIO},
                                         // Where SIGPIPE is not ignored, it ends the
                                         // run as it ends any other filter.
                                         lost_output{"ReaderGoneSigpipeIgnored",
                                                     output::reader_gone, EPIPE, true}),
                         [](const testing::TestParamInfo<lost_output> &param_info) {
                             return std::string(param_info.param.name);
                         });

struct waiting_case {
    const char *name;
    input in;
    output out;
    // What the user types; none means the input ends instead.
    const char *typed;
    // The table as it reaches the reader: a terminal adds a CR to each
    // of its lines.
    std::size_t shown_size;
    bool non_blocking = false;
    terminal_mode mode = terminal_mode::canonical;
    // How long the run must keep waiting with no input: past the
    // terminal's own time-out, where it has one.
    std::chrono::milliseconds still_waiting{300};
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
    program run(param.in, param.out, {.non_blocking = param.non_blocking, .mode = param.mode});
    const std::optional<termios> settings =
        param.in == input::terminal ? std::optional(run.terminal_settings()) : std::nullopt;
    const std::string table = read_all(run.out_end(), std::chrono::seconds(20), param.shown_size);
    EXPECT_EQ(table.size(), param.shown_size);
    expect_full_deal(without_crs(table));

    // Still running, and waiting without spinning: a busy loop would use
    // all of the time waited, 300 ms at least, not a twentieth of a
    // second.
    const long ticks_before = cpu_ticks(run.pid());
    std::this_thread::sleep_for(param.still_waiting);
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
    // The flags are the parent's too, and stay as they were, as do the
    // terminal's settings, where it has not hung up.
    EXPECT_EQ(run.input_flags() & O_NONBLOCK, param.non_blocking ? O_NONBLOCK : 0);
    if (settings && param.typed != nullptr) {
        const termios after = run.terminal_settings();
        EXPECT_EQ(after.c_lflag, settings->c_lflag);
        EXPECT_EQ(after.c_cc[VMIN], settings->c_cc[VMIN]);
        EXPECT_EQ(after.c_cc[VTIME], settings->c_cc[VTIME]);
    }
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
        waiting_case{"Terminal", input::terminal, output::terminal, "abc\n", terminal_table_size},
        waiting_case{"NonBlockingPipe", input::held_open, output::pipe, "x", table_size, true},
        waiting_case{"NonBlockingPipeEnds", input::held_open, output::pipe, nullptr, table_size,
                     true},
        waiting_case{"NonBlockingTerminal", input::terminal, output::terminal, "abc\n",
                     terminal_table_size, true},
        // A terminal that hangs up ends the wait, as end of input does.
        waiting_case{"TerminalHangsUp", input::terminal, output::pipe, nullptr, table_size},
        // Left with MIN 0, a terminal's read returns at once or after its
        // time-out with nothing, which must not end the wait; one key does.
        waiting_case{"TerminalMinZero", input::terminal, output::terminal, "x", terminal_table_size,
                     false, terminal_mode::min_zero},
        waiting_case{"TerminalMinZeroTimed", input::terminal, output::terminal, "x",
                     terminal_table_size, false, terminal_mode::min_zero_timed,
                     std::chrono::milliseconds(2500)}),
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
    terminal_mode mode = terminal_mode::canonical;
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
                {.input_text = typed ? "" : param.text, .mode = param.mode});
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
                    // Past one stdio buffer, and short of the 4095 characters
                    // that Linux takes into one canonical line.
                    leftover_case{"TerminalLongLine", input::terminal,
                                  std::string(4000, 'a') + "; echo LEAKED\nls\n", "ls\n"},
                    // The longest line, whose line feed is its 4096th byte.
                    leftover_case{"TerminalLongestLine", input::terminal,
                                  std::string(4095, 'a') + "\nls\n", "ls\n"},
                    leftover_case{"TerminalEndOfFileAfterText", input::terminal, "abc\x04ls\n",
                                  "ls\n"},
                    leftover_case{"RawTerminal", input::terminal, "\r", "", terminal_mode::raw}),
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

#ifdef __GLIBC__
// The table that glibc's generator deals at a second past the 32 bits
// of a time_t's low half, 2163-02-01 06:28:16 UTC, written down from a
// run of the C library itself, not of this code: a clock that the
// program read otherwise, or a seed taken otherwise, deals another.
TEST(Clock, DealsTheTableThatTheCLibraryDealsPastThirtyTwoBits)
{
    const std::string stored = "\n"
                               "\n"
                               "PLAYER 1:      PLAYER 2:      PLAYER 3:      PLAYER 4:\n"
                               "\n"
                               "diamond J      diamond 9      club K         spade K        \n"
                               "diamond 7      club 6         club 8         heart 10       \n"
                               "club 4         diamond A      club A         club 2         \n"
                               "club J         diamond 10     spade 7        spade 3        \n"
                               "club Q         diamond Q      heart 9        spade 8        \n"
                               "spade J        spade 2        diamond 8      heart 5        \n"
                               "diamond 2      heart 2        heart 8        heart 4        \n"
                               "club 10        diamond 4      heart 7        heart 6        \n"
                               "diamond 3      club 9         club 7         spade Q        \n"
                               "spade 9        club 3         spade A        club 5         \n"
                               "spade 5        heart A        heart Q        spade 4        \n"
                               "heart J        diamond 6      heart 3        spade 6        \n"
                               "spade 10       diamond K      diamond 5      heart K        \n"
                               "\n";
    program run(input::at_end, output::pipe, {.clock = 6093210496LL});
    run.finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out_text, stored);
}
#endif

// The wait tests hold a waiting run to a twentieth of a second of
// processor time; the measure must grow past that for a child that
// spins, or that check could never fail.  On a busy machine the child
// may get little of a processor, so it spins until the measure has
// grown, within a deadline that only a measure that never grows meets.
TEST(Harness, ProcessorTimeGrowsForAChildThatSpins)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        volatile unsigned spin = 0;
        for (;;) {
            spin = spin + 1U;
        }
    }
    const long before = cpu_ticks(child);
    const long wanted = sysconf(_SC_CLK_TCK) / 20;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long after = before;
    while (after - before < wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = cpu_ticks(child);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_GE(after - before, wanted);
}

// Arguments change nothing, and the program reads no environment: at
// one second it deals the same table with arguments, with no
// environment at all, and with other locales and time zones.
TEST(ArgumentsAndEnvironment, ChangeNothing)
{
    using strings = std::vector<std::string>;
    const std::vector<std::pair<strings, std::optional<strings>>> runs{
        {{"-h"}, std::nullopt},
        {{"--help"}, std::nullopt},
        {{"-x", "extra", ""}, std::nullopt},
        {{"--", "4", "players"}, std::nullopt},
        {{}, strings{}},
        {{}, strings{"LANG=de_DE.UTF-8"}},
        {{}, strings{"LC_ALL=tr_TR.UTF-8", "LANG=ja_JP.eucJP"}},
        {{}, strings{"TZ=Pacific/Kiritimati"}},
        {{}, strings{"TZ=UTC+12"}},
        {{}, strings{"TZ=America/St_Johns", "LC_ALL=C.UTF-8"}}};
    const long long clock = 1798243200;
    program plain(input::at_end, output::pipe, {.clock = clock});
    plain.finish();
    ASSERT_EQ(plain.status, 0);
    expect_full_deal(plain.out_text);
    for (const auto &[args, environment] : runs) {
        const std::string what =
            "arguments " + testing::PrintToString(args) + ", environment " +
            (environment ? testing::PrintToString(*environment) : "the test's");
        program run(input::at_end, output::pipe,
                    {.args = args, .clock = clock, .environment = environment});
        run.finish();
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.err_text, "") << what;
        EXPECT_EQ(run.out_text, plain.out_text) << what;
    }
}

} // namespace
