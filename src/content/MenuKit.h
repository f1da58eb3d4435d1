#pragma once
// Helpers of the menu scenes on top of the scene kit: buttons with a
// caption, wired to an operation.

#include <string>

#include "content/SceneKit.h"

namespace kit {

// A button with its caption as a child text "Label".
uw::Button& captioned_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                             const std::string& caption, bool active = true);
// A captioned button whose click calls `operation` of the `component` on
// `target`, with an argument when one is given.
uw::Button& wired_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                         const std::string& caption, uw::GameObject& target, const std::string& component,
                         const std::string& operation);
uw::Button& wired_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                         const std::string& caption, uw::GameObject& target, const std::string& component,
                         const std::string& operation, uw::Value argument);
// Places an element inside its parent's rectangle.
void place(uw::GameObject& o, uw::Vec2 anchored, uw::Vec2 size);

}  // namespace kit
