#pragma once
// What the platform hands the engine from outside, between frames: the
// player's presses, keys and sticks, and touches on the interface's buttons.
// Whoever listens (the replay recorder) hears each of them as it comes, and
// hears each frame start. What game code asks of the input while a frame
// runs, or while a touch's bindings run, is the game's own doing and is not
// heard: played back, the same touch does it again.

#include <cstdint>
#include <string_view>

namespace uw {

class GameObject;

struct FedInput {
    enum class Kind : uint8_t { Press, Release, KeyDown, KeyUp, Axis, Click };
    Kind kind = Kind::Press;
    std::string_view name;                // the virtual button, key or axis
    float value = 0;                      // an axis's new value
    const GameObject* clicked = nullptr;  // the object whose button was touched
};

class FeedListener {
public:
    virtual ~FeedListener() = default;
    virtual void fed(const FedInput& input) = 0;
    // At the very start of each frame, before its scene switch and clocks:
    // everything fed since the last frame goes into this one.
    virtual void frame_starting() = 0;
};

}  // namespace uw
