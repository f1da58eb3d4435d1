#include "app/window/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "app/terminal/Grid.h"
#include "app/terminal/RichText.h"
#include "app/window/GunIcons.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace window {

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kShadow{0, 0, 0, 0.75f};
constexpr Rgba kBackdrop{0.06f, 0.08f, 0.12f, 0.88f};
constexpr Rgba kOverlay{0.03f, 0.04f, 0.07f, 0.72f};
constexpr Rgba kEdge{1, 1, 1, 0.14f};
constexpr Rgba kButton{0.16f, 0.38f, 0.64f, 0.95f};
constexpr Rgba kButtonHover{0.24f, 0.50f, 0.80f, 0.98f};
constexpr Rgba kButtonPressed{0.10f, 0.26f, 0.46f, 1};
constexpr Rgba kButtonOff{0.30f, 0.31f, 0.34f, 0.75f};
constexpr Rgba kHighlight{1.0f, 0.84f, 0.30f, 1};
constexpr Rgba kLabel{1.0f, 0.86f, 0.45f, 1};
constexpr Rgba kTrack{0, 0, 0, 0.55f};
constexpr Rgba kTarget{1.0f, 0.2f, 0.15f, 1};

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba from8(terminal::Rgba8 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Canvas units of a text's own size: a line of a short element fills about
// half its height; a tall one holds lines of a readable paragraph.
float text_units(float height_units, bool caption) {
    if (height_units > 110) return 26;
    return std::clamp(height_units * (caption ? 0.45f : 0.55f), 12.0f, 60.0f);
}

}  // namespace

Rgba named_colour(const std::string& name, Rgba fallback) {
    terminal::Rgba8 c;
    return terminal::rgba_by_name(name, c) ? from8(c) : fallback;
}

Rgba sprite_colour(const std::string& sprite) {
    if (terminal::Rgba8 c; terminal::rgba_by_name(sprite, c)) return from8(c);
    static constexpr Rgba kPalette[] = {
        {0.80f, 0.36f, 0.28f, 1}, {0.28f, 0.62f, 0.42f, 1}, {0.36f, 0.46f, 0.78f, 1},
        {0.72f, 0.58f, 0.26f, 1}, {0.58f, 0.36f, 0.70f, 1}, {0.26f, 0.60f, 0.68f, 1},
    };
    uint32_t h = 2166136261u;
    for (char ch : sprite) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
    return kPalette[h % std::size(kPalette)];
}

void UiPainter::text_in(const PixelBox& box, const std::string& text, bool rich, float size, Rgba colour,
                        Align align, float alpha, float unit) {
    if (text.empty() || box.width() <= 0) return;
    const std::vector<terminal::RichRun> runs = terminal::rich_runs(text, rich);
    // The size picked, shrunk until the text fits the box (or reaches the
    // smallest size).
    float px = std::max(static_cast<float>(Fonts::kMinSize), size);
    TextBlock block;
    for (int tries = 0; tries < 14; ++tries) {
        std::vector<StyledRun> styled;
        for (const terminal::RichRun& r : runs) {
            StyledRun s;
            s.text = terminal::utf8_decode(r.text);
            s.face = face_of(r.bold, r.italic);
            // A <size> in canvas units shrinks with the rest.
            float own = px;
            if (r.size > 0)
                own = r.size_percent ? px * r.size / 100 : r.size * unit * (px / std::max(1.0f, size));
            s.size = static_cast<int>(std::lround(own));
            s.colour = r.colour ? from8(*r.colour) : colour;
            styled.push_back(std::move(s));
        }
        block = fonts_.layout(styled, box.width());
        const bool fits = block.height <= box.height() + 1 && !block.cut;
        if (fits || px <= Fonts::kMinSize) break;
        px = std::max(static_cast<float>(Fonts::kMinSize), std::floor(px * 0.88f));
    }
    const float top = box.y0 + std::max(0.0f, (box.height() - block.height) * 0.5f);
    fonts_.draw_shadow(block, box.x0, top, box.width(), align, kShadow.with_alpha(alpha));
    fonts_.draw(block, box.x0, top, box.width(), align, alpha);
}

