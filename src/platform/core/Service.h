#pragma once

namespace uw {

class Scene;

// A platform facility (input, sound, physics, the ad model, ...) that lives
// as long as the engine and may take part in the frame.
class Service {
public:
    virtual ~Service() = default;
    virtual void on_frame_begin() {}                    // after time advanced
    virtual void on_physics_simulate(double /*dt*/) {}  // in each physics step
    virtual void on_input_latch() {}
    virtual void on_frame_end() {}  // after destruction
    // A scene that is to replace the running one, built and not yet
    // activated: its objects are as the builder left them, and none of its
    // components has been created.
    virtual void on_scene_built(Scene& /*scene*/) {}
    virtual void on_scene_loaded(Scene& /*scene*/) {}
    virtual void on_scene_unloading(Scene& /*scene*/) {}
};

}  // namespace uw
