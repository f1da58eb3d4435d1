// The HUD's readouts the interface does not hold itself (the mission and
// its objectives, the shield, the weapon with its clip and spare bullets,
// what the crosshair is on), and the strip of the platform's notices with
// the advert banners, drawn over the interface.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/window/UiPainter.h"
#include "app/window/WindowSession.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

namespace window {

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kRed{1.0f, 0.3f, 0.25f, 1};

std::string whole(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? v : 0.0f);
    return buf;
}

}  // namespace

PixelBox weapon_readout_box(float width, float height, float k) {
    const float cx = width * 0.5f - 295 * k, cy = height * 0.5f + 322 * k;
    return {cx - 125 * k, cy - 22 * k, cx + 125 * k, cy + 22 * k};
}

PixelBox banner_strip_box(float width, float height, float k) {
    return {width * 0.5f - 160 * k, height - 50 * k, width * 0.5f + 160 * k, height};
}

void WindowSession::draw_hud(Painter& painter, UiPainter& ui, float width, float height) {
    const float k = layout_.canvas_scale();
    // Canvas units about the middle of the view, to pixels.
    const auto at = [&](float u, float v, float w, float h) {
        const float x = width * 0.5f + u * k, y = height * 0.5f - v * k;
        return PixelBox{x - w * k * 0.5f, y - h * k * 0.5f, x + w * k * 0.5f, y + h * k * 0.5f};
    };
    // The HUD fades with its panel in a cutscene.
    float alpha = 1;
    if (const UiNode* panel = layout_.node_of(hud_.hud_panel.get())) alpha = panel->alpha;
    if (!layout_.node_of(hud_.hud_panel.get())) alpha = 0;
    if (alpha < 0.05f) return;

    const std::string mission = "<b>Mission " + std::to_string(hud_.mission) +
                                "</b>   <color=#ffdb73>Objectives</color> " + std::to_string(hud_.objectives);
    ui.text_in(at(-455, 288, 350, 34), mission, true, 20 * k, kWhite, Align::Left, alpha);

    // The shield under the health bar.
    const UiNode* health = nullptr;
    for (const UiNode& n : layout_.nodes())
        if (n.kind == NodeKind::Slider && labels_.find(n.object) && *labels_.find(n.object) == "Health")
            health = &n;
    if (health) {
        // The bar's own value: at the wheel the character reads nothing.
        ui.text_in(health->box, "<b>Health " + whole(health->slider->value()) + "</b>", true,
                   health->box.height() * 0.72f, kWhite, Align::Centre, alpha);
        if (hud_.has_health && hud_.max_shield > 0) {
            const float h = health->box.height();
            const PixelBox bar{health->box.x0, health->box.y1 + h * 0.35f, health->box.x1,
                               health->box.y1 + h * 1.25f};
            const float f = std::clamp(hud_.shield / hud_.max_shield, 0.0f, 1.0f);
            painter.round_box(bar, bar.height() * 0.5f, Rgba{0, 0, 0, 0.55f * alpha});
            if (f > 0)
                painter.round_box({bar.x0 + 2, bar.y0 + 2, bar.x0 + 2 + (bar.width() - 4) * f, bar.y1 - 2},
                                  bar.height() * 0.5f, Rgba{0.35f, 0.75f, 1, alpha});
            ui.text_in(bar, "<b>Shield " + whole(hud_.shield) + "</b>", true, bar.height() * 0.75f, kWhite,
                       Align::Centre, alpha);
        }
    }

    // The weapon in hand, on foot.
    if (!hud_.weapon.empty() && !drive().on) {
        std::string w = "<b>" + hud_.weapon + "</b>   ";
        w += hud_.unlimited_clip ? std::to_string(hud_.spare)
                                 : "<size=130%><b>" + std::to_string(hud_.loaded) + "</b></size> / " +
                                       std::to_string(hud_.clip) + "   <color=#bfc6d1>+ " +
                                       std::to_string(hud_.spare) + "</color>";
        if (hud_.reloading) w += "   <color=#73f273>reloading</color>";
        const PixelBox box = weapon_readout_box(width, height, k);
        painter.round_box(box, 12 * k, Rgba{0, 0, 0, 0.45f * alpha});
        ui.text_in(box.inset(4 * k), w, true, 22 * k, kWhite, Align::Centre, alpha);
    }

    // Whom the crosshair is on, under it.
    if (!hud_.target.empty() && hud_.aiming) {
        const PixelBox box = at(0, -40, 400, 30);
        ui.text_in(box, hud_.target, false, 16 * k, kRed, Align::Centre, alpha);
    }
    // Over the crosshair, between the titles and the buttons of the panels
    // that follow (revive, mission failed).
    if (hud_.dead) ui.text_in(at(0, 15, 600, 70), "<b>DOWN</b>", true, 54 * k, kRed, Align::Centre, 1);
}

