#include "content/MenuKit.h"

namespace kit {

uw::Button& captioned_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                             const std::string& caption, bool active) {
    uw::Button& b = button(s, parent, name, active);
    // The caption fills its button, a little in from the edges.
    uw::UiRect& label =
        *text(s, &b.game_object(), "Label", caption).game_object().get_component<uw::UiRect>();
    label.anchor_min = {0, 0};
    label.anchor_max = {1, 1};
    label.size = {-16, -8};
    return b;
}

uw::Button& wired_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                         const std::string& caption, uw::GameObject& target, const std::string& component,
                         const std::string& operation) {
    // Leaves out the active flag, so a wired button starts active; hide it afterwards if needed.
    return captioned_button(s, parent, name, caption).bind(target, component, operation);
}

uw::Button& wired_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                         const std::string& caption, uw::GameObject& target, const std::string& component,
                         const std::string& operation, uw::Value argument) {
    return captioned_button(s, parent, name, caption).bind(target, component, operation, std::move(argument));
}

void place(uw::GameObject& o, uw::Vec2 anchored, uw::Vec2 size) {
    uw::UiRect* r = o.get_component<uw::UiRect>();
    // Adds a rectangle only when the element has none, so placing it again just overwrites
    // position and size.
    if (!r) r = &o.add_component<uw::UiRect>();
    r->anchored_position = anchored;
    r->size = size;
}

}  // namespace kit