void UiPainter::paint(const UiLayout& layout, const UiState& state, const UiNode* node,
                      const std::function<void()>& after) {
    const std::vector<UiNode>& nodes = layout.nodes();
    const size_t after_at = node ? node->end : nodes.size();
    for (size_t i = 0; i <= nodes.size(); ++i) {
        if (i == after_at && after) after();
        if (i == nodes.size()) break;
        const UiNode& n = nodes[i];
        if (n.alpha < 0.01f && n.kind != NodeKind::Fade) continue;
        const bool clipped = n.clip.x0 > 0 || n.clip.y0 > 0;
        if (clipped) painter_.push_clip(n.clip);
        switch (n.kind) {
            case NodeKind::Panel:
            case NodeKind::Fade:
                panel(n);
                break;
            case NodeKind::Image:
                image(n, state);
                break;
            case NodeKind::Text:
                text(n, state);
                break;
            case NodeKind::Button:
                button(n, state);
                break;
            case NodeKind::Slider:
                slider(n);
                break;
            case NodeKind::Minimap:
                minimap(n);
                break;
            case NodeKind::Group:
                break;
        }
        if (clipped) painter_.pop_clip();
    }
}

void UiPainter::panel(const UiNode& n) {
    if (n.kind == NodeKind::Fade) {
        painter_.rect(n.box, {0, 0, 0, std::clamp(n.fade, 0.0f, 1.0f)});
        return;
    }
    if (!n.backdrop) return;
    const float k = n.scale;
    if (n.box.width() >= painter_.clip().width() - 1 && n.box.height() >= painter_.clip().height() - 1) {
        painter_.rect(n.box, kOverlay.with_alpha(n.alpha));
        return;
    }
    painter_.round_box(n.box, 16 * k, kEdge.with_alpha(n.alpha));
    const Rgba fill = n.covers ? Rgba{kBackdrop.r, kBackdrop.g, kBackdrop.b, 1} : kBackdrop;
    painter_.round_box(n.box.inset(std::max(1.0f, 2 * k)), 14 * k, fill.with_alpha(n.alpha));
}

void UiPainter::bar(const PixelBox& box, float fill, Rgba colour, float alpha) {
    if (!std::isfinite(fill)) fill = 0;
    fill = std::clamp(fill, 0.0f, 1.0f);
    const float r = box.height() * 0.5f;
    painter_.round_box(box, r, kTrack.with_alpha(alpha));
    const PixelBox inner = box.inset(std::max(1.0f, box.height() * 0.12f));
    if (fill > 0)
        painter_.round_box({inner.x0, inner.y0, inner.x0 + inner.width() * fill, inner.y1},
                           inner.height() * 0.5f, colour.with_alpha(alpha));
}

void UiPainter::crosshair(const PixelBox& box, float alpha, bool on_target) {
    const Rgba c = (on_target ? kTarget : kWhite).with_alpha(alpha);
    const float cx = box.cx(), cy = box.cy();
    const float r = std::max(6.0f, box.width() * 0.5f), t = std::max(2.0f, r * 0.14f), gap = r * 0.35f;
    const Rgba dark = kShadow.with_alpha(alpha * 0.6f);
    for (const auto& [col, d] : {std::pair{dark, t}, std::pair{c, 0.0f}}) {
        const float w = t + d;
        painter_.rect({cx - w * 0.5f, cy - r - d * 0.5f, cx + w * 0.5f, cy - gap + d * 0.5f}, col);
        painter_.rect({cx - w * 0.5f, cy + gap - d * 0.5f, cx + w * 0.5f, cy + r + d * 0.5f}, col);
        painter_.rect({cx - r - d * 0.5f, cy - w * 0.5f, cx - gap + d * 0.5f, cy + w * 0.5f}, col);
        painter_.rect({cx + gap - d * 0.5f, cy - w * 0.5f, cx + r + d * 0.5f, cy + w * 0.5f}, col);
    }
    painter_.disc(cx, cy, t, c);
}

