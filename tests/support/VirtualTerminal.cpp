/*
 * Turns a stream of bytes into a grid of characters that tests can read back. feed drives a small
 * state machine, handing printable characters to print and finished control sequences to csi; both
 * work on the same cursor, scrolling region and pending wrap. The parser's state lives in members
 * too, so a sequence or a UTF-8 character may be split between two calls of feed. One code point
 * takes one cell, whatever its display width.
 */
#include "support/VirtualTerminal.h"

#include <algorithm>

namespace uw::testing {

namespace {

// Encodes one code point in one to four bytes: the first shows the length in its high bits, the
// others carry six bits apiece. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Each row starts with exactly width cells, and the editing code below has to keep it so, because
// print indexes rows without a check. The scrolling region starts as the whole screen.
VirtualTerminal::VirtualTerminal(int width, int height)
    : width_(width),
      height_(height),
      screen_(static_cast<size_t>(height), std::u32string(width, U' ')),
      bottom_(height - 1) {}

void VirtualTerminal::feed(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::Escape:
                // Ground is the default, so an unknown escape ends with this byte; the cases that
                // need more bytes choose another state.
                state_ = State::Ground;
                switch (b) {
                    case '[':
                        state_ = State::Csi;
                        params_.clear();
                        break;
                    case ']':
                        state_ = State::Osc;
                        break;
                    // One more byte follows to name a character set. Skip swallows it, so that ESC
                    // ( B does not print a B.
                    case '(':
                    case ')':
                    case '*':
                    case '+':
                        state_ = State::Skip;
                        break;
                    case '7':
                        saved_x_ = x_;
                        saved_y_ = y_;
                        break;
                    case '8':
                        x_ = saved_x_;
                        y_ = saved_y_;
                        wrap_pending_ = false;
                        break;
                    case 'D':
                        line_feed();
                        break;
                    case 'E':
                        x_ = 0;
                        line_feed();
                        break;
                    case 'M':
                        reverse_index();
                        break;
                    // A new terminal takes this one's place: screen, cursor, region and parser
                    // state start over, and the size stays.
                    case 'c':
                        *this = VirtualTerminal(width_, height_);
                        break;
                    default:
                        break;  // keypad modes and the like
                }
                continue;
            case State::Csi:
                // A byte from 0x40 to 0x7E ends the sequence and anything else is gathered. For
                // ESC[12;40H, csi gets H and the text 12;40.
                if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::Ground;
                    csi(static_cast<char>(b), params_);
                } else {
                    params_ += static_cast<char>(b);
                }
                continue;
            case State::Osc:
                // The string's text is thrown away. BEL ends it at once; ESC begins the two-byte
                // ending, whose second byte OscEscape drops.
                if (b == 0x07) state_ = State::Ground;
                if (b == 0x1B) state_ = State::OscEscape;
                continue;
            case State::OscEscape:
                state_ = State::Ground;
                continue;
            case State::Skip:
                state_ = State::Ground;
                continue;
            case State::Ground:
                break;
        }
        // In the middle of a character, a continuation byte adds six bits. Any other byte cuts the
        // character short: U+FFFD is printed for it, and the byte is then handled in its own
        // right, so an ESC still starts a sequence.
        if (partial_left_ > 0) {
            if ((b & 0xC0) == 0x80) {
                partial_ = (partial_ << 6) | (b & 0x3F);
                if (--partial_left_ == 0) print(partial_);
                continue;
            }
            partial_left_ = 0;
            print(U'\uFFFD');
        }
        // The lead byte tells how many bytes follow and gives the top bits. E2 82 AC goes from 0x2
        // with two left, through 0x82, to 0x20AC, which is printed.
        if (b >= 0xC0) {
            partial_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            partial_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
            continue;
        }
        switch (b) {
            case 0x1B:
                state_ = State::Escape;
                break;
            case '\r':
                x_ = 0;
                wrap_pending_ = false;
                break;
            // The column is kept; a program that wants the start of the next line must send a
            // carriage return too.
            case '\n':
            case '\v':
            case '\f':
                line_feed();
                break;
            case '\b':
                if (x_ > 0) --x_;
                wrap_pending_ = false;
                break;
            case '\t':
                // The next multiple of 8, held at the last column: 10 goes to 16, and 75 on an
                // 80-column screen goes to 79.
                x_ = std::min(width_ - 1, (x_ / 8 + 1) * 8);
                break;
            default:
                if (b >= 0x20 && b != 0x7F && b < 0x80) print(b);
                break;
        }
    }
}

