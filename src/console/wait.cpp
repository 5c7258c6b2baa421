// The wait for a key at the end of a run.
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <array>
#include <cerrno>
#include <cstddef>

#include <poll.h>
#include <unistd.h>
#endif

#include "wait.h"

#ifdef _WIN32

void wait_for_character(std::FILE *input)
{
    // The console passes on a typed line whole, so a buffered read takes
    // all of it.  Anything else is read in binary mode and unbuffered, so
    // that exactly one byte is taken, CR included: text mode would take a
    // CR and the byte after it as one character, and a buffer would take
    // what the next reader needs.
    const int descriptor = _fileno(input);
    if (_isatty(descriptor) == 0) {
        (void)_setmode(descriptor, _O_BINARY);
        (void)std::setvbuf(input, nullptr, _IONBF, 0);
    }
    (void)std::getc(input);
}

#else

namespace {

// A terminal in canonical mode passes on a line of at most this many
// bytes on Linux, so one read this large takes any typed line whole.
constexpr std::size_t longest_line = 4096;

// Whether a read failed only for now: on a non-blocking input with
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

} // namespace

void wait_for_character(std::FILE *input)
{
    // One read of a terminal takes the typed line and nothing after it:
    // the rest of a long line would otherwise reach the shell as a
    // command, and a loop that read on to a line feed would hang after
    // Ctrl-D or on a terminal in raw mode, where one key is the input.
    // Any other input gives up exactly one byte, and the next reader
    // finds the rest.
    const int descriptor = fileno(input);
    std::array<char, longest_line> line{};
    const std::size_t wanted = isatty(descriptor) != 0 ? line.size() : 1;
    for (;;) {
        if (read(descriptor, line.data(), wanted) >= 0) {
            return;
        }
        if (!read_again(errno)) {
            // A closed or unreadable input ends the wait, as end of input does.
            return;
        }
        // A parent may have left the input non-blocking.  Its flags stay
        // as they are, since the parent shares them; the wait blocks in
        // poll instead, until the input can be read or has ended.
        pollfd watch{descriptor, POLLIN, 0};
        if (poll(&watch, 1, -1) < 0 && errno != EINTR) {
            return;
        }
    }
}

#endif
