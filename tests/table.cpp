#include "table.h"

#include <array>
#include <cstddef>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "hands.h"

namespace {

constexpr std::size_t row_width = geometry::players * geometry::width;
constexpr std::size_t rows = geometry::rows;
constexpr std::size_t columns = geometry::players;

// Opens a pipe as a stream to read and a stream to write, in binary
// mode.  A stream that fails to open is left null.
bool open_pipe(std::FILE *&read_end, std::FILE *&write_end)
{
    std::array<int, 2> ends{};
#ifdef _WIN32
    // Room for many tables, so that writing one never waits for a reader.
    constexpr unsigned capacity = 65536;
    if (_pipe(ends.data(), capacity, _O_BINARY) != 0) {
        return false;
    }
    read_end = _fdopen(ends[0], "rb");
    write_end = _fdopen(ends[1], "wb");
#else
    // Linux's and the BSDs' pipes hold at least a page, more than a table.
    if (pipe(ends.data()) != 0) {
        return false;
    }
    read_end = fdopen(ends[0], "rb");
    write_end = fdopen(ends[1], "wb");
#endif
    return read_end != nullptr && write_end != nullptr;
}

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
    // A pipe holds the whole table, so one process can write it and then
    // read it back.  A temporary file would not do: on Windows the C
    // library's tmpfile may hand two test processes that start together
    // the same name, and one of them then fails.
    static_assert(table_size <= 4096);
    std::FILE *in = nullptr;
    std::FILE *out = nullptr;
    if (!open_pipe(in, out)) {
        ADD_FAILURE() << "the pipe failed to open";
        for (std::FILE *stream : {in, out}) {
            if (stream != nullptr) {
                std::fclose(stream);
            }
        }
        return {};
    }
    print_hands(deck, out);
    EXPECT_EQ(std::fflush(out), 0);
    EXPECT_EQ(std::ferror(out), 0);
    EXPECT_EQ(std::fclose(out), 0);
    std::string text;
    char buffer[1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, got);
    }
    EXPECT_EQ(std::ferror(in), 0) << "reading the pipe failed";
    std::fclose(in);
    return text;
}

card_deck read_table(std::string_view table)
{
    card_deck deck{};
    EXPECT_EQ(table.size(), table_size);
    const std::string header = table_header();
    if (table.substr(0, header.size()) != header) {
        ADD_FAILURE() << "heading differs:\n" << table.substr(0, header.size());
        return deck;
    }
    std::string_view rest = table.substr(header.size());
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            ADD_FAILURE() << "the table stops before row " << row;
            return deck;
        }
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        EXPECT_EQ(line.size(), row_width) << "row " << row << ": \"" << line << "\"";
        for (std::size_t player = 0;
             player < columns && (player + 1) * geometry::width <= line.size(); ++player) {
            deck.at(player * rows + row) =
                code_of(line.substr(player * geometry::width, geometry::width));
        }
    }
    EXPECT_EQ(rest, "\n") << "after the rows";
    return deck;
}
