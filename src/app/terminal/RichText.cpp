#include "app/terminal/RichText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <tuple>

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

bool rgba_by_name(std::string_view value, Rgba8& out) {
    std::string v = lower(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    struct Named {
        const char* name;
        Rgba8 rgba;
    };
    static constexpr Named kNames[] = {
        {"black", {0, 0, 0, 255}},        {"red", {255, 0, 0, 255}},      {"green", {0, 128, 0, 255}},
        {"lime", {0, 255, 0, 255}},       {"yellow", {255, 235, 4, 255}}, {"orange", {255, 165, 0, 255}},
        {"blue", {0, 0, 255, 255}},       {"navy", {0, 0, 128, 255}},     {"magenta", {255, 0, 255, 255}},
        {"purple", {128, 0, 128, 255}},   {"cyan", {0, 255, 255, 255}},   {"aqua", {0, 255, 255, 255}},
        {"white", {255, 255, 255, 255}},  {"grey", {128, 128, 128, 255}}, {"gray", {128, 128, 128, 255}},
        {"silver", {192, 192, 192, 255}}, {"brown", {165, 42, 42, 255}},  {"maroon", {128, 0, 0, 255}},
    };
    for (const Named& n : kNames)
        if (v == n.name) {
            out = n.rgba;
            return true;
        }
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < (v.size() - 1) / 2; ++k) {
        const int hi = hex_digit(v[1 + 2 * k]), lo = hex_digit(v[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        parts[k] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

namespace {
Colour nearest(Rgba8 c) {
    const int bits = (c.r > 127 ? 1 : 0) | (c.g > 127 ? 2 : 0) | (c.b > 127 ? 4 : 0);
    static constexpr Colour kByBits[] = {Colour::Black, Colour::Red,     Colour::Green, Colour::Yellow,
                                         Colour::Blue,  Colour::Magenta, Colour::Cyan,  Colour::White};
    return kByBits[bits];
}
}  // namespace

bool colour_by_name(std::string_view value, Colour& out) {
    Rgba8 c;
    if (!rgba_by_name(value, c)) return false;
    out = nearest(c);
    return true;
}

namespace {

enum class TagKind { None, Bold, Italic, Colour, Size };

struct Tag {
    TagKind kind = TagKind::None;
    bool closing = false;
    Rgba8 colour;
    float size = 0;
    bool percent = false;
    size_t length = 0;
};

// "40", "12.5", "150%": false for anything else.
bool read_size(std::string_view value, float& size, bool& percent) {
    percent = !value.empty() && value.back() == '%';
    if (percent) value.remove_suffix(1);
    if (value.empty() || value.size() > 16) return false;
    for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    const std::string s(value);
    char* end = nullptr;
    size = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(size);
}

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
        if (!tag.closing && !rgba_by_name(value, tag.colour)) return Tag{};
        tag.kind = TagKind::Colour;
    } else if (name == "size") {
        if (!tag.closing && !read_size(value, tag.size, tag.percent)) return Tag{};
        tag.kind = TagKind::Size;
    } else {
        return Tag{};
    }
    tag.length = end - i + 1;
    return tag;
}

}  // namespace

std::vector<RichRun> rich_runs(std::string_view text, bool rich) {
    std::vector<RichRun> out;
    if (!rich) {
        RichRun whole;
        whole.text = std::string(text);
        out.push_back(std::move(whole));
        return out;
    }
    // Nesting is counted, so a stray closing tag never turns the base bold
    // off, and colours and sizes nest like the interface's do.
    int bold = 0, italic = 0;
    std::vector<Rgba8> colours;
    std::vector<std::pair<float, bool>> sizes;
    RichRun run;
    // The text so far keeps the style it was written in; what follows takes
    // the style now in force.
    const auto next_run = [&] {
        if (!run.text.empty()) out.push_back(run);
        run = RichRun{};
        run.bold = bold > 0;
        run.italic = italic > 0;
        if (!colours.empty()) run.colour = colours.back();
        if (!sizes.empty()) std::tie(run.size, run.size_percent) = sizes.back();
    };
    const auto nest = [](auto& stack, bool closing, auto value) {
        if (!closing)
            stack.push_back(value);
        else if (!stack.empty())
            stack.pop_back();
    };
    size_t i = 0;
    while (i < text.size()) {
        const Tag tag = text[i] == '<' ? read_tag(text, i) : Tag{};
        switch (tag.kind) {
            case TagKind::None:
                run.text += text[i++];
                continue;
            case TagKind::Bold:
                bold = tag.closing ? std::max(0, bold - 1) : bold + 1;
                break;
            case TagKind::Italic:
                italic = tag.closing ? std::max(0, italic - 1) : italic + 1;
                break;
            case TagKind::Colour:
                nest(colours, tag.closing, tag.colour);
                break;
            case TagKind::Size:
                nest(sizes, tag.closing, std::pair<float, bool>{tag.size, tag.percent});
                break;
        }
        i += tag.length;
        next_run();
    }
    if (!run.text.empty()) out.push_back(run);
    return out;
}

StyledText parse_rich_text(std::string_view text, Style base, bool rich) {
    StyledText out;
    for (const RichRun& r : rich_runs(text, rich)) {
        Style s = base;
        if (r.bold) s = s.with(kBold);
        if (r.italic) s = s.with(kItalic);
        if (r.colour) s.fg = nearest(*r.colour);
        out.append(r.text, s);
    }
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
