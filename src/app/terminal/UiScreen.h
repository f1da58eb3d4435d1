#pragma once
// The interface of the running scene as a player sees it and could touch
// it: the texts on show, the bars, and the buttons a finger could reach.
//
// Where things sit comes from their rectangles (canvas units, y up, origin
// at the canvas centre; an object without a rectangle sits in its
// parent's). What lies on top is decided the way a player sees it: a panel
// opened later covers what was on screen before it; panels that came on
// screen at the same moment stack in scene order, later ones above. A
// panel covers only if it shows something solid, a button, a slider or an
// image, itself or somewhere inside it; a strip of text alone lets touches
// through.
// A button, text or bar is hidden when a panel above it holds its centre,
// when its control groups make it invisible, or when it lies off the
// screen. Hidden buttons are not listed; buttons on show that take no
// touch are listed as such.
//
// Each button has the player's number for it, and keeps it from screen to
// screen while it stays in place (on show, or slid off the screen's edge,
// as a carousel's are), so no number changes under the player's finger: a
// button coming into place takes the lowest number no button in place
// holds, in scene order. A panel opened over others hides what lies
// beneath it, so its buttons take the numbers from 1.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace uw {
class Scene;
class GameObject;
class Button;
class Canvas;
class Image;
class Minimap;
class ScreenFade;
class Slider;
class Text;
class UiRect;
}  // namespace uw

namespace terminal {

struct UiRect2 {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, bottom, right, top

    static UiRect2 centred(uw::Vec2 c, uw::Vec2 size) {
        return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, c.x + size.x * 0.5f, c.y + size.y * 0.5f};
    }
    uw::Vec2 centre() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool holds(uw::Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

enum class ItemKind : uint8_t { Text, Button, Bar };

struct ScreenItem {
    ItemKind kind = ItemKind::Text;
    uw::Ref<uw::GameObject> object;
    UiRect2 rect;
    // Text: the element's text (rich text, as written). Button: its
    // caption, or its name when it has none. Bar: empty.
    std::string text;
    bool rich = true;
    // What the game's HUD means by a bare number ("Auto head-shot"), if the
    // element is one it labels.
    std::string label;
    // Buttons: the handle to click, whether it takes a touch now, and why
    // not when it does not.
    uw::Ref<uw::Button> button;
    bool interactable = true;
    std::string refusal;
    int number = 0;  // the player's number for it, from 1
    // Bars: how full, 0..1, and the value with its maximum (a slider's
    // value; an image's fill as a percentage).
    float fill = 0;
    float value = 0;
    float max_value = 1;
    // The top-level panel it belongs to (a child of its canvas), for views
    // that place the HUD apart from the panels.
    uw::Ref<uw::GameObject> panel;
    // Scene order, for a stable listing.
    uint32_t order = 0;
};

// Labels for the HUD's bare numbers, by the object of the element (a text,
// a bar) they apply to.
class Labels {
public:
    void clear() { labels_.clear(); }
    void add(const uw::Object* element, std::string label);
    const std::string* find(const uw::Object* element) const;

private:
    std::unordered_map<uint64_t, std::string> labels_;
};

class UiScreen {
public:
    // Reads the scene's interface as it stands now. Call it once per screen
    // drawn: what it saw before decides what was opened since.
    void look(const uw::Scene* scene, const Labels& labels);
    // Everything on show, in scene order.
    const std::vector<ScreenItem>& items() const { return items_; }
    // The buttons on show, in scene order, each with its number.
    const std::vector<const ScreenItem*>& buttons() const { return buttons_; }
    // The button of that number, on show or slid off the screen's edge (a
    // carousel's mission beyond the screen is still pressed by its number);
    // none when no button in place has it.
    const ScreenItem* numbered(int number) const;
    // The highest number of a button in place; 0 with none.
    int highest_number() const;
    // The canvas the items are placed on (the first one of the scene).
    UiRect2 canvas() const { return canvas_; }
    const uw::Scene* scene() const { return scene_; }

    UiScreen() = default;
    // The button list points into the item list.
    UiScreen(const UiScreen&) = delete;
    UiScreen& operator=(const UiScreen&) = delete;

private:
    // One object on screen, as the look walks the scene.
    struct Node {
        const uw::GameObject* object = nullptr;
        UiRect2 rect;
        uint64_t shown_at = 0;
        uint32_t pre = 0;  // scene order; the subtree is [pre, end)
        uint32_t end = 0;
        float alpha = 1;
        bool canvas = false;
        bool button = false;
        bool caption = false;  // inside a button: part of its label
        bool covers = false;   // a panel with something solid inside it
    };
    struct Pending {
        ScreenItem item;
        uint32_t node = 0;
    };
    // Walks one object and what is below it; returns whether anything
    // solid shows in that subtree.
    bool collect(const uw::GameObject& o, int parent, UiRect2 rect, float alpha, int panel, bool on_canvas);
    void seek(const uw::GameObject& o);

    const uw::Scene* scene_ = nullptr;
    uint64_t looks_ = 0;
    // When each object came on screen (the look it was first seen active
    // in), keyed by its handle; objects no longer active are dropped.
    std::unordered_map<uint64_t, uint64_t> shown_at_;
    std::unordered_map<uint64_t, uint64_t> next_shown_at_;
    // The number of each button in place, by its handle's key.
    std::unordered_map<uint64_t, int> numbers_;
    void number_buttons(const std::vector<std::pair<uint64_t, ScreenItem*>>& in_place);
    std::vector<Node> nodes_;
    std::vector<Pending> pending_;
    bool canvas_found_ = false;
    std::vector<ScreenItem> items_;
    std::vector<const ScreenItem*> buttons_;
    std::vector<ScreenItem> off_screen_;  // buttons in place but off the screen
    UiRect2 canvas_ = UiRect2::centred({0, 0}, {1280, 720});
};

// The key a handle is known by: its slot and generation.
uint64_t handle_key(const uw::Object* o);

// What kinds of interface piece an object carries (the first of each), and
// the opacity its control groups give it, read at once: what any screen
// draws an object by.
struct UiParts {
    const uw::UiRect* rect = nullptr;
    const uw::Canvas* canvas = nullptr;
    const uw::Text* text = nullptr;
    const uw::Button* button = nullptr;
    const uw::Slider* slider = nullptr;
    const uw::Image* image = nullptr;
    const uw::ScreenFade* fade = nullptr;
    const uw::Minimap* minimap = nullptr;  // enabled
    bool scroll = false;                   // a scrolled strip's viewport
    float alpha = 1;
};
UiParts ui_parts(const uw::GameObject& o);

}  // namespace terminal
