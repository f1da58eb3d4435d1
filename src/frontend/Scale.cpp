/*
 * Eases this object's scale toward a target picked each frame from the active scene and the large
 * flag. Enlarge only sets the flag, so a change of mind halfway turns the motion around from the
 * current size without a jump.
 */
#include "frontend/Scale.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "profile/SceneIndex.h"

void Scale::on_create() { btn = game_object().get_component<uw::Button>(); }

void Scale::Enlarge(bool lar) { large = lar; }

uw::Vec3 Scale::target_scale(int build_index, bool large) {
    // The vehicle selection screen's strip is drawn at its own small scale.
    if (build_index == scene_index::kVehicleSelection)
        return large ? uw::Vec3{0.067f, 0.34f, 1} : uw::Vec3{0.04f, 0.2f, 1};
    return large ? uw::Vec3{1.5f, 1.5f, 1} : uw::Vec3{1, 1, 1};
}

uw::Vec3 Scale::step_toward(uw::Vec3 current, uw::Vec3 target, float dt, float speed) {
    // Covers a share of the remaining distance: 0.02 s at speed 2 moves 4 percent of it. The cap
    // at 1 makes a frame longer than 0.5 s land on the target instead of overshooting.
    return current + (target - current) * std::min(1.0f, dt * speed);
}

void Scale::on_frame() {
    const uw::Vec3 target = target_scale(uw::engine().active_scene_index(), large);
    transform().set_local_scale(
        step_toward(transform().local_scale(), target, uw::engine().delta_time(), speed));
}

UW_DESCRIBE(Scale, uw::Component) {
    d.property<bool>("large", [](Scale& s) { return s.is_large(); })
        .property<float>("speed", [](Scale& s) { return s.speed; })
        .property<uw::Ref<uw::Button>>("btn", [](Scale& s) { return s.btn; })
        .field("Levelno", &Scale::Levelno)
        .op("Enlarge", &Scale::Enlarge);
}
