#pragma once
// The interface's TrueType font (DejaVu Sans, regular, bold, oblique and
// bold oblique) through SDL2_ttf, its glyphs rendered once per size into
// the painter's atlas; and text laid out in lines of styled runs, wrapped
// at a width, ready to draw.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/Painter.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT: SDL_ttf's own name for it

namespace window {

enum class Face : uint8_t { Regular, Bold, Italic, BoldItalic };

Face face_of(bool bold, bool italic);

// A run of text in one face, size and colour.
struct StyledRun {
    std::u32string text;
    Face face = Face::Regular;
    int size = 16;  // pixels
    Rgba colour;
};

struct PlacedGlyph {
    float x = 0, y = 0;  // the glyph's top left, from the block's top left
    AtlasRect piece;
    Rgba colour;
};

// Text laid out: its lines, each as wide as it needs, and the glyphs.
struct TextBlock {
    struct Line {
        float width = 0, height = 0;
        size_t first = 0, count = 0;  // its glyphs
    };
    std::vector<Line> lines;
    std::vector<PlacedGlyph> glyphs;
    float width = 0, height = 0;
    bool cut = false;  // a word wider than the width was broken
};

enum class Align : uint8_t { Left, Centre, Right };

class Fonts {
public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Opens the font's four faces from the first folder that holds them:
    // $UNDERWORLD_FONT_DIR, then Debian's fonts-dejavu folders.
    bool init(Painter& painter, std::string& error);

    // Lays runs out in lines no wider than `max_width` pixels (0: no limit),
    // breaking at blanks where a word fits and inside it where it does not;
    // line breaks in the text are kept.
    TextBlock layout(const std::vector<StyledRun>& runs, float max_width);
    float line_height(Face face, int size);
    // Draws a block with its top left at (x, y), each line aligned in
    // `width` pixels.
    void draw(const TextBlock& block, float x, float y, float width, Align align, float alpha = 1);
    // The same block offset by (dx, dy) in one colour: its shadow.
    void draw_shadow(const TextBlock& block, float x, float y, float width, Align align, Rgba colour);

    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 160;

private:
    struct Glyph {
        AtlasRect piece;
        float dx = 0, dy = 0;  // from the pen, the line's top
        float advance = 0;
    };
    const Glyph& glyph(Face face, int size, char32_t c);
    TTF_Font* font(Face face, int size);
    void place(const TextBlock& block, float x, float y, float width, Align align, float dx, float dy,
               const Rgba* colour, float alpha);

    Painter* painter_ = nullptr;
    std::array<TTF_Font*, 4> fonts_{};
    std::array<int, 4> sizes_{};
    std::unordered_map<uint64_t, Glyph> glyphs_;
    uint32_t generation_ = 0;
    bool ttf_started_ = false;
};

}  // namespace window
