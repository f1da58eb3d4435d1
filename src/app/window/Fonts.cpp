#include "app/window/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace window {

namespace {

constexpr const char* kFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                   "DejaVuSans-BoldOblique.ttf"};
constexpr const char* kFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                    "/usr/share/fonts/TTF"};

uint64_t key_of(Face face, int size, char32_t c) {
    return (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size) << 40) | c;
}

}  // namespace

Face face_of(bool bold, bool italic) {
    return bold ? (italic ? Face::BoldItalic : Face::Bold) : (italic ? Face::Italic : Face::Regular);
}

Fonts::~Fonts() {
    for (TTF_Font* f : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttf_started_) TTF_Quit();
}

bool Fonts::init(Painter& painter, std::string& error) {
    painter_ = &painter;
    if (TTF_Init() != 0) {
        error = std::string("the font library does not start: ") + TTF_GetError();
        return false;
    }
    ttf_started_ = true;
    std::vector<std::string> folders;
    if (const char* own = std::getenv("UNDERWORLD_FONT_DIR"); own && *own) folders.emplace_back(own);
    for (const char* f : kFolders) folders.emplace_back(f);
    for (const std::string& folder : folders) {
        std::array<TTF_Font*, 4> opened{};
        bool all = true;
        for (size_t k = 0; k < 4 && all; ++k) {
            opened[k] = TTF_OpenFont((folder + "/" + kFiles[k]).c_str(), 16);
            all = opened[k] != nullptr;
        }
        if (all) {
            fonts_ = opened;
            sizes_.fill(16);
            return true;
        }
        for (TTF_Font* f : opened)
            if (f) TTF_CloseFont(f);
    }
    error =
        "the font DejaVu Sans is not installed (Debian's fonts-dejavu-core; or set UNDERWORLD_FONT_DIR to "
        "a folder with DejaVuSans.ttf and its bold and oblique faces)";
    return false;
}

TTF_Font* Fonts::font(Face face, int size) {
    const auto k = static_cast<size_t>(face);
    if (sizes_[k] != size) {
        TTF_SetFontSize(fonts_[k], size);
        sizes_[k] = size;
    }
    return fonts_[k];
}

float Fonts::line_height(Face face, int size) {
    return static_cast<float>(TTF_FontHeight(font(face, std::clamp(size, kMinSize, kMaxSize))));
}

