#include "app/window/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "app/terminal/UiScreen.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/HorizontalScroll.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace window {

namespace {

using Parts = terminal::UiParts;

NodeKind kind_of(const Parts& p) {
    if (p.button) return NodeKind::Button;
    if (p.slider) return NodeKind::Slider;
    if (p.text) return NodeKind::Text;
    if (p.image) return NodeKind::Image;
    if (p.fade) return NodeKind::Fade;
    if (p.minimap) return NodeKind::Minimap;
    if (p.rect || p.canvas) return NodeKind::Panel;
    return NodeKind::Group;
}

bool solid(NodeKind k) {
    return k == NodeKind::Button || k == NodeKind::Slider || k == NodeKind::Image || k == NodeKind::Minimap;
}

// Below this opacity nothing is seen, and nothing takes a touch.
constexpr float kInvisible = 0.05f;

}  // namespace

// How the walk stands at an object: its parent's frame on the canvas, and
// how canvas units become pixels there.
struct UiLayout::Walk {
    uw::UiFrame frame;
    uw::UiBox canvas;  // the canvas's box, canvas units
    float k = 1;       // pixels per canvas unit
    PixelBox clip;
    float alpha = 1;
    uint32_t button = 0;
    bool on_canvas = false;
    bool top_level = false;    // the element's nearest rectangle above is the canvas's
    bool scrolled = false;     // the element is a carousel's strip
    uint32_t canvas_node = 0;  // where its canvas's nodes begin
};

uint64_t UiLayout::shown_at(const uw::GameObject& o) {
    const uint64_t key = terminal::handle_key(&o);
    const auto seen = seen_.find(key);
    const uint64_t at = seen == seen_.end() ? looks_ : seen->second;
    next_seen_[key] = at;
    return at;
}

void UiLayout::walk(const uw::GameObject& o, Walk w) {
    if (!o.active_in_hierarchy()) return;
    shown_at(o);
    const Parts p = terminal::ui_parts(o);
    const bool top_level = w.top_level, scrolled = w.scrolled;
    w.top_level = false;
    w.scrolled = false;
    if (p.canvas) {
        const uw::Vec2 screen{width_, height_};
        w.canvas_node = static_cast<uint32_t>(nodes_.size());
        w.canvas = p.canvas->screen_box(screen);
        w.k = p.canvas->scale_factor(screen);
        w.frame = uw::UiFrame{};
        w.frame.size = w.canvas.size();
        w.on_canvas = true;
        if (nodes_.empty()) canvas_scale_ = w.k;
    } else if (w.on_canvas) {
        const uw::Vec3 s = o.transform().local_scale();
        w.frame = w.frame.child(p.rect, {s.x, s.y});
    }
    if (!w.on_canvas) return;
    const uw::UiBox b = w.frame.canvas_box();
    UiNode n;
    n.kind = kind_of(p);
    n.object = &o;
    n.box = {(b.min.x - w.canvas.min.x) * w.k, (w.canvas.max.y - b.max.y) * w.k,
             (b.max.x - w.canvas.min.x) * w.k, (w.canvas.max.y - b.min.y) * w.k};
    n.clip = w.clip;
    w.alpha *= p.alpha;
    n.alpha = w.alpha;
    n.scale = w.k * std::fabs(w.frame.scale.x);
    n.text = p.text;
    n.image = p.image;
    n.button_part = p.button;
    n.slider = p.slider;
    n.minimap = p.minimap;
    if (p.fade) n.fade = p.fade->opacity();
    n.in_button = w.button != 0;
    const auto me = static_cast<uint32_t>(nodes_.size());
    if (p.button) w.button = me + 1;
    n.button = w.button;
    nodes_.push_back(n);
    if (p.scroll) w.clip = w.clip.intersect(n.box);
    // Below a canvas, through objects with no rectangle, the first
    // rectangles are its top-level panels.
    if (p.canvas || (!p.rect && top_level)) w.top_level = true;
    w.scrolled = p.scroll;

    // Children: those on show longest first, then in scene order.
    std::vector<std::pair<uint64_t, const uw::GameObject*>> order;
    for (const uw::GameObject* child : o.children())
        if (child->active_in_hierarchy()) order.emplace_back(shown_at(*child), child);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [when, child] : order) walk(*child, w);

    UiNode& done = nodes_[me];
    done.end = static_cast<uint32_t>(nodes_.size());
    // A picture that holds a panel's contents (a dialog's) is its box.
    if (done.kind == NodeKind::Image && !done.in_button && done.end > me + 1)
        done.covers = lies_over_others(me);
    for (size_t k = me + 1; k < nodes_.size() && !done.holds_text; ++k)
        done.holds_text = nodes_[k].kind == NodeKind::Text;
    if (done.kind == NodeKind::Panel && p.rect && !p.canvas && !scrolled) {
        const uw::Vec2 size = b.size(), whole = w.canvas.size();
        const bool full_screen = size.x >= whole.x - 1 && size.y >= whole.y - 1;
        Walk here = w;
        here.top_level = top_level;
        decide_backdrop(done, me, here, full_screen);
    }
}

