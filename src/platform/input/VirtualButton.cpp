/*
 * Queues input changes under the component's button name; Tap() must queue the press first,
 * because the latch drops a release of a button that is not held.
 */
#include "platform/input/VirtualButton.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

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
