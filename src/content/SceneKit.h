#pragma once
// Small helpers for building scenes the way a scene author would: named
// objects with their components, panels, texts, images, sliders and buttons.

#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace kit {

// A plain object, placed and tagged, active or not.
uw::GameObject& object(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec3 position = {},
                       const std::string& tag = {}, bool active = true);
// An interface panel: an object with a rectangle.
uw::GameObject& panel(uw::Scene& s, uw::GameObject* parent, const std::string& name, bool active = true,
                      uw::Vec2 size = {400, 300});
uw::Text& text(uw::Scene& s, uw::GameObject* parent, const std::string& name, const std::string& initial = {},
               bool active = true);
uw::Image& image(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                 const std::string& sprite = {}, bool active = true);
uw::Slider& slider(uw::Scene& s, uw::GameObject* parent, const std::string& name, float lo = 0, float hi = 1,
                   float value = 0);
// A button; wire it with `.bind(target, "Type", "Operation"[, argument])`.
uw::Button& button(uw::Scene& s, uw::GameObject* parent, const std::string& name, bool active = true);
// A button that shows or hides an object when clicked.
uw::Button& toggle_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                          uw::GameObject& target, bool show);

}  // namespace kit
