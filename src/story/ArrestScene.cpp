/*
 * Starts its sequence at creation; each wait counts from the step before it, so 3 s and then 2 s
 * make the 5 s.
 */
#include "story/ArrestScene.h"

#include "platform/core/Engine.h"
#include "story/Scripted.h"

UW_DESCRIBE(ArrestScene, uw::Component) {
    d.field("fadeout", &ArrestScene::fadeout).seq("Arrest", &ArrestScene::Arrest);
}

void ArrestScene::on_create() { start_sequence(Arrest(), "Arrest"); }

uw::Sequence ArrestScene::Arrest() {
    co_await uw::wait_seconds(3);
    story::scripted(*this, "Arrest", [this] { fadeout->set_active(true); });

    co_await uw::wait_seconds(2);
    game_object().set_active(false);
}
