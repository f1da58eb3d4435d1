#pragma once
// A camera: what the player sees through, and the projection the game uses
// to place interface elements over things in the world.
//
// The main camera is the first enabled camera, on an active object, whose
// object is tagged "MainCamera"; cameras count in the order they were
// enabled.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/core/Object.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Engine;

class Camera : public Component {
    UW_COMPONENT(Camera)
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float field_of_view = 60;     // vertical, degrees
    float aspect = 16.0f / 9.0f;  // width over height
    float near_clip = 0.3f;
    float far_clip = 1000;

    static Camera* main();

    // A world position as seen on screen: x and y run 0..1 from the
    // bottom-left to the top-right of the view, z is the distance in front
    // of the camera along its view (negative behind it).
    Vec3 world_to_viewport(Vec3 world) const;
    // Whether a viewport point lies on screen in front of the camera,
    // within the clipping distances.
    bool in_view(Vec3 viewport) const;

    void on_enable() override;
    void on_disable() override;
};

// The enabled cameras, in the order they were enabled.
class Cameras : public Service {
public:
    Cameras() = default;
    explicit Cameras(Engine&) {}
    void add(Camera& c);
    void remove(Camera& c);
    Camera* main() const;
    std::vector<Camera*> all() const;

private:
    std::vector<Ref<Camera>> list_;
};

}  // namespace uw
