#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// The fill written out step by step: the position steps back when the
// scan meets an equal code, and the scan still runs on down to zero.
card_deck reference_deal(std::time_t now)
{
    card_deck deck{};
    std::srand(static_cast<unsigned>(now & 0xffffffff));
    for (int i = 0; i < 52; ++i) {
        deck.at(static_cast<std::size_t>(i)) = std::rand() % 52 + 1;
        const card_code drawn = deck.at(static_cast<std::size_t>(i));
        for (int j = i - 1; j >= 0; --j) {
            if (deck.at(static_cast<std::size_t>(j)) == drawn) {
                --i;
            }
        }
    }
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

TEST(ShuffleDeck, DrawsExactlyAsTheStepwiseFill)
{
    for (const std::time_t now : sample_clocks()) {
        ASSERT_EQ(shuffled(now), reference_deal(now)) << "clock " << now;
    }
}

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
