#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <numeric>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "deck.h"
#include "table.h"

namespace {

card_deck shuffled(std::time_t now)
{
    card_deck deck{};
    shuffle_deck(deck, now);
    return deck;
}

// Clock values around the edges of the 32 bits that reach the seed.
const std::vector<std::time_t> &sample_clocks()
{
    static const std::vector<std::time_t> clocks = [] {
        std::vector<std::time_t> values{
            0, 1, -1, 0x7fffffff, 0x80000000LL, 0xffffffffLL, 0x100000000LL, 1798243200};
        for (std::time_t t = 1000; t < 1500; ++t) {
            values.push_back(t);
        }
        return values;
    }();
    return clocks;
}

TEST(ShuffleDeck, DealsEachCodeExactlyOnce)
{
    for (const std::time_t now : sample_clocks()) {
        card_deck deck = shuffled(now);
        std::sort(deck.begin(), deck.end());
        ASSERT_EQ(deck, ordered_deck()) << "clock " << now;
    }
}

#ifdef __GLIBC__
// Decks that glibc's srand and rand deal at a few seconds, written down
// from runs of the C library itself, not from this code.
struct stored_deck {
    std::time_t clock;
    card_deck deck;
};

const std::vector<stored_deck> &glibc_decks()
{
    static const std::vector<stored_deck> decks{
        // The epoch.
        {0, {40, 23, 38, 44, 2,  28, 39, 17, 34, 3,  4,  27, 52, 15, 49, 11, 37, 25,
             8,  9,  30, 43, 19, 24, 10, 6,  50, 45, 36, 51, 5,  1,  29, 7,  33, 42,
             12, 41, 18, 31, 14, 13, 16, 32, 21, 47, 35, 22, 46, 20, 26, 48}},
        // The example in the README, 2026-12-22 00:21:32 UTC.
        {1797898892, {27, 15, 50, 11, 5,  41, 22, 24, 4,  2,  42, 10, 47, 37, 35, 19, 43, 8,
                      13, 25, 36, 16, 32, 34, 33, 20, 18, 1,  38, 48, 45, 30, 6,  39, 31, 29,
                      14, 46, 3,  26, 49, 17, 12, 51, 9,  44, 23, 21, 28, 7,  52, 40}},
        // The first second past a 32-bit time_t.
        {2147483648, {42, 9,  25, 4, 15, 27, 44, 18, 26, 50, 16, 21, 39, 40, 8,  24, 45, 32,
                      31, 14, 1,  7, 47, 46, 29, 37, 49, 30, 38, 23, 48, 22, 3,  17, 52, 6,
                      28, 51, 2,  5, 19, 20, 35, 41, 13, 10, 43, 11, 34, 12, 36, 33}},
        // 2040-01-01 00:00:00 UTC.
        {2208988800, {42, 3,  51, 41, 33, 43, 5,  11, 1,  14, 35, 44, 17, 38, 13, 16, 9,  4,
                      29, 31, 15, 32, 7,  20, 39, 52, 49, 19, 28, 23, 21, 36, 48, 8,  10, 47,
                      27, 6,  2,  30, 24, 50, 18, 34, 26, 22, 37, 45, 25, 46, 12, 40}},
        // The last second of the low 32 bits.
        {4294967295, {48, 5,  45, 6,  7,  43, 52, 25, 33, 41, 30, 4,  19, 38, 28, 46, 26, 18,
                      3,  22, 36, 39, 11, 31, 13, 35, 37, 34, 9,  50, 14, 29, 27, 24, 12, 1,
                      51, 32, 2,  16, 23, 20, 40, 17, 10, 8,  42, 44, 15, 21, 49, 47}},
        // 2163-02-01 06:28:16 UTC, past the 32 bits, whose low 32 bits are
        // those of 2026-12-26 00:00:00.
        {6093210496, {37, 33, 43, 50, 51, 11, 28, 49, 29, 9,  5,  24, 10, 35, 45, 27, 36, 38,
                      2,  15, 30, 48, 42, 14, 32, 39, 52, 47, 40, 7,  22, 34, 21, 20, 46, 1,
                      25, 16, 31, 13, 23, 41, 3,  8,  18, 17, 19, 12, 44, 4,  6,  26}},
    };
    return decks;
}

TEST(ShuffleDeck, DealsTheDecksGlibcDeals)
{
    for (const stored_deck &stored : glibc_decks()) {
        EXPECT_EQ(shuffled(stored.clock), stored.deck) << "clock " << stored.clock;
    }
}
#endif

TEST(ShuffleDeck, SameClockGivesSameDeckAndOnlyLowBitsCount)
{
    const std::time_t now = 1798243200;
    EXPECT_EQ(shuffled(now), shuffled(now));
    EXPECT_EQ(shuffled(now), shuffled(now + 0x100000000LL));
    EXPECT_NE(shuffled(now), shuffled(now + 1));
}

struct draw_script {
    const char *name;
    std::vector<int> draws;
    card_deck expected;
};

card_deck descending()
{
    card_deck deck = ordered_deck();
    std::reverse(deck.begin(), deck.end());
    return deck;
}

// Draws 0..51 give the codes 1..52 in order, preceded by the given ones.
std::vector<int> then_ascending(std::vector<int> first, int from)
{
    for (int value = from; value < 52; ++value) {
        first.push_back(value);
    }
    return first;
}

std::vector<int> then_descending(std::vector<int> first, int from)
{
    for (int value = from; value >= 0; --value) {
        first.push_back(value);
    }
    return first;
}

void PrintTo(const draw_script &script, std::ostream *out)
{
    *out << script.draws.size() << " draws";
}

class FillDeck : public testing::TestWithParam<draw_script> {};

TEST_P(FillDeck, RejectsRepeatsAndRefillsThePosition)
{
    const std::vector<int> &draws = GetParam().draws;
    std::size_t used = 0;
    card_deck deck{};
    fill_deck(deck, [&] {
        // Past the script, hand out every remainder so the fill ends
        // and the overrun shows up in the count.
        const int value = used < draws.size() ? draws[used] : static_cast<int>(used % 52);
        ++used;
        return value;
    });
    EXPECT_EQ(deck, GetParam().expected);
    EXPECT_EQ(used, draws.size());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FillDeck,
    testing::Values(
        // One draw per position when nothing repeats.
        draw_script{"NoRepeats", then_ascending({}, 0), ordered_deck()},
        // 52 and 0 both give code 1, the card at position 0: both are
        // rejected, and so is 1 when it repeats position 1.
        draw_script{"RepeatsPositionZero", then_ascending({0, 52, 1, 0, 1}, 2), ordered_deck()},
        // Repeats of the card just placed, and of older ones.
        draw_script{"RepeatsLatestAndOlder",
                    then_descending({51, 103, 50, 50, 51, 49, 2147483621}, 48), descending()},
        // The last position waits through repeats for the missing code.
        draw_script{"LastPositionWaits",
                    [] {
                        std::vector<int> draws = then_ascending({}, 1);
                        for (int value = 1; value < 52; value += 5) {
                            draws.push_back(value);
                        }
                        draws.push_back(52 * 1000);
                        return draws;
                    }(),
                    [] {
                        card_deck deck{};
                        std::iota(deck.begin(), deck.end() - 1, 2);
                        deck.back() = 1;
                        return deck;
                    }()}),
    [](const testing::TestParamInfo<draw_script> &param_info) {
        return std::string(param_info.param.name);
    });

// Over many seeds every card should land in every position about equally
// often.  The chi-square statistic of the position-by-card counts has
// 51 x 51 = 2601 degrees of freedom (rows and columns both sum to the
// number of deals); 3100 is about seven standard deviations above that
// mean, far from a fair deal yet well below what a skewed one gives.
TEST(ShuffleDeck, SpreadsCardsEvenlyOverPositions)
{
    constexpr int deals = 52 * 200;
    std::vector<std::array<int, 52>> counts(52);
    for (int seed = 1; seed <= deals; ++seed) {
        const card_deck deck = shuffled(seed);
        for (std::size_t position = 0; position < deck.size(); ++position) {
            ++counts[position].at(static_cast<std::size_t>(deck[position] - 1));
        }
    }
    const double expected = deals / 52.0;
    double chi_square = 0;
    for (const auto &row : counts) {
        for (const int observed : row) {
            chi_square += (observed - expected) * (observed - expected) / expected;
        }
    }
    EXPECT_LT(chi_square, 3100.0);
    EXPECT_GT(chi_square, 2100.0) << "too even to be random";
}

} // namespace