// A character in the last column leaves the cursor there and notes a wrap, which the next
// character carries out. Without the delay, filling the bottom right cell would scroll the screen
// at once.
void VirtualTerminal::print(char32_t c) {
    if (wrap_pending_) {
        x_ = 0;
        line_feed();
        wrap_pending_ = false;
    }
    screen_[static_cast<size_t>(y_)][static_cast<size_t>(x_)] = c;
    last_ = c;
    if (x_ == width_ - 1)
        wrap_pending_ = true;
    else
        ++x_;
}

// Scrolls when the cursor is on the region's last row. Below the region it moves down as far as
// the screen's last row and then stays.
void VirtualTerminal::line_feed() {
    wrap_pending_ = false;
    if (y_ == bottom_)
        scroll_up(top_, bottom_, 1);
    else if (y_ < height_ - 1)
        ++y_;
}

// The mirror of line_feed: at the region's top row the text moves down, elsewhere the cursor goes
// up.
void VirtualTerminal::reverse_index() {
    wrap_pending_ = false;
    if (y_ == top_)
        scroll_down(top_, bottom_, 1);
    else if (y_ > 0)
        --y_;
}

void VirtualTerminal::scroll_up(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
        // Taking out the top row shifts the rows below it up by one, so inserting at bottom puts
        // the blank on the region's last row and leaves the rows under the region where they were.
        screen_.erase(screen_.begin() + top);
        screen_.insert(screen_.begin() + bottom, std::u32string(width_, U' '));
    }
}

void VirtualTerminal::scroll_down(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
        // The bottom row goes first, so the rows under the region keep their places.
        screen_.erase(screen_.begin() + bottom);
        screen_.insert(screen_.begin() + top, std::u32string(width_, U' '));
    }
}

// Blanks the columns from x0 up to but not including x1. Both ends are cut to the row, so callers
// may pass a count that runs past the edge.
void VirtualTerminal::erase(int y, int x0, int x1) {
    if (y < 0 || y >= height_) return;
    for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
        screen_[static_cast<size_t>(y)][static_cast<size_t>(x)] = U' ';
}

// A missing parameter and a zero both mean the fallback, so ESC[A and ESC[0A each move up one row.
int VirtualTerminal::param(const std::vector<int>& p, size_t i, int fallback) const {
    return i < p.size() && p[i] > 0 ? p[i] : fallback;
}

// Any explicit move also cancels a pending wrap; otherwise the next character would jump to a new
// line instead of landing at the cursor.
void VirtualTerminal::clamp_cursor() {
    x_ = std::clamp(x_, 0, width_ - 1);
    y_ = std::clamp(y_, 0, height_ - 1);
    wrap_pending_ = false;
}

