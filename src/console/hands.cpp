// The hand table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "deck.h"
#include "hands.h"

namespace {

// Each heading fills a 15-character column but the last, which needs no
// padding.  The final line feed, with the one written after it, leaves
// an empty line between the headings and the cards.
constexpr std::string_view header = "\n\nPLAYER 1:      PLAYER 2:      PLAYER 3:      PLAYER 4:\n";

void put_text(std::string_view text, std::FILE *out)
{
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

void print_hands(const card_deck &deck, std::FILE *out)
{
    put_text(header, out);
    std::fputc('\n', out);
    for (std::int32_t row = 0; row < hand_size; ++row) {
        // The hands are consecutive blocks of the deck, not cards dealt
        // in turn, so a row takes the same card from every block.
        for (std::int32_t player = 0; player < player_count; ++player) {
            const std::int32_t position = player * hand_size + row;
            put_text(card_label(deck[static_cast<std::size_t>(position)]), out);
        }
        std::fputc('\n', out);
    }
    std::fputc('\n', out);
}
