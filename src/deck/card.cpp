// The text of each card code.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "deck.h"

namespace {

// One label per code, in code order: the suit word, a space, the rank,
// then spaces to a width of 15 so that the labels line up as columns.
// One label a line and one suit a block keep the table easy to check.
// clang-format off
constexpr std::array<std::string_view, deck_size> labels{
    "spade A        ",
    "spade 2        ",
    "spade 3        ",
    "spade 4        ",
    "spade 5        ",
    "spade 6        ",
    "spade 7        ",
    "spade 8        ",
    "spade 9        ",
    "spade 10       ",
    "spade J        ",
    "spade Q        ",
    "spade K        ",

    "heart A        ",
    "heart 2        ",
    "heart 3        ",
    "heart 4        ",
    "heart 5        ",
    "heart 6        ",
    "heart 7        ",
    "heart 8        ",
    "heart 9        ",
    "heart 10       ",
    "heart J        ",
    "heart Q        ",
    "heart K        ",

    "diamond A      ",
    "diamond 2      ",
    "diamond 3      ",
    "diamond 4      ",
    "diamond 5      ",
    "diamond 6      ",
    "diamond 7      ",
    "diamond 8      ",
    "diamond 9      ",
    "diamond 10     ",
    "diamond J      ",
    "diamond Q      ",
    "diamond K      ",

    "club A         ",
    "club 2         ",
    "club 3         ",
    "club 4         ",
    "club 5         ",
    "club 6         ",
    "club 7         ",
    "club 8         ",
    "club 9         ",
    "club 10        ",
    "club J         ",
    "club Q         ",
    "club K         ",
};
// clang-format on

// The table writer copies exactly label_width characters of each label.
static_assert(std::all_of(labels.begin(), labels.end(),
                          [](std::string_view label) { return label.size() == label_width; }));

} // namespace

std::string_view card_label(card_code code)
{
    // The check that operator[] would make is made here instead, in every
    // build: a code outside 1..52 is the caller's fault, and stops the run
    // with the C library's abort.
    if (code < 1 || code > deck_size) {
        std::abort();
    }
    return *std::next(labels.begin(), code - 1);
}
