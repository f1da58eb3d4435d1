#pragma once
// What the player sees, as a grid of character cells, each with a colour
// and attributes. Every screen of terminal play is drawn here first; the
// terminal only copies the grid out, and tests read it directly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

enum class Colour : uint8_t { Default, Black, Red, Green, Yellow, Blue, Magenta, Cyan, White };

// Attributes, combined as bits.
enum Attr : uint8_t {
    kPlain = 0,
    kBold = 1,
    kDim = 2,
    kReverse = 4,
    kUnderline = 8,
    kItalic = 16,
};

struct Style {
    Colour fg = Colour::Default;
    Colour bg = Colour::Default;
    uint8_t attrs = kPlain;
    // Makes a cell eight whole bytes, which the compiler copies in one move
    // (a cell with a hole in it is copied piece by piece, several times
    // slower when a whole screen is cleared).
    uint8_t unused = 0;

    bool has(Attr a) const { return (attrs & a) != 0; }
    Style with(Attr a) const { return {fg, bg, static_cast<uint8_t>(attrs | a), 0}; }
    Style in(Colour c) const { return {c, bg, attrs, 0}; }
    bool operator==(const Style&) const = default;
};

struct Cell {
    char32_t ch = U' ';
    Style style;
    bool operator==(const Cell&) const = default;
};

// Decodes UTF-8; a byte that does not start a valid sequence reads as
// U+FFFD, so a text from anywhere draws as something.
std::u32string utf8_decode(std::string_view text);
void utf8_append(std::string& out, char32_t c);

class Grid {
public:
    Grid() = default;
    Grid(int width, int height) { resize(width, height); }

    int width() const { return width_; }
    int height() const { return height_; }
    // Blank cells of the new size.
    void resize(int width, int height);
    void clear(Style s = {});

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
    Cell& at(int x, int y) { return cells_[index(x, y)]; }
    // Cells outside the grid are ignored, so callers may draw past the edge.
    void put(int x, int y, char32_t ch, Style s = {});
    // Writes a line from (x, y) rightward; stops at the grid's edge or after
    // `max_width` cells. Returns the number of cells written.
    int text(int x, int y, std::string_view utf8, Style s = {}, int max_width = -1);
    int text(int x, int y, std::u32string_view chars, Style s = {}, int max_width = -1);
    void fill(int x, int y, int w, int h, char32_t ch, Style s = {});
    // One row's cells from x, w of them, clipped to the grid (the map
    // fills a building's cells this way, row by row).
    void fill_row(int x, int y, int w, char32_t ch, Style s) {
        if (y < 0 || y >= height_) return;
        const int from = x < 0 ? 0 : x, to = x + w > width_ ? width_ : x + w;
        if (from >= to) return;
        Cell* row = &cells_[index(0, y)];
        const Cell c{ch < 0x20 || ch == 0x7F ? U' ' : ch, s};
        for (int k = from; k < to; ++k) row[k] = c;
    }
    // The same, leaving the cells that hold `keep` as they are (a zone
    // drawn round the walls inside it).
    void fill_row_around(int x, int y, int w, char32_t ch, Style s, char32_t keep) {
        if (y < 0 || y >= height_) return;
        const int from = x < 0 ? 0 : x, to = x + w > width_ ? width_ : x + w;
        if (from >= to) return;
        Cell* row = &cells_[index(0, y)];
        const Cell c{ch < 0x20 || ch == 0x7F ? U' ' : ch, s};
        for (int k = from; k < to; ++k)
            if (row[k].ch != keep) row[k] = c;
    }
    // A frame of line characters around the rectangle (inclusive of it).
    void box(int x, int y, int w, int h, Style s = {});
    // Restyles cells already drawn (dims a map under a fade, say).
    void restyle(int x, int y, int w, int h, Style s);

    // What a player reads: one row as UTF-8, trailing blanks dropped, and
    // the whole grid as rows joined by newlines.
    std::string row(int y) const;
    std::string to_text() const;
    // Where `needle` first appears, row by row; false when it does not.
    bool find(std::string_view needle, int& x, int& y) const;
    bool contains(std::string_view needle) const {
        int x = 0, y = 0;
        return find(needle, x, y);
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + x; }

    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace terminal
