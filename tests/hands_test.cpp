#include <algorithm>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "deck.h"
#include "table.h"

namespace {

// With the deck in code order each hand is one suit, so each row holds
// one rank in all four suits.
TEST(PrintHands, WritesTheOrderedDeckAsOneSuitPerColumn)
{
    const card_deck deck = ordered_deck();
    const std::string expected = "\n"
                                 "\n"
                                 "PLAYER 1:      PLAYER 2:      PLAYER 3:      PLAYER 4:\n"
                                 "\n"
                                 "spade A        heart A        diamond A      club A         \n"
                                 "spade 2        heart 2        diamond 2      club 2         \n"
                                 "spade 3        heart 3        diamond 3      club 3         \n"
                                 "spade 4        heart 4        diamond 4      club 4         \n"
                                 "spade 5        heart 5        diamond 5      club 5         \n"
                                 "spade 6        heart 6        diamond 6      club 6         \n"
                                 "spade 7        heart 7        diamond 7      club 7         \n"
                                 "spade 8        heart 8        diamond 8      club 8         \n"
                                 "spade 9        heart 9        diamond 9      club 9         \n"
                                 "spade 10       heart 10       diamond 10     club 10        \n"
                                 "spade J        heart J        diamond J      club J         \n"
                                 "spade Q        heart Q        diamond Q      club Q         \n"
                                 "spade K        heart K        diamond K      club K         \n"
                                 "\n";
    EXPECT_EQ(printed(deck), expected);
    EXPECT_EQ(expected.size(), table_size);
}

// The program's own constants are the geometry to which the checks hold
// it, and its table is the size that they expect.
TEST(PrintHands, HasTheGeometryOfTheChecks)
{
    EXPECT_EQ(label_width, geometry::width);
    EXPECT_EQ(static_cast<std::size_t>(player_count), geometry::players);
    EXPECT_EQ(static_cast<std::size_t>(hand_size), geometry::rows);
    const std::string table = printed(ordered_deck());
    EXPECT_EQ(table.size(), geometry::bytes);
    EXPECT_EQ(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')),
              geometry::lines);
}

// Column p, row r shows deck position 13 x (p - 1) + r for any deal.
TEST(PrintHands, ShowsEveryPositionOfShuffledDecksInItsCell)
{
    for (std::time_t now = 0; now < 50; ++now) {
        card_deck deck{};
        shuffle_deck(deck, now);
        ASSERT_EQ(read_table(printed(deck)), deck) << "clock " << now;
    }
}

// The messages of the failures that reading a table adds, held back from
// the current test.
std::vector<std::string> failures_of(const std::string &table)
{
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        (void)read_table(table);
    }
    std::vector<std::string> messages;
    for (int index = 0; index < results.size(); ++index) {
        messages.emplace_back(results.GetTestPartResult(index).message());
    }
    return messages;
}

// The tests that read tables back rely on read_table to refuse what is no
// table, and each wrong one must be refused for what is wrong with it.
TEST(ReadTable, RefusesWhatIsNoTable)
{
    const std::string table = printed(ordered_deck());
    ASSERT_TRUE(failures_of(table).empty());
    struct wrong {
        const char *what;
        std::string from;
        std::string to;
        const char *failure;
    };
    const std::vector<wrong> cases{
        {"another heading", "PLAYER 3:", "PLAYER 9:", "heading differs"},
        {"a cell that is no card", "diamond 7      ", "diamond 1      ", "no card has the label"},
        {"a row that is short", "club A         \n", "club A\n", "row 0"},
        {"the rows cut short", table.substr(table.find("spade 7")), "",
         "the table stops before row 6"},
    };
    for (const wrong &fault : cases) {
        std::string broken = table;
        broken.replace(broken.find(fault.from), fault.from.size(), fault.to);
        std::string all;
        for (const std::string &message : failures_of(broken)) {
            all += message + "\n";
        }
        EXPECT_NE(all.find(fault.failure), std::string::npos)
            << fault.what << ": not refused for it, but for:\n"
            << all;
    }
}

} // namespace