namespace {

// A five-pointed star in the box.
void star(Painter& p, const PixelBox& b, Rgba c) {
    const float cx = b.cx(), cy = b.cy() + b.height() * 0.04f;
    const float outer = std::min(b.width(), b.height()) * 0.46f, inner = outer * 0.42f;
    float xs[10], ys[10];
    for (int k = 0; k < 10; ++k) {
        const float a = -uw::kPi * 0.5f + static_cast<float>(k) * uw::kPi / 5;
        const float r = k % 2 == 0 ? outer : inner;
        xs[k] = cx + r * std::cos(a);
        ys[k] = cy + r * std::sin(a);
    }
    for (int k = 0; k < 10; ++k) p.triangle(cx, cy, xs[k], ys[k], xs[(k + 1) % 10], ys[(k + 1) % 10], c);
}

// A padlock: a shackle over a body.
void padlock(Painter& p, const PixelBox& b, Rgba c) {
    const float s = std::min(b.width(), b.height());
    const float cx = b.cx(), cy = b.cy();
    p.ring(cx, cy - s * 0.12f, s * 0.24f, c);
    p.round_box({cx - s * 0.3f, cy - s * 0.04f, cx + s * 0.3f, cy + s * 0.38f}, s * 0.06f, c);
    p.disc(cx, cy + s * 0.14f, s * 0.05f, {0, 0, 0, c.a * 0.6f});
}

// A car seen from the side.
void car(Painter& p, const PixelBox& b, Rgba c) {
    const float w = std::min(b.width(), b.height() * 2.2f), h = w / 2.2f;
    const float x0 = b.cx() - w * 0.5f, y0 = b.cy() - h * 0.5f;
    p.round_box({x0 + w * 0.22f, y0 + h * 0.12f, x0 + w * 0.74f, y0 + h * 0.55f}, h * 0.12f, c);
    p.round_box({x0 + w * 0.04f, y0 + h * 0.42f, x0 + w * 0.96f, y0 + h * 0.80f}, h * 0.14f, c);
    const Rgba glass{0.75f, 0.88f, 1, c.a * 0.8f};
    p.rect({x0 + w * 0.28f, y0 + h * 0.2f, x0 + w * 0.47f, y0 + h * 0.45f}, glass);
    p.rect({x0 + w * 0.50f, y0 + h * 0.2f, x0 + w * 0.68f, y0 + h * 0.45f}, glass);
    for (float wx : {0.25f, 0.75f}) {
        p.disc(x0 + w * wx, y0 + h * 0.82f, h * 0.17f, {0.08f, 0.08f, 0.1f, c.a});
        p.disc(x0 + w * wx, y0 + h * 0.82f, h * 0.08f, {0.7f, 0.7f, 0.72f, c.a});
    }
}

// A gun's silhouette, as large as its proportions let it be in the box.
void gun(Painter& p, const PixelBox& b, const GunIcon& icon, Rgba c) {
    const float w = std::min(b.width(), b.height() * icon.aspect) * 0.9f, h = w / icon.aspect;
    const float x0 = b.cx() - w * 0.5f, y0 = b.cy() - h * 0.5f;
    for (const GunPart& part : icon.parts)
        p.round_box({x0 + w * part.x0, y0 + h * part.y0, x0 + w * part.x1, y0 + h * part.y1}, h * 0.04f, c);
}

// A vest worn by a figure: a head over a padded body.
void vest(Painter& p, const PixelBox& b, Rgba c) {
    const float s = std::min(b.width(), b.height());
    const float cx = b.cx(), cy = b.cy();
    p.disc(cx, cy - s * 0.3f, s * 0.13f, Rgba{0.85f, 0.7f, 0.55f, c.a});
    p.round_box({cx - s * 0.26f, cy - s * 0.14f, cx + s * 0.26f, cy + s * 0.38f}, s * 0.08f, c);
    p.rect({cx - s * 0.02f, cy - s * 0.12f, cx + s * 0.02f, cy + s * 0.36f}, Rgba{0, 0, 0, c.a * 0.35f});
}

}  // namespace

