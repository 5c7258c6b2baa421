#include "table.h"

#include <cstddef>
#include <cstdio>

#include <gtest/gtest.h>

#include "hands.h"

namespace {

constexpr std::size_t row_width = 60;
constexpr auto rows = static_cast<std::size_t>(hand_size);
constexpr auto columns = static_cast<std::size_t>(player_count);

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

std::string printed(const card_deck &deck)
{
    // A temporary file, unlike a memory stream, exists on every C library;
    // it is opened in binary mode, so the bytes come back untranslated.
    std::FILE *out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "tmpfile failed";
        return {};
    }
    print_hands(deck, out);
    EXPECT_EQ(std::fflush(out), 0);
    EXPECT_EQ(std::ferror(out), 0);
    std::rewind(out);
    std::string text;
    char buffer[1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(out);
    return text;
}

card_deck read_table(std::string_view table)
{
    card_deck deck{};
    EXPECT_EQ(table.size(), table_size);
    if (table.substr(0, table_header.size()) != table_header) {
        ADD_FAILURE() << "heading differs:\n" << table.substr(0, table_header.size());
        return deck;
    }
    std::string_view rest = table.substr(table_header.size());
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            ADD_FAILURE() << "the table stops before row " << row;
            return deck;
        }
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        EXPECT_EQ(line.size(), row_width) << "row " << row << ": \"" << line << "\"";
        for (std::size_t player = 0; player < columns && (player + 1) * label_width <= line.size();
             ++player) {
            deck.at(player * rows + row) = code_of(line.substr(player * label_width, label_width));
        }
    }
    EXPECT_EQ(rest, "\n") << "after the rows";
    return deck;
}
