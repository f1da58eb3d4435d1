/*
 * Moves a walker straight ahead each frame, then probes a line and turns if something is met. The
 * start step finds the parts that the frame step uses unchecked, and disables the component if one
 * is missing.
 */
#include "combat/PapulationScript.h"

#include <array>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

UW_DESCRIBE(PapulationScript, uw::Component) {
    using P = PapulationScript;
    d.field("controller", &P::controller)
        .field("myTransform", &P::myTransform)
        .field("start", &P::start)
        .field("end", &P::end)
        .field("moveSpeed", &P::moveSpeed)
        .property<uw::Ref<uw::Collider>>("hit", [](P& p) { return p.hit.collider; });
}

void PapulationScript::on_start() {
    controller = game_object().get_component<uw::CharacterController>();
    start = game_object().find_child("start");
    end = game_object().find_child("end");
    myTransform = game_object();
    static constexpr std::array<float, 4> kTurns = {90, -90, 180, 0};
    const float yaw = transform().euler_angles().y;
    // The draw, 0 to 3, indexes the table: a yaw of 30 with the third entry, 180, gives 210.
    Face(yaw + kTurns[static_cast<size_t>(uw::engine().random().range(0, 4))]);
    if (!controller || !start || !end) {
        // It would fail in every frame; once is enough to find the fault.
        uw::log_error(uw::Engine::describe(this) + ": a straight walker needs a character controller and " +
                      "the children \"start\" and \"end\"; it stands");
        set_enabled(false);
    }
}

void PapulationScript::Face(float yaw) { transform().set_rotation(uw::Quat::from_euler(0, yaw, 0)); }

void PapulationScript::on_frame() {
    const float dt = uw::engine().delta_time();
    // Scaled by the frame time, so the pace does not depend on the frame rate: speed 5 over 0.02 s
    // moves 0.1 units.
    controller->move(transform().forward() * (moveSpeed * dt));
    hit = {};
    // The probe follows the move, so a turn takes effect with the next frame's step.
    if (uw::engine().service<uw::PhysicsWorld>().linecast(start->transform().position(),
                                                          end->transform().position(), hit))
        Face(transform().euler_angles().y + 90);
}
