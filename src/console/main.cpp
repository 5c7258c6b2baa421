// Deals a shuffled deck into four hands of thirteen, shows them, and
// waits for a key.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "deck.h"
#include "hands.h"
#include "wait.h"

int main()
{
    card_deck deck{};
    shuffle_deck(deck);
    print_hands(deck);

    // The flush puts the whole table out before the wait, even on a pipe
    // or a file, and tells whether any of it was lost: a table that was
    // not written must not end in success.  Some errors, such as a full
    // quota on a network file system, are reported by the close alone.
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the stream is the C library's own
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
        // One call makes one write on the unbuffered stderr, so the line
        // stays whole when other programs share the stream.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        std::fprintf(stderr, "dealhands: write error: %s\n", std::strerror(errno));
        return 1;
    }

    // The character read is only a signal to finish.
    wait_for_character();
    return 0;
}
