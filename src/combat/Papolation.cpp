/*
 * Sends a navigation agent between random points, with no work per frame: the start step picks the
 * first point and trigger contacts pick the later ones. currentPosition carries the last choice
 * between them.
 */
#include "combat/Papolation.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

UW_DESCRIBE(Papolation, uw::Component) {
    d.field("me", &Papolation::me)
        .field("TargetPoiints", &Papolation::TargetPoiints)
        .field("currentPosition", &Papolation::currentPosition);
}

void Papolation::on_start() {
    me = game_object().get_component<uw::NavAgent>();
    if (points() < 2)
        uw::engine().log().warning(uw::Engine::describe(this) + ": " + std::to_string(points()) +
                                   " target points, it needs two to walk between");
    if (!compare_tag("Civilian") || points() == 0) return;
    currentPosition = uw::engine().random().range(0, points());
    GoTo(currentPosition);
}

void Papolation::on_trigger_enter(uw::Collider& other) {
    if (!other.compare_tag("CivilainPoint") || points() < 2) return;
    uw::Random& dice = uw::engine().random();
    // Drawn again until it differs from the last choice. With three points and currentPosition 1,
    // a 1 is thrown away and 0 or 2 is taken; with a single point this would never end, hence the
    // check above.
    int32_t next = dice.range(0, points());
    while (next == currentPosition) next = dice.range(0, points());
    GoTo(next);
    currentPosition = next;
}

void Papolation::GoTo(int32_t point) {
    me->set_destination(TargetPoiints[static_cast<size_t>(point)]->transform().position());
}
