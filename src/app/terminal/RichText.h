#pragma once
// The rich text of the interface as a player sees it: bold as bold, colours
// as colours, and never a tag on the screen. The tags understood are the
// interface's own: <b>, <i>, <color=NAME|#RRGGBB[AA]> and <size=N> (a size
// changes nothing in a terminal), each with its closing tag. Anything else
// in angle brackets is text and stays.
//
// The tags' reading (`rich_runs`, `rgba_by_name`) is any screen's; the rest
// draws it in the terminal's cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/terminal/Grid.h"

namespace terminal {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

// A colour's name ("red", "orange") or its #RRGGBB[AA] form; false for
// neither.
bool rgba_by_name(std::string_view value, Rgba8& out);

// A stretch of rich text in one style, the tags taken out.
struct RichRun {
    std::string text;  // UTF-8
    bool bold = false;
    bool italic = false;
    std::optional<Rgba8> colour;  // none: the element's own
    // A <size=N> in force: N, a percentage of the element's own size when
    // `size_percent`; 0: the element's own.
    float size = 0;
    bool size_percent = false;
};

// The text's runs in order; a text element with rich text off is one run
// with its tags as written.
std::vector<RichRun> rich_runs(std::string_view text, bool rich = true);

struct StyledText {
    std::u32string chars;
    std::vector<Style> styles;  // one per character

    size_t size() const { return chars.size(); }
    bool empty() const { return chars.empty(); }
    void append(char32_t c, Style s) {
        chars += c;
        styles.push_back(s);
    }
    void append(std::string_view utf8, Style s);
    void append(const StyledText& t);
    // The characters from `from`, at most `n` of them.
    StyledText slice(size_t from, size_t n) const;
    std::string plain() const;
};

// `base` is the style of text outside every tag. A text element with rich
// text off shows its tags as written.
StyledText parse_rich_text(std::string_view text, Style base = {}, bool rich = true);
// The same without styles: what line mode prints.
std::string strip_rich_text(std::string_view text, bool rich = true);

// The nearest of the terminal's eight colours to a colour's name ("red",
// "orange") or its #RRGGBB[AA] form; false for neither.
bool colour_by_name(std::string_view value, Colour& out);

// Lines of at most `width` characters, broken at blanks where a word fits
// and inside a word where it does not; line breaks in the text are kept.
std::vector<StyledText> wrap(const StyledText& text, int width);

// Draws one line at (x, y), clipped at `max_width` cells. Returns the cells
// written.
int draw(Grid& grid, int x, int y, const StyledText& text, int max_width = -1);

}  // namespace terminal