void UiPainter::image(const UiNode& n, const UiState& s) {
    const uw::Image& img = *n.image;
    const std::string& sprite = img.sprite;
    const float a = n.alpha;
    if (sprite == "crosshair") {
        crosshair(n.box, a, s.on_target);
        return;
    }
    const float fill = img.fill_amount();
    if (fill < 1 || n.box.width() >= 6 * n.box.height()) {
        bar(n.box, fill, {0.95f, 0.72f, 0.2f, 1}, a);
        return;
    }
    if (sprite == "dialog") {
        painter_.round_box(n.box, 16 * n.scale, kEdge.with_alpha(a));
        painter_.round_box(n.box.inset(std::max(1.0f, 2 * n.scale)), 14 * n.scale,
                           Rgba{kBackdrop.r, kBackdrop.g, kBackdrop.b, (n.covers ? 1 : 0.96f) * a});
        return;
    }
    if (terminal::Rgba8 c; terminal::rgba_by_name(sprite, c)) {
        painter_.rect(n.box, from8(c).with_alpha(a));
        return;
    }
    if (starts_with(sprite, "star")) {
        const bool on = sprite == "star_on";
        star(painter_, n.box, (on ? Rgba{1, 0.8f, 0.2f, 1} : Rgba{0.45f, 0.47f, 0.52f, 1}).with_alpha(a));
        return;
    }
    if (starts_with(sprite, "lock")) {
        padlock(painter_, n.box, Rgba{0.95f, 0.8f, 0.35f, 1}.with_alpha(a));
        return;
    }
    if (starts_with(sprite, "vehicle")) {
        car(painter_, n.box.inset(n.box.height() * 0.08f), sprite_colour(sprite).with_alpha(a));
        return;
    }
    // A tile in its colour with a clean label, what the picture would show,
    // unless texts of its own say it.
    const Rgba tile = sprite_colour(sprite);
    if (!n.in_button) {
        painter_.round_box(n.box, 12 * n.scale, mix(tile, {0, 0, 0, 1}, 0.55f).with_alpha(a * 0.9f));
        painter_.round_box(n.box.inset(std::max(1.0f, 3 * n.scale)), 10 * n.scale,
                           tile.with_alpha(a * 0.35f));
    }
    if (starts_with(sprite, "shop_")) {
        // The shop's goods: a gun, or the vest; beside the texts the page
        // holds.
        PixelBox where = n.box.inset(n.box.height() * 0.1f);
        if (n.holds_text) where.x1 = where.x0 + where.width() * 0.26f;
        if (const GunIcon* icon = gun_icon(sprite))
            gun(painter_, where, *icon, Rgba{0.85f, 0.86f, 0.9f, a});
        else
            vest(painter_, where, Rgba{0.55f, 0.62f, 0.5f, a});
        return;
    }
    if (sprite == "tap_to_play") {
        text_in(n.box, "Tap a mission to play", false, n.box.height() * 0.5f, kWhite, Align::Centre, a);
        return;
    }
    if (n.holds_text) return;
    std::string label = sprite;
    std::replace(label.begin(), label.end(), '_', ' ');
    const PixelBox name_box{n.box.x0, n.box.y0, n.box.x1, n.box.y0 + std::min(n.box.height(), 48 * n.scale)};
    text_in(name_box.inset(6 * n.scale), label, false, 22 * n.scale, kWhite.with_alpha(0.8f), Align::Centre,
            a);
}

