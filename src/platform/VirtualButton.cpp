/*
 * Turns calls on a component into presses and releases of its button on the engine's Input
 * service. Tap does both within one call, so no game time passes between them.
 */
#include "platform/VirtualButton.h"

#include "platform/Engine.h"
#include "platform/Input.h"

namespace uw {

void VirtualButton::Press() { Engine::current().service<Input>().press(button); }
void VirtualButton::Release() { Engine::current().service<Input>().release(button); }
void VirtualButton::Tap() {
    Press();
    Release();
}

UW_DESCRIBE(VirtualButton, Component) {
    d.field("button", &VirtualButton::button)
        .op("Press", &VirtualButton::Press)
        .op("Release", &VirtualButton::Release)
        .op("Tap", &VirtualButton::Tap);
}

}  // namespace uw
