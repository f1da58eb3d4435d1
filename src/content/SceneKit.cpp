/*
 * Builds scene objects in layers: each interface helper starts from panel, and panel starts from
 * object, so naming, parenting and the active state are handled in one place. The helpers return
 * references to what the scene created, and callers go on to add components, positions or
 * bindings.
 */
#include "content/SceneKit.h"

namespace kit {

// A null parent makes a root object. The position is local, so it counts from the parent, and an
// empty tag leaves the object's tag untouched.
uw::GameObject& object(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec3 position,
                       const std::string& tag, bool active) {
    uw::GameObject& o = s.create_object(name, parent);
    o.transform().set_local_position(position);
    if (!tag.empty()) o.set_tag(tag);
    o.set_active(active);
    return o;
}

uw::GameObject& panel(uw::Scene& s, uw::GameObject* parent, const std::string& name, bool active,
                      uw::Vec2 size) {
    uw::GameObject& o = object(s, parent, name, {}, {}, active);
    o.add_component<uw::UiRect>().size = size;
    return o;
}

uw::Text& text(uw::Scene& s, uw::GameObject* parent, const std::string& name, const std::string& initial,
               bool active) {
    // The size is only a default; a caller that needs another one changes the rectangle
    // afterwards.
    uw::GameObject& o = panel(s, parent, name, active, {200, 40});
    auto& t = o.add_component<uw::Text>();
    t.text = initial;
    return t;
}

uw::Image& image(uw::Scene& s, uw::GameObject* parent, const std::string& name, const std::string& sprite,
                 bool active) {
    uw::GameObject& o = panel(s, parent, name, active, {100, 100});
    auto& i = o.add_component<uw::Image>();
    i.sprite = sprite;
    return i;
}

uw::Slider& slider(uw::Scene& s, uw::GameObject* parent, const std::string& name, float lo, float hi,
                   float value) {
    uw::GameObject& o = panel(s, parent, name, true, {300, 20});
    auto& sl = o.add_component<uw::Slider>();
    // The range is set first so that the value meets its final limits.
    sl.set_range(lo, hi);
    sl.set_value(value);
    return sl;
}

uw::Button& button(uw::Scene& s, uw::GameObject* parent, const std::string& name, bool active) {
    uw::GameObject& o = panel(s, parent, name, active, {160, 60});
    return o.add_component<uw::Button>();
}

// The state is fixed when the button is built. Repeated clicks give the same result, so showing
// and hiding take two buttons.
uw::Button& toggle_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                          uw::GameObject& target, bool show) {
    return button(s, parent, name).bind(target, "GameObject", "SetActive", uw::Value(show));
}

}  // namespace kit
