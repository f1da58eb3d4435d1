#include "app/record/Hud.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/UiRect.h"

namespace record {

namespace {

struct Rgb {
    float r, g, b;
};

class Pixels {
public:
    Pixels(std::vector<uint8_t>& rgba, int width, int height) : rgba_(rgba), width_(width), height_(height) {}

    // A box of whole pixels, `alpha` of the colour over what is there.
    void box(int x0, int y0, int x1, int y1, Rgb c, float alpha) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width_);
        y1 = std::min(y1, height_);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p =
                    &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                           4];
                p[0] = blend(p[0], c.r, alpha);
                p[1] = blend(p[1], c.g, alpha);
                p[2] = blend(p[2], c.b, alpha);
            }
    }

private:
    static uint8_t blend(uint8_t was, float to, float alpha) {
        return static_cast<uint8_t>(std::lround(was + (to * 255 - was) * alpha));
    }
    std::vector<uint8_t>& rgba_;
    int width_, height_;
};

// A cross of four arms round a gap, outlined dark so that it reads on the
// sky and on a white wall alike, a dot in the middle: what a phone's
// shooter shows where the shots go.
void crosshair(Pixels& px, int cx, int cy, int unit, float alpha) {
    const int arm = 5 * unit, gap = 2 * unit, half = std::max(1, unit / 2), edge = std::max(1, unit / 2);
    const Rgb dark{0.05f, 0.05f, 0.05f}, light{0.98f, 0.98f, 0.95f};
    const auto arms = [&](int grow, Rgb c, float a) {
        px.box(cx - half - grow, cy - gap - arm - grow, cx + half + 1 + grow, cy - gap + grow, c, a);
        px.box(cx - half - grow, cy + gap + 1 - grow, cx + half + 1 + grow, cy + gap + arm + 1 + grow, c, a);
        px.box(cx - gap - arm - grow, cy - half - grow, cx - gap + grow, cy + half + 1 + grow, c, a);
        px.box(cx + gap + 1 - grow, cy - half - grow, cx + gap + arm + 1 + grow, cy + half + 1 + grow, c, a);
        px.box(cx - half - grow, cy - half - grow, cx + half + 1 + grow, cy + half + 1 + grow, c, a);
    };
    arms(edge, dark, alpha * 0.7f);
    arms(0, light, alpha);
}

}  // namespace

void draw_hud(const uw::Scene& scene, std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return;
    Pixels px(rgba, width, height);
    for (const uw::Character* c : scene.find_all<uw::Character>()) {
        const uw::UiRect* mark = c->crosshair.get();
        if (!c->player_controlled || !c->is_active_and_enabled() || !mark ||
            !mark->game_object().active_in_hierarchy())
            continue;
        const float alpha = uw::ControlGroup::effective_alpha(mark->game_object());
        if (alpha <= 0.01f) continue;
        // Anchored at the middle of its canvas, as the aim reads it.
        const uw::Vec2 size = c->canvas ? c->canvas->size : uw::Vec2{1280, 720};
        if (size.x <= 0 || size.y <= 0) continue;
        const float vx = mark->anchored_position.x / size.x + 0.5f,
                    vy = mark->anchored_position.y / size.y + 0.5f;
        if (!std::isfinite(vx) || !std::isfinite(vy)) continue;
        const int unit = std::max(1, height / 240);
        crosshair(px, static_cast<int>(std::lround(vx * static_cast<float>(width))),
                  static_cast<int>(std::lround((1 - vy) * static_cast<float>(height))), unit,
                  std::min(alpha, 1.0f));
    }
}

}  // namespace record