void UiPainter::text(const UiNode& n, const UiState& s) {
    const uw::Text& t = *n.text;
    if (t.text.empty()) return;
    std::string shown = t.text;
    Rgba colour = kWhite;
    if (s.labels)
        if (const std::string* label = s.labels->find(n.object)) {
            // A bare number of the HUD, with what it counts.
            const bool on = std::find(s.aids_on.begin(), s.aids_on.end(), *label) != s.aids_on.end();
            shown = "<color=#ffdb73><size=75%>" + *label + "</size></color> " + t.text;
            if (on) shown += " <color=#73f273><size=75%>on</size></color>";
        }
    const float units = text_units(n.box.height() / std::max(0.01f, n.scale), n.in_button);
    std::string caption = shown;
    if (n.in_button) caption = "<b>" + shown + "</b>";
    text_in(n.box, caption, t.rich_text || shown != t.text, units * n.scale, colour, Align::Centre, n.alpha,
            n.scale);
}

void UiPainter::button(const UiNode& n, const UiState& s) {
    const uw::Button& b = *n.button_part;
    const bool on = b.refusal().empty();
    const bool hover = s.hover == &n, pressed = s.pressed == &n && hover;
    const float k = n.scale;
    const float a = n.alpha;
    PixelBox box = n.box;
    if (pressed) box = {box.x0, box.y0 + 2 * k, box.x1, box.y1 + 2 * k};
    if (n.image) {
        // A picture of its own (a star, a vehicle): the picture is the button.
        UiNode pic = n;
        pic.box = box;
        if (hover && on) painter_.round_box(box.inset(-4 * k), 12 * k, Rgba{1, 1, 1, 0.18f * a});
        if (s.highlight == &n)
            painter_.round_box(box.inset(-4 * k), 12 * k, kHighlight.with_alpha(0.35f * a));
        if (!starts_with(n.image->sprite, "star")) {
            painter_.round_box(box, 12 * k, (on ? kButton : kButtonOff).with_alpha(0.55f * a));
        }
        image(pic, s);
        return;
    }
    Rgba fill = !on ? kButtonOff : pressed ? kButtonPressed : hover ? kButtonHover : kButton;
    const float r = std::min(14 * k, box.height() * 0.3f);
    painter_.round_box(box.inset(-1), r, Rgba{0, 0, 0, 0.35f * a});
    painter_.round_box(box, r, fill.with_alpha(a * (on ? 1 : 0.8f)));
    painter_.round_box({box.x0 + 2, box.y0 + 2, box.x1 - 2, box.cy()}, r * 0.8f,
                       Rgba{1, 1, 1, (on ? 0.07f : 0.03f) * a});
    if (s.highlight == &n) painter_.frame(box, std::max(2.0f, 3 * k), kHighlight.with_alpha(a));
    // A button with no caption of its own goes by its name.
    if (!n.holds_text)
        text_in(box.inset(6 * k), "<b>" + b.game_object().name() + "</b>", true, 22 * k, kWhite,
                Align::Centre, a);
}

void UiPainter::slider(const UiNode& n) {
    const uw::Slider& sl = *n.slider;
    const float f = sl.normalized_value();
    // Health reads green when full, red when low.
    const Rgba colour = mix(Rgba{0.9f, 0.22f, 0.16f, 1}, Rgba{0.3f, 0.85f, 0.35f, 1},
                            std::clamp(f * 1.6f - 0.3f, 0.0f, 1.0f));
    bar(n.box, f, colour, n.alpha);
}

MapArrow map_arrow(float heading_degrees, float size) {
    // Along the heading and across it, with the screen's y running down.
    const float h = heading_degrees * uw::kDegToRad;
    const float fx = std::sin(h), fy = -std::cos(h);
    const auto at = [&](float ahead, float across, float& x, float& y) {
        x = (fx * ahead - fy * across) * size;
        y = (fy * ahead + fx * across) * size;
    };
    MapArrow d{};
    at(1.2f, 0, d.x[0], d.y[0]);
    at(-0.5f, -0.5f, d.x[1], d.y[1]);
    at(-0.15f, 0, d.x[2], d.y[2]);
    at(-0.5f, 0.5f, d.x[3], d.y[3]);
    return d;
}

