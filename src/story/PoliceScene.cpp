/*
 * Moves the cars each frame while a timeline started at creation waits, acts and finally switches
 * off its own object.
 */
#include "story/PoliceScene.h"

#include "platform/core/Engine.h"
#include "story/Scripted.h"

UW_DESCRIBE(PoliceScene, uw::Component) {
    d.field("policeCars", &PoliceScene::policeCars)
        .field("camera", &PoliceScene::camera)
        .field("fadeout", &PoliceScene::fadeout)
        .seq("Police", &PoliceScene::Police);
}

void PoliceScene::on_create() { start_sequence(Police(), "Police"); }

// Every car the same way, the scene's forward, whatever way each car faces.
void PoliceScene::on_frame() {
    // Scaled by frame time, so speed does not depend on frame rate: a 0.02 s frame moves each car
    // 0.12 m. The cars share one step and keep their spacing.
    const uw::Vec3 step = transform().forward() * (uw::engine().delta_time() * kCarSpeed);
    for (const uw::Ref<uw::GameObject>& car : policeCars)
        if (car) car->transform().set_position(car->transform().position() + step);
}

uw::Sequence PoliceScene::Police() {
    co_await uw::wait_seconds(1);
    story::scripted(*this, "Police", [this] { camera->set_enabled(true); });

    co_await uw::wait_seconds(3);
    story::scripted(*this, "Police", [this] { fadeout->set_active(true); });

    co_await uw::wait_seconds(2);
    // Stays outside the guarded actions and needs only the scene's own object, so a missing camera
    // or overlay does not keep the scene on.
    game_object().set_active(false);
}
