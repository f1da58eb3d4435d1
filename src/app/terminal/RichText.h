#pragma once
// The rich text of the interface as a player sees it: bold as bold, colours
// as colours, and never a tag on the screen. The tags understood are the
// interface's own: <b>, <i>, <color=NAME|#RRGGBB[AA]> and <size=N> (a size
// changes nothing in a terminal), each with its closing tag. Anything else
// in angle brackets is text and stays.

#include <string>
#include <string_view>
#include <vector>

#include "app/terminal/Grid.h"

namespace terminal {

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
