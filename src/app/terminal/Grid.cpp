#include "app/terminal/Grid.h"

#include <algorithm>

namespace terminal {

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        if (extra > 0 && i + static_cast<size_t>(extra) >= text.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point
        // are not characters.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void utf8_append(std::string& out, char32_t c) {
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

void Grid::resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Cell{});
}

void Grid::clear(Style s) { std::fill(cells_.begin(), cells_.end(), Cell{U' ', s}); }

void Grid::put(int x, int y, char32_t ch, Style s) {
    if (!inside(x, y)) return;
    // Control characters would move a real terminal's cursor.
    if (ch < 0x20 || ch == 0x7F) ch = U' ';
    cells_[index(x, y)] = Cell{ch, s};
}

int Grid::text(int x, int y, std::string_view utf8, Style s, int max_width) {
    return text(x, y, std::u32string_view(utf8_decode(utf8)), s, max_width);
}

int Grid::text(int x, int y, std::u32string_view chars, Style s, int max_width) {
    int written = 0;
    for (char32_t c : chars) {
        if (max_width >= 0 && written >= max_width) break;
        if (x + written >= width_) break;
        put(x + written, y, c, s);
        ++written;
    }
    return written;
}

void Grid::fill(int x, int y, int w, int h, char32_t ch, Style s) {
    for (int r = std::max(0, y); r < std::min(height_, y + h); ++r)
        for (int c = std::max(0, x); c < std::min(width_, x + w); ++c) cells_[index(c, r)] = Cell{ch, s};
}

void Grid::box(int x, int y, int w, int h, Style s) {
    if (w < 2 || h < 2) return;
    for (int c = x + 1; c < x + w - 1; ++c) {
        put(c, y, U'─', s);
        put(c, y + h - 1, U'─', s);
    }
    for (int r = y + 1; r < y + h - 1; ++r) {
        put(x, r, U'│', s);
        put(x + w - 1, r, U'│', s);
    }
    put(x, y, U'┌', s);
    put(x + w - 1, y, U'┐', s);
    put(x, y + h - 1, U'└', s);
    put(x + w - 1, y + h - 1, U'┘', s);
}

void Grid::restyle(int x, int y, int w, int h, Style s) {
    for (int r = std::max(0, y); r < std::min(height_, y + h); ++r)
        for (int c = std::max(0, x); c < std::min(width_, x + w); ++c) cells_[index(c, r)].style = s;
}

std::string Grid::row(int y) const {
    std::string out;
    if (y < 0 || y >= height_) return out;
    int last = width_ - 1;
    while (last >= 0 && cells_[index(last, y)].ch == U' ') --last;
    for (int x = 0; x <= last; ++x) utf8_append(out, cells_[index(x, y)].ch);
    return out;
}

std::string Grid::to_text() const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
        out += row(y);
        out += '\n';
    }
    return out;
}

bool Grid::find(std::string_view needle, int& x, int& y) const {
    const std::u32string want = utf8_decode(needle);
    if (want.empty()) return false;
    for (int r = 0; r < height_; ++r) {
        for (int c = 0; c + static_cast<int>(want.size()) <= width_; ++c) {
            bool all = true;
            for (size_t k = 0; k < want.size() && all; ++k)
                all = cells_[index(c + static_cast<int>(k), r)].ch == want[k];
            if (all) {
                x = c;
                y = r;
                return true;
            }
        }
    }
    return false;
}

}  // namespace terminal
