#pragma once
// Flat 2D drawing for the interface over the 3D view, in OpenGL ES 3.0:
// rectangles, rounded boxes, discs, triangles and glyphs, batched into as
// few draws as the clipping allows, into any GL target (the window's
// framebuffer or an off-screen one). Coordinates are pixels of the target's
// viewport from its top left, y down.
//
// One texture, the atlas, holds the shapes' masks and the font's glyphs as
// coverage; every quad is a piece of it tinted with a colour.

#include <cstdint>
#include <string>
#include <vector>

namespace window {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    Rgba with_alpha(float alpha) const { return {r, g, b, a * alpha}; }
};

struct PixelBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float cx() const { return (x0 + x1) * 0.5f; }
    float cy() const { return (y0 + y1) * 0.5f; }
    bool holds(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    PixelBox inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    PixelBox intersect(const PixelBox& o) const;
};

// Where to draw: a GL framebuffer (0: the default one) and a viewport in
// it, in the framebuffer's own pixels from its bottom left.
struct Target {
    unsigned framebuffer = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// A piece of the atlas, in texels.
struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Painter {
public:
    static constexpr int kAtlasSize = 1024;

    Painter() = default;
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // In the current GL ES 3.0 context.
    bool init(std::string& error);

    void begin(const Target& target);
    void end();

    void rect(const PixelBox& b, Rgba c);
    // A box with corners rounded by `radius` pixels.
    void round_box(const PixelBox& b, float radius, Rgba c);
    // An outline `thickness` pixels wide, inside the box.
    void frame(const PixelBox& b, float thickness, Rgba c);
    void disc(float cx, float cy, float radius, Rgba c);
    void ring(float cx, float cy, float radius, Rgba c);
    void triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c);
    // A piece of the atlas stretched over the box.
    void image(const PixelBox& b, const AtlasRect& piece, Rgba c);

    // Nothing outside the box is drawn until it is popped; boxes nest.
    void push_clip(const PixelBox& b);
    void pop_clip();
    const PixelBox& clip() const { return clips_.back(); }

    // ---- the atlas: coverage masks by the caller (glyphs)
    // A free place of w x h texels, or false when the atlas is full.
    bool allocate(int w, int h, AtlasRect& out);
    // Writes coverage (one byte a texel, rows of `w`) into a piece.
    void upload(const AtlasRect& piece, const uint8_t* coverage);
    // Forgets every piece the caller allocated (the shapes stay); bumps
    // the generation so that caches of pieces know to start again.
    void reset_atlas();
    uint32_t atlas_generation() const { return generation_; }

    // Draw calls made since begin (what a frame of interface costs).
    int draw_calls() const { return draw_calls_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    void quad(const PixelBox& b, const AtlasRect& piece, Rgba c);
    void quad_uv(const PixelBox& b, float u0, float v0, float u1, float v1, Rgba c);
    void flush();
    void apply_clip();
    void make_shapes();

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    int size_uniform_ = -1;
    Target target_;
    std::vector<Vertex> vertices_;
    std::vector<PixelBox> clips_;
    int draw_calls_ = 0;
    // Shelf packing: the row being filled and the next free spot in it.
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0, first_free_row_ = 0;
    uint32_t generation_ = 1;
    AtlasRect white_, disc_, ring_, corner_;
};

}  // namespace window