void VirtualTerminal::csi(char final, const std::string& raw) {
    const bool private_mode = !raw.empty() && (raw[0] == '?' || raw[0] == '>' || raw[0] == '=');
    std::vector<int> p;
    int n = 0;
    bool any = false;
    for (char c : raw) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing an int.
            n = std::min(n * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';') {
            p.push_back(any ? n : 0);
            n = 0;
            any = false;
        }
    }
    // The last number has no semicolon after it. This push also means p has at least one entry, so
    // p[0] below is valid even for an empty text.
    p.push_back(any ? n : 0);
    // Private sequences stop here, since their final letter would otherwise be taken for an
    // ordinary command: ESC[?1s would overwrite the saved cursor.
    if (private_mode) {
        // The alternate screen starts blank.
        if ((final == 'h' || final == 'l') && (p[0] == 1049 || p[0] == 47 || p[0] == 1047))
            for (auto& line : screen_) line.assign(static_cast<size_t>(width_), U' ');
        return;
    }
    switch (final) {
        case 'H':
        case 'f':
            // Parameters count from 1 and the grid from 0, so 12;40 becomes row 11, column 39.
            y_ = param(p, 0, 1) - 1;
            x_ = param(p, 1, 1) - 1;
            clamp_cursor();
            break;
        case 'A':
            y_ -= param(p, 0, 1);
            clamp_cursor();
            break;
        case 'B':
            y_ += param(p, 0, 1);
            clamp_cursor();
            break;
        case 'C':
            x_ += param(p, 0, 1);
            clamp_cursor();
            break;
        case 'D':
            x_ -= param(p, 0, 1);
            clamp_cursor();
            break;
        case 'E':
            y_ += param(p, 0, 1);
            x_ = 0;
            clamp_cursor();
            break;
        case 'F':
            y_ -= param(p, 0, 1);
            x_ = 0;
            clamp_cursor();
            break;
        case 'G':
        case '`':
            x_ = param(p, 0, 1) - 1;
            clamp_cursor();
            break;
        case 'd':
            y_ = param(p, 0, 1) - 1;
            clamp_cursor();
            break;
        case 'J': {
            const int mode = p[0];
            if (mode == 0) {
                erase(y_, x_, width_);
                for (int y = y_ + 1; y < height_; ++y) erase(y, 0, width_);
            } else if (mode == 1) {
                // The cell under the cursor is erased as well, hence the + 1.
                erase(y_, 0, x_ + 1);
                for (int y = 0; y < y_; ++y) erase(y, 0, width_);
            } else {
                for (int y = 0; y < height_; ++y) erase(y, 0, width_);
            }
            break;
        }
        case 'K': {
            const int mode = p[0];
            if (mode == 0)
                erase(y_, x_, width_);
            else if (mode == 1)
                erase(y_, 0, x_ + 1);
            else
                erase(y_, 0, width_);
            break;
        }
        case 'X':
            erase(y_, x_, x_ + param(p, 0, 1));
            break;
        case 'P': {
            auto& line = screen_[static_cast<size_t>(y_)];
            // Limited to the cells from the cursor to the edge, so that as many blanks come in as
            // characters go out. At column 7 of 10, a count of 5 becomes 3.
            const int k = std::min(param(p, 0, 1), width_ - x_);
            line.erase(static_cast<size_t>(x_), static_cast<size_t>(k));
            line.append(static_cast<size_t>(k), U' ');
            break;
        }
        case '@': {
            auto& line = screen_[static_cast<size_t>(y_)];
            const int k = std::min(param(p, 0, 1), width_ - x_);
            line.insert(static_cast<size_t>(x_), static_cast<size_t>(k), U' ');
            // Cuts off what the insertion pushed past the right edge.
            line.resize(static_cast<size_t>(width_));
            break;
        }
        case 'L':
            // Inserting lines is a downward scroll of the part from the cursor's row to the
            // region's end; outside the region it does nothing. With the cursor on row 7 and the
            // region ending at row 9, at most 3 lines move.
            if (y_ >= top_ && y_ <= bottom_)
                scroll_down(y_, bottom_, std::min(param(p, 0, 1), bottom_ - y_ + 1));
            break;
        case 'M':
            if (y_ >= top_ && y_ <= bottom_)
                scroll_up(y_, bottom_, std::min(param(p, 0, 1), bottom_ - y_ + 1));
            break;
        case 'S':
            scroll_up(top_, bottom_, std::min(param(p, 0, 1), bottom_ - top_ + 1));
            break;
        case 'T':
            scroll_down(top_, bottom_, std::min(param(p, 0, 1), bottom_ - top_ + 1));
            break;
        case 'r':
            // The top is settled first, because the bottom is then held at or below it. 5;10 gives
            // rows 4 to 9.
            top_ = std::clamp(param(p, 0, 1) - 1, 0, height_ - 1);
            bottom_ = std::clamp(param(p, 1, height_) - 1, top_, height_ - 1);
            x_ = 0;
            y_ = 0;
            wrap_pending_ = false;
            break;
        case 'b':
            // No more repeats than the screen has cells, so a huge count cannot stall a test.
            for (int k = std::min(param(p, 0, 1), width_ * height_); k > 0; --k) print(last_);
            break;
        case 's':
            // The same saved place as ESC 7 and ESC 8 use.
            saved_x_ = x_;
            saved_y_ = y_;
            break;
        case 'u':
            x_ = saved_x_;
            y_ = saved_y_;
            clamp_cursor();
            break;
        default:
            break;  // colours, modes, reports
    }
}

// A row outside the screen and a blank row both give an empty string. Erased cells and printed
// spaces look alike, so trailing spaces a program wrote are lost too.
std::string VirtualTerminal::row(int y) const {
    std::string out;
    if (y < 0 || y >= height_) return out;
    const std::u32string& line = screen_[static_cast<size_t>(y)];
    size_t end = line.find_last_not_of(U' ');
    if (end == std::u32string::npos) return out;
    for (size_t x = 0; x <= end; ++x) append_utf8(out, line[x]);
    return out;
}

std::string VirtualTerminal::text() const {
    std::string out;
    for (int y = 0; y < height_; ++y) out += row(y) + "\n";
    return out;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool VirtualTerminal::contains(std::string_view needle) const {
    for (int y = 0; y < height_; ++y)
        if (row(y).find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace uw::testing
