#include "app/terminal/RichText.h"

#include <algorithm>
#include <cctype>

namespace terminal {

void StyledText::append(std::string_view utf8, Style s) {
    for (char32_t c : utf8_decode(utf8)) append(c, s);
}

void StyledText::append(const StyledText& t) {
    chars += t.chars;
    styles.insert(styles.end(), t.styles.begin(), t.styles.end());
}

StyledText StyledText::slice(size_t from, size_t n) const {
    StyledText out;
    if (from >= chars.size()) return out;
    n = std::min(n, chars.size() - from);
    out.chars = chars.substr(from, n);
    out.styles.assign(styles.begin() + static_cast<std::ptrdiff_t>(from),
                      styles.begin() + static_cast<std::ptrdiff_t>(from + n));
    return out;
}

std::string StyledText::plain() const {
    std::string out;
    for (char32_t c : chars) utf8_append(out, c);
    return out;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool colour_by_name(std::string_view value, Colour& out) {
    std::string v = lower(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    struct Named {
        const char* name;
        Colour colour;
    };
    static constexpr Named kNames[] = {
        {"black", Colour::Black},    {"red", Colour::Red},       {"green", Colour::Green},
        {"lime", Colour::Green},     {"yellow", Colour::Yellow}, {"orange", Colour::Yellow},
        {"blue", Colour::Blue},      {"navy", Colour::Blue},     {"magenta", Colour::Magenta},
        {"purple", Colour::Magenta}, {"cyan", Colour::Cyan},     {"aqua", Colour::Cyan},
        {"white", Colour::White},    {"grey", Colour::White},    {"gray", Colour::White},
        {"silver", Colour::White},   {"brown", Colour::Yellow},  {"maroon", Colour::Red},
    };
    for (const Named& n : kNames)
        if (v == n.name) {
            out = n.colour;
            return true;
        }
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        const int hi = hex_digit(v[1 + 2 * k]), lo = hex_digit(v[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        rgb[k] = hi * 16 + lo;
    }
    if (v.size() == 9 && (hex_digit(v[7]) < 0 || hex_digit(v[8]) < 0)) return false;
    const int bits = (rgb[0] > 127 ? 1 : 0) | (rgb[1] > 127 ? 2 : 0) | (rgb[2] > 127 ? 4 : 0);
    static constexpr Colour kByBits[] = {Colour::Black, Colour::Red,     Colour::Green, Colour::Yellow,
                                         Colour::Blue,  Colour::Magenta, Colour::Cyan,  Colour::White};
    out = kByBits[bits];
    return true;
}

namespace {

enum class TagKind { None, Bold, Italic, Colour, Size };

struct Tag {
    TagKind kind = TagKind::None;
    bool closing = false;
    Colour colour = Colour::Default;
    size_t length = 0;
};

// The tag that starts at text[i] ('<'), if it is one the interface knows.
Tag read_tag(std::string_view text, size_t i) {
    Tag tag;
    const size_t end = text.find('>', i);
    if (end == std::string_view::npos) return tag;
    std::string_view body = text.substr(i + 1, end - i - 1);
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    const size_t eq = body.find('=');
    const std::string name = lower(body.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
    if (tag.closing && eq != std::string_view::npos) return tag;
    if (name == "b" && eq == std::string_view::npos) {
        tag.kind = TagKind::Bold;
    } else if (name == "i" && eq == std::string_view::npos) {
        tag.kind = TagKind::Italic;
    } else if (name == "color" || name == "colour") {
        if (!tag.closing && !colour_by_name(value, tag.colour)) return Tag{};
        tag.kind = TagKind::Colour;
    } else if (name == "size") {
        if (!tag.closing) {
            if (value.empty()) return Tag{};
            for (char c : value)
                if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '%') return Tag{};
        }
        tag.kind = TagKind::Size;
    } else {
        return Tag{};
    }
    tag.length = end - i + 1;
    return tag;
}

}  // namespace

StyledText parse_rich_text(std::string_view text, Style base, bool rich) {
    StyledText out;
    if (!rich) {
        out.append(text, base);
        return out;
    }
    // Nesting is counted, so a stray closing tag never turns the base bold
    // off, and colours nest like the interface's do.
    int bold = 0, italic = 0;
    std::vector<Colour> colours;
    size_t i = 0;
    std::string run;
    const auto style_now = [&] {
        Style s = base;
        if (bold > 0) s = s.with(kBold);
        if (italic > 0) s = s.with(kItalic);
        if (!colours.empty()) s.fg = colours.back();
        return s;
    };
    const auto flush = [&] {
        out.append(run, style_now());
        run.clear();
    };
    while (i < text.size()) {
        if (text[i] == '<') {
            const Tag tag = read_tag(text, i);
            if (tag.kind != TagKind::None) {
                flush();
                switch (tag.kind) {
                    case TagKind::Bold:
                        bold = tag.closing ? std::max(0, bold - 1) : bold + 1;
                        break;
                    case TagKind::Italic:
                        italic = tag.closing ? std::max(0, italic - 1) : italic + 1;
                        break;
                    case TagKind::Colour:
                        if (tag.closing) {
                            if (!colours.empty()) colours.pop_back();
                        } else {
                            colours.push_back(tag.colour);
                        }
                        break;
                    default:
                        break;
                }
                i += tag.length;
                continue;
            }
        }
        run += text[i];
        ++i;
    }
    flush();
    return out;
}

std::string strip_rich_text(std::string_view text, bool rich) {
    return parse_rich_text(text, {}, rich).plain();
}

std::vector<StyledText> wrap(const StyledText& text, int width) {
    std::vector<StyledText> lines;
    if (width <= 0) return lines;
    const auto w = static_cast<size_t>(width);
    size_t start = 0;
    const size_t n = text.size();
    while (start <= n) {
        size_t line_end = text.chars.find(U'\n', start);
        if (line_end == std::u32string::npos) line_end = n;
        // One paragraph, broken into lines of at most w characters.
        size_t p = start;
        if (p == line_end) lines.push_back({});
        while (p < line_end) {
            while (p < line_end && text.chars[p] == U' ' && p != start) ++p;
            if (p >= line_end) break;
            size_t take = std::min(w, line_end - p);
            if (p + take < line_end && text.chars[p + take] != U' ') {
                const size_t blank = text.chars.rfind(U' ', p + take);
                if (blank != std::u32string::npos && blank > p) take = blank - p;
            }
            StyledText piece = text.slice(p, take);
            while (!piece.chars.empty() && piece.chars.back() == U' ') {
                piece.chars.pop_back();
                piece.styles.pop_back();
            }
            lines.push_back(std::move(piece));
            p += take;
        }
        if (line_end == n) break;
        start = line_end + 1;
    }
    return lines;
}

int draw(Grid& grid, int x, int y, const StyledText& text, int max_width) {
    int written = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (max_width >= 0 && written >= max_width) break;
        if (x + written >= grid.width()) break;
        grid.put(x + written, y, text.chars[k], text.styles[k]);
        ++written;
    }
    return written;
}

}  // namespace terminal
