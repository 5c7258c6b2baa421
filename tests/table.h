// Test support: the deck in code order, a deck's table as print_hands
// writes it, and reading a hand table back.
#ifndef DEALHANDS_TESTS_TABLE_H
#define DEALHANDS_TESTS_TABLE_H

#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>

#include "deck.h"
#include "geometry.h"

// The deck in code order, 1..52: a sorted deal must equal it.
inline card_deck ordered_deck()
{
    card_deck deck{};
    std::iota(deck.begin(), deck.end(), 1);
    return deck;
}

// The table heading exactly as it is written, empty lines included.
inline std::string table_header()
{
    return "\n\n" + std::string(geometry::heading) + "\n\n";
}

inline constexpr std::size_t table_size = geometry::bytes;
// The table as a terminal shows it, a CR before each line feed.
inline constexpr std::size_t terminal_table_size = table_size + geometry::lines;

// Returns the bytes that print_hands writes for the deck.  A stream
// that fails fails the current test.
std::string printed(const card_deck &deck);

// Returns the deck that a table shows, column by column.  Any deviation
// from the table's shape, or a cell that is no card's label, fails the
// current test and reads as code 0.
card_deck read_table(std::string_view table);

#endif
