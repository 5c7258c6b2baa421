// Card codes, their labels and the shuffler.
//
// The program's code reaches arrays through iterators, never operator[]
// or a check of the room left: built with the C++ library's own
// assertions (-D_GLIBCXX_ASSERTIONS), as distributions build, such a
// check may be left as a call into the C++ runtime, which the program
// otherwise never loads, and start-up is most of a run's cost.
#ifndef DEALHANDS_DECK_H
#define DEALHANDS_DECK_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <string_view>

// A card code names one card: 1..13 are the spades, 14..26 the hearts,
// 27..39 the diamonds and 40..52 the clubs, each suit from ace to king.
using card_code = std::int32_t;

inline constexpr std::int32_t deck_size = 52;
inline constexpr std::int32_t player_count = 4;
inline constexpr std::int32_t hand_size = 13;
inline constexpr std::size_t label_width = 15;

using card_deck = std::array<card_code, deck_size>;

// Returns the 15-character label of a code in 1..52, such as
// "spade A        ".  The text is static; other codes must not be passed.
std::string_view card_label(card_code code);

// Seeds the C library's generator from the clock and fills the deck
// with the codes 1..52 in random order.
void shuffle_deck(card_deck &deck);

// The same, seeded from the given clock value instead of the clock.
void shuffle_deck(card_deck &deck, std::time_t now);

// Fills the deck from a source of non-negative draws.  Each draw gives
// the code draw() % 52 + 1 for the next open position; a code already
// placed at an earlier position is rejected and that position is drawn
// again.  Filled positions never change.
template <typename Draw> void fill_deck(card_deck &deck, Draw &&draw)
{
    // The loop keeps the iterators within the deck.
    auto open = deck.begin();
    while (open != deck.end()) {
        const card_code code = draw() % deck_size + 1;
        *open = code;
        // The earlier positions hold distinct codes, so at most one can
        // match.  Scanning them all, with no early exit and a 32-bit
        // count, lets the compiler turn the scan into vector compares.
        std::int32_t repeats = 0;
        for (auto placed = deck.begin(); placed != open; placed = std::next(placed)) {
            repeats += *placed == code ? 1 : 0;
        }
        if (repeats == 0) {
            open = std::next(open);
        }
    }
}

#endif