void WindowSession::draw_keys(Painter& painter, UiPainter& ui, float width, float height) {
    const float k = layout_.canvas_scale();
    painter.rect({0, 0, width, height}, Rgba{0, 0, 0, 0.6f});
    const PixelBox box{width * 0.5f - 600 * k, height * 0.5f - 250 * k, width * 0.5f + 600 * k,
                       height * 0.5f + 250 * k};
    painter.round_box(box, 16 * k, Rgba{0.06f, 0.08f, 0.12f, 0.97f});
    ui.text_in({box.x0, box.y0 + 10 * k, box.x1, box.y0 + 60 * k}, "<b>Keys</b>", true, 30 * k, kWhite);
    float y = box.y0 + 75 * k;
    for (const auto& [what, keys] : window_key_help()) {
        ui.text_in({box.x0 + 40 * k, y, box.x0 + 180 * k, y + 32 * k}, "<b>" + what + "</b>", true, 18 * k,
                   Rgba{1.0f, 0.86f, 0.45f, 1}, Align::Left);
        ui.text_in({box.x0 + 190 * k, y, box.x1 - 30 * k, y + 32 * k}, keys, false, 18 * k, kWhite,
                   Align::Left);
        y += 33 * k;
    }
    ui.text_in({box.x0, box.y1 - 46 * k, box.x1, box.y1 - 10 * k},
               "<color=#bfc6d1>(the game holds still while this shows; any key goes back)</color>", true,
               16 * k, kWhite);
}

void WindowSession::draw_notices(Painter& painter, UiPainter& ui, float width, float height) {
    const float k = layout_.canvas_scale();
    // The advert banners, where the game has one up: a strip along the
    // bottom, the big one at the right.
    if (notices_.banner_shown()) {
        const PixelBox b = banner_strip_box(width, height, k);
        painter.rect(b, Rgba{0.95f, 0.95f, 0.9f, 0.9f});
        painter.frame(b, 1, Rgba{0, 0, 0, 0.4f});
        ui.text_in(b.inset(4), "Advert", false, 18 * k, Rgba{0.25f, 0.25f, 0.3f, 1});
    }
    if (notices_.big_banner_shown()) {
        const PixelBox b{width - 250 * k, 145 * k, width - 10 * k, 315 * k};
        painter.rect(b, Rgba{0.95f, 0.95f, 0.9f, 0.9f});
        painter.frame(b, 1, Rgba{0, 0, 0, 0.4f});
        ui.text_in(b.inset(8), "Advert", false, 24 * k, Rgba{0.25f, 0.25f, 0.3f, 1});
    }
    // What the platform did for the game, newest at the bottom.
    const std::vector<std::string> shown = notices_.on_show(engine_.real_time());
    const size_t from = shown.size() > 3 ? shown.size() - 3 : 0;
    float y = height - (notices_.banner_shown() ? 56 : 8) * k;
    for (size_t i = shown.size(); i-- > from;) {
        const PixelBox b{width * 0.5f - 420 * k, y - 32 * k, width * 0.5f + 420 * k, y};
        painter.round_box(b, 10 * k, Rgba{0.2f, 0.08f, 0.25f, 0.82f});
        ui.text_in(b.inset(4 * k), shown[i], false, 17 * k, Rgba{1, 0.85f, 1, 1});
        y -= 36 * k;
    }
}

}  // namespace window