const Fonts::Glyph& Fonts::glyph(Face face, int size, char32_t c) {
    if (painter_->atlas_generation() != generation_) {
        glyphs_.clear();
        generation_ = painter_->atlas_generation();
    }
    const uint64_t key = key_of(face, size, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    TTF_Font* f = font(face, size);
    Glyph g;
    const auto ch = static_cast<Uint32>(TTF_GlyphIsProvided32(f, c) ? c : U'?');
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, ch, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = static_cast<float>(advance);
    if (SDL_Surface* s =
            c == U' ' ? nullptr : TTF_RenderGlyph32_Blended(f, ch, SDL_Color{255, 255, 255, 255})) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (argb) {
            AtlasRect piece;
            bool placed = painter_->allocate(argb->w, argb->h, piece);
            if (!placed) {
                // A full atlas starts again; what was drawn this frame is drawn.
                painter_->reset_atlas();
                glyphs_.clear();
                generation_ = painter_->atlas_generation();
                placed = painter_->allocate(argb->w, argb->h, piece);
            }
            if (placed) {
                std::vector<uint8_t> coverage(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
                for (int y = 0; y < argb->h; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
                    for (int x = 0; x < argb->w; ++x)
                        coverage[static_cast<size_t>(y) * static_cast<size_t>(argb->w) +
                                 static_cast<size_t>(x)] = static_cast<uint8_t>(row[x] >> 24);
                }
                painter_->upload(piece, coverage.data());
                g.piece = piece;
            }
            SDL_FreeSurface(argb);
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

TextBlock Fonts::layout(const std::vector<StyledRun>& runs, float max_width) {
    struct Char {
        char32_t c;
        Face face;
        int size;
        Rgba colour;
        float advance;
    };
    std::vector<Char> chars;
    for (const StyledRun& r : runs) {
        const int size = std::clamp(r.size, kMinSize, kMaxSize);
        for (char32_t c : r.text) {
            if (c == U'\t') c = U' ';
            const float advance = c == U'\n' ? 0 : glyph(r.face, size, c).advance;
            chars.push_back({c, r.face, size, r.colour, advance});
        }
    }
    TextBlock block;
    if (chars.empty()) return block;
    const bool limit = max_width > 0;
    // Break points first: each line's [begin, end) of chars.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t begin = 0;
    while (begin <= chars.size()) {
        float width = 0;
        size_t end = begin, last_blank = SIZE_MAX;
        while (end < chars.size() && chars[end].c != U'\n') {
            if (chars[end].c == U' ') last_blank = end;
            if (limit && width + chars[end].advance > max_width && end > begin && chars[end].c != U' ') {
                if (last_blank != SIZE_MAX && last_blank > begin) {
                    end = last_blank;
                } else {
                    block.cut = true;
                }
                break;
            }
            width += chars[end].advance;
            ++end;
        }
        lines.emplace_back(begin, end);
        if (end >= chars.size()) break;
        // Past the break: a line break, or the blanks a wrap fell on.
        begin = end;
        if (chars[begin].c == U'\n') {
            ++begin;
            if (begin == chars.size()) lines.emplace_back(begin, begin);
        } else {
            while (begin < chars.size() && chars[begin].c == U' ') ++begin;
        }
        if (begin >= chars.size()) break;
    }
    float top = 0;
    for (auto [from, to] : lines) {
        TextBlock::Line line;
        line.first = block.glyphs.size();
        float ascent = 0, height = 0;
        for (size_t k = from; k < to; ++k) {
            TTF_Font* f = font(chars[k].face, chars[k].size);
            ascent = std::max(ascent, static_cast<float>(TTF_FontAscent(f)));
            height = std::max(height, static_cast<float>(TTF_FontHeight(f)));
        }
        if (from == to)
            height = line_height(chars[std::min(from, chars.size() - 1)].face,
                                 chars[std::min(from, chars.size() - 1)].size);
        float pen = 0;
        for (size_t k = from; k < to; ++k) {
            const Char& ch = chars[k];
            const Glyph& g = glyph(ch.face, ch.size, ch.c);
            if (g.piece.w > 0) {
                const float own_ascent = static_cast<float>(TTF_FontAscent(font(ch.face, ch.size)));
                block.glyphs.push_back({pen + g.dx, top + ascent - own_ascent + g.dy, g.piece, ch.colour});
            }
            pen += g.advance;
        }
        // Blanks at the end of a line take no room.
        for (size_t k = to; k > from && chars[k - 1].c == U' '; --k) pen -= chars[k - 1].advance;
        line.width = std::max(0.0f, pen);
        line.height = height;
        line.count = block.glyphs.size() - line.first;
        block.lines.push_back(line);
        block.width = std::max(block.width, line.width);
        top += height;
    }
    block.height = top;
    return block;
}

void Fonts::place(const TextBlock& block, float x, float y, float width, Align align, float dx, float dy,
                  const Rgba* colour, float alpha) {
    for (const TextBlock::Line& line : block.lines) {
        float left = x;
        if (align == Align::Centre) left = x + (width - line.width) * 0.5f;
        if (align == Align::Right) left = x + width - line.width;
        left = std::round(left);
        for (size_t k = line.first; k < line.first + line.count; ++k) {
            const PlacedGlyph& g = block.glyphs[k];
            const float gx = left + g.x + dx, gy = std::round(y) + g.y + dy;
            const PixelBox box{gx, gy, gx + static_cast<float>(g.piece.w),
                               gy + static_cast<float>(g.piece.h)};
            painter_->image(box, g.piece, colour ? *colour : g.colour.with_alpha(alpha));
        }
    }
}

void Fonts::draw(const TextBlock& block, float x, float y, float width, Align align, float alpha) {
    place(block, x, y, width, align, 0, 0, nullptr, alpha);
}

void Fonts::draw_shadow(const TextBlock& block, float x, float y, float width, Align align, Rgba colour) {
    const float d = std::max(1.0f, std::round(block.lines.empty() ? 1 : block.lines[0].height / 16));
    place(block, x, y, width, align, d, d, &colour, 1);
}

}  // namespace window