// The package lists only what lies within the map's range, but a goal
// farther off is where the player must go: it sits on the rim the way it
// lies, so the map still points the way however far the drive strays.
void UiPainter::far_goals(const uw::Minimap& m, float cx, float cy, float rim, float alpha) {
    const uw::GameObject* t = m.target.get();
    const uw::Engine* e = uw::Engine::current_or_null();
    const uw::MapItems* items = e ? e->find_service<uw::MapItems>() : nullptr;
    if (!t || !items) return;
    const uw::Vec3 centre = t->transform().position();
    const float turn = m.rotate_with_target ? t->transform().euler_angles().y * uw::kDegToRad : 0.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    for (const uw::MapItem* item : items->all()) {
        if (item->icon != "goal" || !item->on_map()) continue;
        const uw::Vec3 p = item->transform().position();
        const float dx = p.x - centre.x, dz = p.z - centre.z;
        const float d = std::hypot(dx, dz);
        if (!(d > m.range)) continue;
        const float mx = (dx * c - dz * s) / d, my = (dx * s + dz * c) / d;
        const float x = cx + mx * rim, y = cy - my * rim;
        const Rgba colour = named_colour(item->colour).with_alpha(alpha);
        painter_.ring(x, y, 8, colour);
        painter_.disc(x, y, 3, colour);
    }
}

void UiPainter::minimap(const UiNode& n) {
    const uw::Minimap& m = *n.minimap;
    const float a = n.alpha;
    const float cx = n.box.cx(), cy = n.box.cy();
    const float radius = std::min(n.box.width(), n.box.height()) * 0.5f;
    painter_.disc(cx, cy, radius, Rgba{0.93f, 0.93f, 0.95f, 0.35f * a});
    painter_.disc(cx, cy, radius - 2, Rgba{0.10f, 0.13f, 0.16f, 0.82f * a});
    painter_.ring(cx, cy, radius * 0.5f, Rgba{1, 1, 1, 0.08f * a});
    // North, when the map keeps north up.
    if (!m.rotate_with_target)
        text_in({cx - 12, cy - radius + 2, cx + 12, cy - radius + 22}, "N", false, 14, kLabel, Align::Centre,
                a);
    const float per_metre = m.range > 0 ? (radius - 8) / m.range : 0;
    for (const uw::MapEntry& e : m.visible_items()) {
        // You are in the middle, whatever carries you: drawn below.
        if (e.icon == "player") continue;
        float x = cx + e.position.x * per_metre, y = cy - e.position.y * per_metre;
        const float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
        // What lies beyond the map's edge sits on its rim, the way it lies.
        if (d > radius - 8) {
            x = cx + dx / d * (radius - 8);
            y = cy + dy / d * (radius - 8);
        }
        const Rgba c = named_colour(e.colour).with_alpha(a);
        if (e.icon == "goal") {
            painter_.ring(x, y, 8, c);
            painter_.disc(x, y, 3, c);
        } else if (e.icon == "car" || e.icon == "bike") {
            painter_.round_box({x - 5, y - 5, x + 5, y + 5}, 2, c);
        } else {
            painter_.disc(x, y, e.icon == "enemy" ? 5 : 4, c);
        }
    }
    far_goals(m, cx, cy, radius - 8, a);
    // You: an arrow the way the map's target faces (on foot or at the wheel).
    if (const uw::GameObject* t = m.target.get()) {
        const MapArrow d = map_arrow(m.rotate_with_target ? 0 : t->transform().euler_angles().y, 10);
        const Rgba c{1, 0.85f, 0.2f, a};
        painter_.triangle(cx + d.x[0], cy + d.y[0], cx + d.x[1], cy + d.y[1], cx + d.x[2], cy + d.y[2], c);
        painter_.triangle(cx + d.x[0], cy + d.y[0], cx + d.x[2], cy + d.y[2], cx + d.x[3], cy + d.y[3], c);
    }
}

}  // namespace window
