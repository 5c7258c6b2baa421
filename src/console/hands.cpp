// The hand table.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "deck.h"
#include "hands.h"

namespace {

// Each heading fills a 15-character column but the last, which needs no
// padding.  The two line feeds at the end leave an empty line between
// the headings and the cards.
constexpr std::string_view header =
    "\n\nPLAYER 1:      PLAYER 2:      PLAYER 3:      PLAYER 4:\n\n";

constexpr std::size_t row_size = player_count * label_width + 1;
constexpr std::size_t table_size = header.size() + hand_size * row_size + 1;
static_assert(table_size == 852); // NOLINT(*-magic-numbers): a fixed output size, checked

} // namespace

void print_hands(const card_deck &deck, std::FILE *out)
{
    // The table is composed whole and handed to stdio in one call, which
    // costs far less than a call per label and reaches a pipe or a file
    // as a single write.  Its layout is fixed and its size checked above,
    // so the texts are copied one after another with no check of the room
    // left, for the reason that deck.h gives.
    std::array<char, table_size> table{};
    auto next = std::copy(header.begin(), header.end(), table.begin());
    for (std::int32_t row = 0; row < hand_size; ++row) {
        // The hands are consecutive blocks of the deck, not cards dealt
        // in turn, so a row takes the same card from every block.
        for (std::int32_t player = 0; player < player_count; ++player) {
            const auto card = std::next(deck.begin(), player * hand_size + row);
            next = std::copy_n(card_label(*card).data(), label_width, next);
        }
        next = std::fill_n(next, 1, '\n');
    }
    std::fill_n(next, 1, '\n');
    std::fwrite(table.data(), 1, table.size(), out);
}
