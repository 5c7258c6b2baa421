#include <array>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "deck.h"

namespace {

struct label_case {
    card_code code;
    std::string_view label;
};

void PrintTo(const label_case &value, std::ostream *out)
{
    *out << "code " << value.code;
}

class CardLabel : public testing::TestWithParam<label_case> {};

TEST_P(CardLabel, IsTheSuitTheRankAndPaddingToFifteen)
{
    EXPECT_EQ(card_label(GetParam().code), GetParam().label);
}

// The ends of each suit block, and the tens, whose two-digit rank takes
// one padding space fewer.
INSTANTIATE_TEST_SUITE_P(
    Codes, CardLabel,
    testing::Values(label_case{1, "spade A        "}, label_case{10, "spade 10       "},
                    label_case{13, "spade K        "}, label_case{14, "heart A        "},
                    label_case{23, "heart 10       "}, label_case{27, "diamond A      "},
                    label_case{36, "diamond 10     "}, label_case{39, "diamond K      "},
                    label_case{40, "club A         "}, label_case{49, "club 10        "},
                    label_case{52, "club K         "}));

// Every label follows from its code: suit block, then rank within it.
TEST(CardLabels, FollowFromSuitAndRankAndAreDistinct)
{
    const std::array<std::string, 4> suits{"spade", "heart", "diamond", "club"};
    const std::array<std::string, 13> ranks{"A", "2", "3",  "4", "5", "6", "7",
                                            "8", "9", "10", "J", "Q", "K"};
    std::set<std::string_view> seen;
    for (card_code code = 1; code <= deck_size; ++code) {
        const auto index = static_cast<std::size_t>(code - 1);
        std::string expected = suits.at(index / 13) + " " + ranks.at(index % 13);
        expected.resize(label_width, ' ');
        EXPECT_EQ(card_label(code), expected) << "code " << code;
        seen.insert(card_label(code));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(deck_size));
}

// A code that names no card is the caller's fault, and stops the run
// rather than read past the table, in every build.
#if GTEST_HAS_DEATH_TEST
TEST(CardLabelDeathTest, AbortsOnACodeThatNamesNoCard)
{
    for (const card_code code : {0, 53, -1, std::numeric_limits<card_code>::min(),
                                 std::numeric_limits<card_code>::max()}) {
        EXPECT_DEATH((void)card_label(code), "") << "code " << code;
    }
}
#endif

} // namespace
