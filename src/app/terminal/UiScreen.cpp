#include "app/terminal/UiScreen.h"

#include <algorithm>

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

namespace terminal {

UiParts ui_parts(const uw::GameObject& o) {
    UiParts p;
    static const uw::TypeInfo& kRect = uw::UiRect::static_type();
    static const uw::TypeInfo& kCanvas = uw::Canvas::static_type();
    static const uw::TypeInfo& kText = uw::Text::static_type();
    static const uw::TypeInfo& kButton = uw::Button::static_type();
    static const uw::TypeInfo& kSlider = uw::Slider::static_type();
    static const uw::TypeInfo& kImage = uw::Image::static_type();
    static const uw::TypeInfo& kGroup = uw::ControlGroup::static_type();
    static const uw::TypeInfo& kFade = uw::ScreenFade::static_type();
    static const uw::TypeInfo& kMap = uw::Minimap::static_type();
    static const uw::TypeInfo& kScroll = uw::HorizontalScroll::static_type();
    for (const auto& c : o.components()) {
        const uw::Component* comp = c.get();
        const uw::TypeInfo& t = comp->type();
        if (t.is_a(kCanvas)) {
            if (!p.canvas) p.canvas = static_cast<const uw::Canvas*>(comp);
        } else if (t.is_a(kRect)) {
            if (!p.rect) p.rect = static_cast<const uw::UiRect*>(comp);
        } else if (t.is_a(kText)) {
            if (!p.text) p.text = static_cast<const uw::Text*>(comp);
        } else if (t.is_a(kButton)) {
            if (!p.button) p.button = static_cast<const uw::Button*>(comp);
        } else if (t.is_a(kSlider)) {
            if (!p.slider) p.slider = static_cast<const uw::Slider*>(comp);
        } else if (t.is_a(kImage)) {
            if (!p.image) p.image = static_cast<const uw::Image*>(comp);
        } else if (t.is_a(kGroup)) {
            const auto* g = static_cast<const uw::ControlGroup*>(comp);
            if (g->enabled()) p.alpha *= g->alpha();
        } else if (t.is_a(kFade)) {
            if (!p.fade) p.fade = static_cast<const uw::ScreenFade*>(comp);
        } else if (t.is_a(kMap)) {
            if (!p.minimap && comp->is_active_and_enabled())
                p.minimap = static_cast<const uw::Minimap*>(comp);
        } else if (t.is_a(kScroll)) {
            p.scroll = true;
        }
    }
    return p;
}

uint64_t handle_key(const uw::Object* o) {
    if (!o || !o->handles_valid()) return 0;
    return (static_cast<uint64_t>(o->handle_index()) << 32) | o->handle_generation();
}

void Labels::add(const uw::Object* element, std::string label) {
    if (const uint64_t k = handle_key(element)) labels_[k] = std::move(label);
}

const std::string* Labels::find(const uw::Object* element) const {
    auto it = labels_.find(handle_key(element));
    return it == labels_.end() ? nullptr : &it->second;
}

namespace {

// An image reads as a bar when it is drawn part full or shaped like one.
bool is_bar(const uw::Image& image, const UiRect2& r) {
    return image.fill_amount() < 1.0f || (r.height() > 0 && r.width() >= 6 * r.height());
}

// A button's label: its caption, else its name with its picture.
std::string caption_of(const uw::Button& b) {
    if (const auto* t = b.game_object().get_component_in_children<uw::Text>())
        if (!t->text.empty()) return t->text;
    std::string name = b.game_object().name();
    if (const auto* img = b.game_object().get_component<uw::Image>(); img && !img->sprite.empty())
        name += " (" + img->sprite + ")";
    return name;
}

// Below this opacity a player sees nothing there.
constexpr float kInvisible = 0.05f;

}  // namespace

bool UiScreen::collect(const uw::GameObject& o, int parent, UiRect2 rect, float alpha, int panel,
                       bool on_canvas) {
    if (!o.active_in_hierarchy()) return false;
    const UiParts p = ui_parts(o);
    const int me = static_cast<int>(nodes_.size());
    Node n;
    n.object = &o;
    n.pre = static_cast<uint32_t>(me);
    const uint64_t key = handle_key(&o);
    const auto seen = shown_at_.find(key);
    n.shown_at = seen == shown_at_.end() ? looks_ : seen->second;
    next_shown_at_[key] = n.shown_at;
    bool own_rect = false;
    if (p.canvas) {
        rect = UiRect2::centred({0, 0}, p.canvas->size);
        if (!canvas_found_) {
            canvas_ = rect;
            canvas_found_ = true;
        }
        on_canvas = true;
        panel = me;
    } else if (p.rect) {
        const uw::Vec2 parent{rect.width(), rect.height()};
        rect =
            UiRect2::centred(rect.centre() + p.rect->centre_from_centre(parent), p.rect->extent_in(parent));
        own_rect = true;
    }
    if (parent >= 0) {
        const Node& up = nodes_[static_cast<size_t>(parent)];
        n.caption = up.caption || up.button;
        if (up.canvas) panel = me;  // a direct child of the canvas: a top-level panel
    }
    n.rect = rect;
    n.alpha = alpha * p.alpha;
    n.canvas = p.canvas != nullptr;
    n.button = p.button != nullptr;
    nodes_.push_back(n);

    if (on_canvas && !p.canvas && !n.caption) {
        ScreenItem item;
        item.object = const_cast<uw::GameObject*>(&o);
        item.rect = rect;
        item.order = n.pre;
        item.panel = const_cast<uw::GameObject*>(nodes_[static_cast<size_t>(panel)].object);
        bool add = false;
        if (p.button) {
            item.kind = ItemKind::Button;
            item.button = const_cast<uw::Button*>(p.button);
            item.text = caption_of(*p.button);
            item.refusal = p.button->refusal();
            item.interactable = item.refusal.empty();
            add = true;
        } else if (p.text) {
            item.kind = ItemKind::Text;
            item.text = p.text->text;
            item.rich = p.text->rich_text;
            add = !item.text.empty();
        } else if (p.slider) {
            item.kind = ItemKind::Bar;
            item.fill = p.slider->normalized_value();
            item.value = p.slider->value();
            item.max_value = p.slider->max_value();
            add = true;
        } else if (p.image && is_bar(*p.image, rect)) {
            item.kind = ItemKind::Bar;
            item.fill = p.image->fill_amount();
            item.value = item.fill * 100;
            item.max_value = 100;
            add = true;
        }
        if (add) pending_.push_back({std::move(item), static_cast<uint32_t>(me)});
    }

    bool solid_inside = false;
    for (const uw::GameObject* child : o.children())
        solid_inside = collect(*child, me, rect, n.alpha, panel, on_canvas) || solid_inside;
    Node& done = nodes_[static_cast<size_t>(me)];
    done.end = static_cast<uint32_t>(nodes_.size());
    const bool control = p.text || p.button || p.slider;
    done.covers = on_canvas && own_rect && !control && (solid_inside || p.image);
    return solid_inside || p.button || p.slider || p.image;
}

void UiScreen::seek(const uw::GameObject& o) {
    // Off the canvas only a canvas matters: the world is not walked in full.
    if (!o.active_in_hierarchy()) return;
    static const uw::TypeInfo& kCanvas = uw::Canvas::static_type();
    for (const auto& c : o.components())
        if (&c->type() == &kCanvas) {
            collect(o, -1, canvas_, 1, -1, false);
            return;
        }
    for (const uw::GameObject* child : o.children()) seek(*child);
}

const ScreenItem* UiScreen::numbered(int number) const {
    for (const ScreenItem* b : buttons_)
        if (b->number == number) return b;
    for (const ScreenItem& b : off_screen_)
        if (b.number == number) return &b;
    return nullptr;
}

int UiScreen::highest_number() const {
    int most = 0;
    for (const ScreenItem* b : buttons_) most = std::max(most, b->number);
    for (const ScreenItem& b : off_screen_) most = std::max(most, b.number);
    return most;
}

void UiScreen::number_buttons(const std::vector<std::pair<uint64_t, ScreenItem*>>& in_place) {
    std::unordered_map<uint64_t, int> next;
    // The numbers held stay within the buttons once in place at the same
    // time, so this is bounded by the scene's buttons.
    int most = 0;
    for (const auto& [key, number] : numbers_) most = std::max(most, number);
    std::vector<bool> taken(static_cast<size_t>(most) + in_place.size() + 2, false);
    // Those that stay keep theirs...
    for (const auto& [key, item] : in_place)
        if (auto it = numbers_.find(key);
            it != numbers_.end() && it->second > 0 && !taken[static_cast<size_t>(it->second)]) {
            next[key] = it->second;
            taken[static_cast<size_t>(it->second)] = true;
        }
    // ...and those that come take the lowest free.
    size_t free = 1;
    for (const auto& [key, item] : in_place) {
        if (next.count(key)) continue;
        while (taken[free]) ++free;
        next[key] = static_cast<int>(free);
        taken[free] = true;
    }
    for (const auto& [key, item] : in_place)
        if (item) item->number = next[key];
    numbers_.swap(next);
}

void UiScreen::look(const uw::Scene* scene, const Labels& labels) {
    if (scene != scene_) {
        shown_at_.clear();
        numbers_.clear();
    }
    scene_ = scene;
    ++looks_;
    nodes_.clear();
    pending_.clear();
    items_.clear();
    buttons_.clear();
    off_screen_.clear();
    next_shown_at_.clear();
    canvas_ = UiRect2::centred({0, 0}, {1280, 720});
    canvas_found_ = false;
    if (!scene) {
        shown_at_.clear();
        numbers_.clear();
        return;
    }
    for (const uw::GameObject* root : scene->roots()) seek(*root);
    shown_at_.swap(next_shown_at_);

    std::vector<uint32_t> covers;
    for (uint32_t k = 0; k < nodes_.size(); ++k)
        if (nodes_[k].covers) covers.push_back(k);
    const auto above = [](const Node& a, const Node& b) {
        return a.shown_at != b.shown_at ? a.shown_at > b.shown_at : a.pre > b.pre;
    };
    // The buttons in place, in scene order; those slid off the screen
    // (not listed) hold their numbers too, and keep them where the player
    // can press them by number.
    std::vector<std::pair<uint64_t, size_t>> in_place;
    constexpr size_t kOffScreen = size_t{1} << (sizeof(size_t) * 8 - 1);
    for (Pending& pend : pending_) {
        const Node& n = nodes_[pend.node];
        if (n.alpha < kInvisible) continue;
        const uw::Vec2 c = pend.item.rect.centre();
        if (!canvas_.holds(c)) {
            if (pend.item.kind == ItemKind::Button) {
                in_place.emplace_back(handle_key(n.object), kOffScreen | off_screen_.size());
                off_screen_.push_back(std::move(pend.item));
            }
            continue;
        }
        bool hidden = false;
        for (uint32_t k : covers) {
            const Node& cover = nodes_[k];
            // A panel never hides what is inside it, nor the button it sits in.
            const bool related =
                (cover.pre <= n.pre && n.pre < cover.end) || (n.pre <= cover.pre && cover.pre < n.end);
            if (!related && above(cover, n) && cover.rect.holds(c)) {
                hidden = true;
                break;
            }
        }
        if (hidden) continue;
        if (const std::string* l = labels.find(pend.item.object.get())) pend.item.label = *l;
        if (pend.item.kind == ItemKind::Button) in_place.emplace_back(handle_key(n.object), items_.size());
        items_.push_back(std::move(pend.item));
    }
    std::vector<std::pair<uint64_t, ScreenItem*>> numbering;
    numbering.reserve(in_place.size());
    for (const auto& [key, at] : in_place)
        numbering.emplace_back(key, (at & kOffScreen) != 0 ? &off_screen_[at & ~kOffScreen] : &items_[at]);
    number_buttons(numbering);
    for (const ScreenItem& item : items_)
        if (item.kind == ItemKind::Button) buttons_.push_back(&item);
}

}  // namespace terminal
