#include "app/terminal/PlayerKeys.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualButton.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/ui/Button.h"

namespace terminal {

namespace {
constexpr const char* kVehicleButtons[] = {"Enter", "BEnter", "Exit", "BExit"};
}  // namespace

bool binds(const uw::Button& b, std::string_view operation) {
    for (const uw::ButtonBinding& binding : b.on_click)
        if (binding.operation == operation) return true;
    return false;
}

bool feeds(const uw::GameObject& o, std::string_view virtual_button) {
    for (const uw::VirtualButton* v : o.get_components<uw::VirtualButton>())
        if (v->button == virtual_button) return true;
    return false;
}

bool feeds_a_vehicle(const uw::GameObject& o) {
    for (const char* name : kVehicleButtons)
        if (feeds(o, name)) return true;
    return false;
}

uw::Button* bound_to(const OnShow& buttons, std::string_view operation) {
    for (uw::Button* b : buttons)
        if (b && b->can_click() && binds(*b, operation)) return b;
    return nullptr;
}

uw::Button* feeding(const OnShow& buttons, std::string_view virtual_button) {
    for (uw::Button* b : buttons)
        if (b && b->can_click() && feeds(b->game_object(), virtual_button)) return b;
    return nullptr;
}

uw::Button* vehicle_button(const OnShow& buttons) {
    for (uw::Button* b : buttons)
        if (b && b->can_click() && feeds_a_vehicle(b->game_object())) return b;
    return nullptr;
}

uw::Button* pause_button(const OnShow& buttons) {
    if (uw::Button* resume = bound_to(buttons, "ResumeGame")) return resume;
    return bound_to(buttons, "PauseGame");
}

bool touch_feeds(const uw::Button& b) { return binds(b, "Tap") || binds(b, "Press"); }

std::string touch_virtual(uw::Engine& engine, uw::Button& b) {
    if (touch_feeds(b)) return b.click();
    for (const uw::VirtualButton* v : b.game_object().get_components<uw::VirtualButton>()) {
        uw::Input& input = engine.service<uw::Input>();
        input.press(v->button);
        input.release(v->button);
        break;
    }
    return {};
}

std::string reload(uw::Engine& engine, const OnShow& buttons, uw::Character* player) {
    if (uw::Button* b = bound_to(buttons, "Reload")) return b->click();
    // No reload button on show: the character's own reload control, pressed
    // through the input like any control, so that a replay presses it too.
    if (!player || !player->is_active_and_enabled()) return "nothing to reload";
    const auto* inv = player->game_object().get_component<uw::Inventory>();
    if (!inv || !inv->equipped) return "nothing to reload";
    uw::Input& input = engine.service<uw::Input>();
    input.press(uw::Input::kReload);
    input.release(uw::Input::kReload);
    return {};
}

}  // namespace terminal
