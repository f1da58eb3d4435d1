#pragma once
// What the player's keys reach on any screen: the on-screen control a key
// stands for, found among the buttons on show by what they do, and the
// presses that go past the screen (a virtual button fed straight, the
// character's own reload control), always through the engine's input. Terminal play and window play press the
// same controls for the same keys.

#include <string>
#include <string_view>
#include <vector>

namespace uw {
class Button;
class Character;
class Engine;
class GameObject;
}  // namespace uw

namespace terminal {

// The buttons on show that a touch could reach, in the screen's order.
using OnShow = std::vector<uw::Button*>;

// Whether a click of `b` calls `operation`.
bool binds(const uw::Button& b, std::string_view operation);
// Whether the object feeds the virtual button of that name ("Enter",
// "NextWeapon").
bool feeds(const uw::GameObject& o, std::string_view virtual_button);
// Whether it gets the player into or out of a vehicle: it feeds "Enter",
// "BEnter", "Exit" or "BExit".
bool feeds_a_vehicle(const uw::GameObject& o);

// The first of them that takes a touch now and calls `operation`
// ("btnNext", "AutoAim"), or feeds `virtual_button`.
uw::Button* bound_to(const OnShow& buttons, std::string_view operation);
uw::Button* feeding(const OnShow& buttons, std::string_view virtual_button);
uw::Button* vehicle_button(const OnShow& buttons);
// What the back key does in a mission besides being the back key: resume
// what it paused, else pause.
uw::Button* pause_button(const OnShow& buttons);

// Whether a touch on `b` feeds its virtual button (else the virtual button
// is pressed straight, the way touch_virtual does).
bool touch_feeds(const uw::Button& b);
// Presses a button that feeds a virtual button as a finger would: a touch
// on it when the touch feeds the virtual button, else the virtual button
// straight. Returns why the touch was refused, empty when it was not.
std::string touch_virtual(uw::Engine& engine, uw::Button& b);
// The player's reload: a reload button on show, else the character's own
// reload control (the input's "Reload", which reloads the weapon in hand).
// Returns why nothing could be pressed, empty when it was.
std::string reload(uw::Engine& engine, const OnShow& buttons, uw::Character* player);

}  // namespace terminal
