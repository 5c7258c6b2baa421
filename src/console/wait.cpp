// The wait for a key at the end of a run.
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "wait.h"

namespace {

bool is_terminal(std::FILE *input)
{
#ifdef _WIN32
    return _isatty(_fileno(input)) != 0;
#else
    return isatty(fileno(input)) != 0;
#endif
}

} // namespace

void wait_for_character(std::FILE *input)
{
    // A buffered read of a pipe or a file would take up to a whole buffer
    // of input, and what it took past the first byte would be lost to
    // whoever reads the input next; unbuffered, the stream reads one byte.
    // A terminal is left buffered: there the read takes the line that was
    // typed, so that the rest of it does not reach the shell as a command.
    if (!is_terminal(input)) {
        (void)std::setvbuf(input, nullptr, _IONBF, 0);
    }
    (void)std::getc(input);
}
