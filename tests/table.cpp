#include "table.h"

#include <cstddef>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t row_width = 60;

card_code code_of(std::string_view cell)
{
    for (card_code code = 1; code <= deck_size; ++code) {
        if (card_label(code) == cell) {
            return code;
        }
    }
    ADD_FAILURE() << "no card has the label \"" << cell << "\"";
    return 0;
}

} // namespace

card_deck read_table(std::string_view table)
{
    card_deck deck{};
    EXPECT_EQ(table.size(), table_size);
    if (table.substr(0, table_header.size()) != table_header) {
        ADD_FAILURE() << "heading differs:\n" << table.substr(0, table_header.size());
        return deck;
    }
    std::string_view rest = table.substr(table_header.size());
    for (std::size_t row = 0; row < 13; ++row) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            ADD_FAILURE() << "the table stops before row " << row;
            return deck;
        }
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        EXPECT_EQ(line.size(), row_width) << "row " << row << ": \"" << line << "\"";
        for (std::size_t player = 0; player < 4 && (player + 1) * 15 <= line.size(); ++player) {
            deck.at(player * 13 + row) = code_of(line.substr(player * 15, 15));
        }
    }
    EXPECT_EQ(rest, "\n") << "after the rows";
    return deck;
}
