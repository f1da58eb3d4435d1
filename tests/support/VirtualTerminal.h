#pragma once
// A small terminal for tests: it reads what a program writes to its
// terminal (text, cursor moves, erasing, scrolling, as an xterm would take
// them) and keeps the screen a player would read. Colours and attributes
// are dropped; only the characters stay.

#include <string>
#include <string_view>
#include <vector>

namespace uw::testing {

class VirtualTerminal {
public:
    VirtualTerminal(int width, int height);

    void feed(std::string_view bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    std::string row(int y) const;  // UTF-8, trailing blanks dropped
    std::string text() const;      // every row, each ending in a newline
    bool contains(std::string_view needle) const;

private:
    void print(char32_t c);
    void line_feed();
    void reverse_index();
    void scroll_up(int top, int bottom, int n);
    void scroll_down(int top, int bottom, int n);
    void erase(int y, int x0, int x1);
    void csi(char final, const std::string& raw);
    int param(const std::vector<int>& p, size_t i, int fallback) const;
    void clamp_cursor();

    int width_, height_;
    std::vector<std::u32string> screen_;
    int x_ = 0, y_ = 0;
    int saved_x_ = 0, saved_y_ = 0;
    int top_ = 0, bottom_ = 0;  // the scrolling region, inclusive
    bool wrap_pending_ = false;
    char32_t last_ = U' ';

    enum class State { Ground, Escape, Csi, Osc, OscEscape, Skip } state_ = State::Ground;
    std::string params_;
    // A UTF-8 sequence being read.
    char32_t partial_ = 0;
    int partial_left_ = 0;
};

}  // namespace uw::testing