void UiLayout::decide_backdrop(UiNode& n, uint32_t me, const Walk& w, bool full_screen) {
    bool inside = false;
    for (size_t k = me + 1; k < nodes_.size() && !inside; ++k) inside = solid(nodes_[k].kind);
    if (!inside) return;
    if (!full_screen) {
        n.backdrop = true;
        n.covers = lies_over_others(me);
        return;
    }
    // A screen of its own dims only what it opened over.
    if (!w.top_level) return;
    for (uint32_t k = w.canvas_node; k < me && !n.backdrop; ++k)
        n.backdrop = solid(nodes_[k].kind) && nodes_[k].alpha >= kInvisible;
}

bool UiLayout::lies_over_others(uint32_t me) const {
    const PixelBox& box = nodes_[me].box;
    // Those drawn before it whose subtrees are done: not its own parents.
    for (uint32_t k = 0; k < me; ++k) {
        const UiNode& o = nodes_[k];
        if (o.end == 0 || o.alpha < kInvisible) continue;
        if (!solid(o.kind) && o.kind != NodeKind::Text) continue;
        const PixelBox cut = box.intersect(o.box.intersect(o.clip));
        if (cut.width() > 1 && cut.height() > 1) return true;
    }
    return false;
}

void UiLayout::seek(const uw::GameObject& o) {
    // Off the canvases only a canvas matters: the world is not walked in full.
    if (!o.active_in_hierarchy()) return;
    if (o.get_component<uw::Canvas>()) {
        Walk w;
        w.clip = {0, 0, width_, height_};
        walk(o, w);
        return;
    }
    for (const uw::GameObject* child : o.children()) seek(*child);
}

void UiLayout::layout(const uw::Scene* scene, float width, float height) {
    if (scene != scene_) seen_.clear();
    scene_ = scene;
    ++looks_;
    width_ = width;
    height_ = height;
    nodes_.clear();
    next_seen_.clear();
    canvas_scale_ = 1;
    if (!scene) {
        seen_.clear();
        return;
    }
    for (const uw::GameObject* root : scene->roots()) seek(*root);
    seen_.swap(next_seen_);
}

const UiNode* UiLayout::button_at(float x, float y) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const UiNode& n = *it;
        if (n.alpha < kInvisible || !n.clip.holds(x, y) || !n.box.holds(x, y)) continue;
        if (n.button != 0) return &nodes_[n.button - 1];
        if (solid(n.kind) || n.backdrop) return nullptr;
    }
    return nullptr;
}

const UiNode* UiLayout::node_of(const uw::GameObject* o) const {
    for (const UiNode& n : nodes_)
        if (n.object == o) return &n;
    return nullptr;
}

}  // namespace window
