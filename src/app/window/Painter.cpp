#include "app/window/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/window/Gl.h"

namespace window {

namespace {

constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    vec2 p = a_pos / u_size * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
    v_uv = a_uv;
    v_colour = a_colour;
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_atlas;
in vec2 v_uv;
in vec4 v_colour;
out vec4 o_colour;
void main() {
    o_colour = vec4(v_colour.rgb, v_colour.a * texture(u_atlas, v_uv).r);
}
)";

// The shapes' masks: a white block, a disc and a ring, their edges a texel
// soft so that they keep smooth when stretched.
constexpr int kShape = 64;

unsigned compile(unsigned kind, const char* source, std::string& error) {
    const unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("the interface's shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

std::vector<uint8_t> round_mask(float outer, float inner) {
    std::vector<uint8_t> out(static_cast<size_t>(kShape * kShape));
    const float c = kShape * 0.5f;
    for (int y = 0; y < kShape; ++y)
        for (int x = 0; x < kShape; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
            float a = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
            if (inner > 0) a = std::min(a, std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
            out[static_cast<size_t>(y) * kShape + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(a * 255));
        }
    return out;
}

}  // namespace

PixelBox PixelBox::intersect(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

Painter::~Painter() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool Painter::init(std::string& error) {
    const unsigned vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    const unsigned fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "the interface's shader does not link";
        return false;
    }
    size_uniform_ = glGetUniformLocation(program_, "u_size");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void*>(offsetof(Vertex, u)));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribPointer(
        2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void*>(offsetof(Vertex, r)));  // NOLINT(performance-no-int-to-ptr)
    glBindVertexArray(0);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t> blank(static_cast<size_t>(kAtlasSize * kAtlasSize), 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    make_shapes();
    if (glGetError() != GL_NO_ERROR) {
        error = "the interface's atlas could not be made";
        return false;
    }
    return true;
}

void Painter::make_shapes() {
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
    allocate(4, 4, white_);
    const std::vector<uint8_t> white(16, 255);
    upload(white_, white.data());
    allocate(kShape, kShape, disc_);
    upload(disc_, round_mask(kShape * 0.5f - 1, 0).data());
    allocate(kShape, kShape, ring_);
    upload(ring_, round_mask(kShape * 0.5f - 1, kShape * 0.5f - 7).data());
    // Glyphs start on the next shelf; a reset goes back to it.
    first_free_row_ = shelf_y_ + shelf_h_;
    shelf_x_ = 0;
    shelf_y_ = first_free_row_;
    shelf_h_ = 0;
}

bool Painter::allocate(int w, int h, AtlasRect& out) {
    // A texel of space round each piece keeps filtering from bleeding.
    const int pw = w + 2, ph = h + 2;
    if (pw > kAtlasSize || ph > kAtlasSize) return false;
    if (shelf_x_ + pw > kAtlasSize) {
        shelf_y_ += shelf_h_;
        shelf_x_ = 0;
        shelf_h_ = 0;
    }
    if (shelf_y_ + ph > kAtlasSize) return false;
    out = {shelf_x_ + 1, shelf_y_ + 1, w, h};
    shelf_x_ += pw;
    shelf_h_ = std::max(shelf_h_, ph);
    return true;
}

void Painter::upload(const AtlasRect& piece, const uint8_t* coverage) {
    if (piece.w <= 0 || piece.h <= 0) return;
    flush();
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, piece.x, piece.y, piece.w, piece.h, GL_RED, GL_UNSIGNED_BYTE, coverage);
}

void Painter::reset_atlas() {
    flush();
    shelf_x_ = 0;
    shelf_y_ = first_free_row_;
    shelf_h_ = 0;
    ++generation_;
}

void Painter::begin(const Target& target) {
    target_ = target;
    draw_calls_ = 0;
    vertices_.clear();
    clips_.assign(1, PixelBox{0, 0, static_cast<float>(target.width), static_cast<float>(target.height)});
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.x, target.y, target.width, target.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    apply_clip();
}

void Painter::end() {
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

void Painter::apply_clip() {
    const PixelBox& c = clips_.back();
    // The scissor counts from the framebuffer's bottom left.
    const int x = target_.x + static_cast<int>(std::floor(c.x0));
    const int w = static_cast<int>(std::ceil(c.x1)) - static_cast<int>(std::floor(c.x0));
    const int h = static_cast<int>(std::ceil(c.y1)) - static_cast<int>(std::floor(c.y0));
    const int y = target_.y + target_.height - static_cast<int>(std::ceil(c.y1));
    glScissor(x, y, std::max(0, w), std::max(0, h));
}

void Painter::push_clip(const PixelBox& b) {
    flush();
    clips_.push_back(b.intersect(clips_.back()));
    apply_clip();
}

void Painter::pop_clip() {
    if (clips_.size() <= 1) return;
    flush();
    clips_.pop_back();
    apply_clip();
}

void Painter::flush() {
    if (vertices_.empty() || target_.width <= 0 || target_.height <= 0) {
        vertices_.clear();
        return;
    }
    glUseProgram(program_);
    glUniform2f(size_uniform_, static_cast<float>(target_.width), static_cast<float>(target_.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    ++draw_calls_;
    vertices_.clear();
}

void Painter::quad_uv(const PixelBox& b, float u0, float v0, float u1, float v1, Rgba c) {
    if (b.x1 <= b.x0 || b.y1 <= b.y0 || c.a <= 0) return;
    const Vertex tl{b.x0, b.y0, u0, v0, c.r, c.g, c.b, c.a}, tr{b.x1, b.y0, u1, v0, c.r, c.g, c.b, c.a},
        bl{b.x0, b.y1, u0, v1, c.r, c.g, c.b, c.a}, br{b.x1, b.y1, u1, v1, c.r, c.g, c.b, c.a};
    vertices_.insert(vertices_.end(), {tl, tr, bl, tr, br, bl});
}

void Painter::quad(const PixelBox& b, const AtlasRect& p, Rgba c) {
    constexpr float k = 1.0f / kAtlasSize;
    quad_uv(b, static_cast<float>(p.x) * k, static_cast<float>(p.y) * k, static_cast<float>(p.x + p.w) * k,
            static_cast<float>(p.y + p.h) * k, c);
}

void Painter::rect(const PixelBox& b, Rgba c) {
    constexpr float k = 1.0f / kAtlasSize;
    const float u = (static_cast<float>(white_.x) + 2) * k, v = (static_cast<float>(white_.y) + 2) * k;
    quad_uv(b, u, v, u, v, c);
}

void Painter::image(const PixelBox& b, const AtlasRect& piece, Rgba c) { quad(b, piece, c); }

void Painter::disc(float cx, float cy, float radius, Rgba c) {
    quad({cx - radius, cy - radius, cx + radius, cy + radius}, disc_, c);
}

void Painter::ring(float cx, float cy, float radius, Rgba c) {
    quad({cx - radius, cy - radius, cx + radius, cy + radius}, ring_, c);
}

void Painter::round_box(const PixelBox& b, float radius, Rgba c) {
    radius = std::min({radius, b.width() * 0.5f, b.height() * 0.5f});
    if (radius < 1) {
        rect(b, c);
        return;
    }
    // Nine pieces: the disc's quarters at the corners, its middle lines
    // stretched along the edges, solid inside.
    constexpr float k = 1.0f / kAtlasSize;
    const float u0 = static_cast<float>(disc_.x) * k, v0 = static_cast<float>(disc_.y) * k;
    const float um = (static_cast<float>(disc_.x) + kShape * 0.5f) * k,
                vm = (static_cast<float>(disc_.y) + kShape * 0.5f) * k;
    const float u1 = static_cast<float>(disc_.x + disc_.w) * k,
                v1 = static_cast<float>(disc_.y + disc_.h) * k;
    const float xs[4] = {b.x0, b.x0 + radius, b.x1 - radius, b.x1};
    const float ys[4] = {b.y0, b.y0 + radius, b.y1 - radius, b.y1};
    const float us[4] = {u0, um, um, u1};
    const float vs[4] = {v0, vm, vm, v1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad_uv({xs[i], ys[j], xs[i + 1], ys[j + 1]}, us[i], vs[j], us[i + 1], vs[j + 1], c);
}

void Painter::frame(const PixelBox& b, float t, Rgba c) {
    rect({b.x0, b.y0, b.x1, b.y0 + t}, c);
    rect({b.x0, b.y1 - t, b.x1, b.y1}, c);
    rect({b.x0, b.y0 + t, b.x0 + t, b.y1 - t}, c);
    rect({b.x1 - t, b.y0 + t, b.x1, b.y1 - t}, c);
}

void Painter::triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c) {
    if (c.a <= 0) return;
    constexpr float k = 1.0f / kAtlasSize;
    const float u = (static_cast<float>(white_.x) + 2) * k, v = (static_cast<float>(white_.y) + 2) * k;
    vertices_.push_back({x0, y0, u, v, c.r, c.g, c.b, c.a});
    vertices_.push_back({x1, y1, u, v, c.r, c.g, c.b, c.a});
    vertices_.push_back({x2, y2, u, v, c.r, c.g, c.b, c.a});
}

}  // namespace window
