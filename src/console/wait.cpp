// The wait for a key at the end of a run.
#include <array>
#include <cstdio>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include "wait.h"

#ifdef _WIN32

namespace {

// Reads the console until the typed line has ended, so that none of it
// is left for the shell that runs next, however long it is; a stdio
// buffer would take only its own size of the line.  In line mode the
// console passes on the line in as many reads as it takes, and Enter
// ends it with CR LF; a line feed typed inside the line (Ctrl-J) does
// not end it, and the CR and the LF may fall in two reads.  In raw mode
// one read is one key.  A read that fails or gives nothing, as Ctrl-C
// does, ends the wait.
void read_console_line(HANDLE console, DWORD mode)
{
    const bool line_input = (mode & ENABLE_LINE_INPUT) != 0;
    std::array<wchar_t, 256> chunk{};
    wchar_t previous = 0;
    for (;;) {
        DWORD got = 0;
        if (ReadConsoleW(console, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) ==
                0 ||
            got == 0 || !line_input) {
            return;
        }
        for (auto typed = chunk.begin(); typed != std::next(chunk.begin(), got); ++typed) {
            if (*typed == L'\n' && previous == L'\r') {
                return;
            }
            previous = *typed;
        }
    }
}

} // namespace

void wait_for_character(std::FILE *input)
{
    const int descriptor = _fileno(input);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C library hands the handle out as an integer
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
        read_console_line(handle, mode);
        return;
    }
    // Anything else, the NUL device included, is read in binary mode and
    // unbuffered, so that exactly one byte is taken, CR included: text
    // mode would take a CR and the byte after it as one character, and a
    // buffer would take what the next reader needs.
    (void)_setmode(descriptor, _O_BINARY);
    (void)std::setvbuf(input, nullptr, _IONBF, 0);
    (void)std::getc(input);
}

#else

namespace {

// A terminal in canonical mode passes on a line of at most this many
// bytes on Linux, so one read this large takes any typed line whole.
constexpr std::size_t longest_line = 4096;

// Whether a call failed only for now: on a non-blocking input with
// nothing to read yet, or on a signal.  POSIX lets a socket say
// EWOULDBLOCK, which most systems make the same as EAGAIN.
bool read_again(int error)
{
#if EWOULDBLOCK != EAGAIN
    if (error == EWOULDBLOCK) {
        return true;
    }
#endif
    return error == EAGAIN || error == EINTR;
}

// Blocks until the input can be read, has ended or has failed.  The
// descriptor's flags stay as they are, since a parent shares them.
void wait_until_readable(int descriptor)
{
    pollfd watch{descriptor, POLLIN, 0};
    while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
}

} // namespace

void wait_for_character(std::FILE *input)
{
    // One read of a terminal takes the typed line and nothing after it:
    // the rest of a long line would otherwise reach the shell as a
    // command, and a loop that read on to a line feed would hang after
    // Ctrl-D or on a terminal in raw mode, where one key is the input.
    // The read waits for poll first, since a terminal left in
    // non-canonical mode with MIN 0 returns from a read at once, or after
    // its time-out, with nothing, which is not the end of input; poll
    // waits for a byte there, and for a whole line in canonical mode.
    // Any other input gives up exactly one byte, and the next reader
    // finds the rest.
    const int descriptor = fileno(input);
    // An input that cannot be read, closed or open for writing alone,
    // ends the wait at once.  poll would report a line typed on such a
    // terminal all the same, and the read then fail, so the wait would
    // end only then, and leave the line to the shell.
    const int flags = fcntl(descriptor, F_GETFL); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {
        return;
    }
    const bool terminal = isatty(descriptor) != 0;
    std::array<char, longest_line> line{};
    const std::size_t wanted = terminal ? line.size() : 1;
    for (;;) {
        if (terminal) {
            wait_until_readable(descriptor);
        }
        if (read(descriptor, line.data(), wanted) >= 0) {
            return;
        }
        if (!read_again(errno)) {
            // An input that fails ends the wait, as end of input does.
            return;
        }
        // A parent may have left the input non-blocking.
        wait_until_readable(descriptor);
    }
}

#endif
