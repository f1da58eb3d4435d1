/*
 * Resizes a mission button as it enters or leaves the area and, on entry, hands its number to
 * LevelSelect; leaving does not clear that number.
 */
#include "frontend/Checktrigger.h"

#include "frontend/Scale.h"

void Checktrigger::on_area_enter(uw::UiCollider& other) {
    Scale* scale = other.game_object().get_component<Scale>();
    if (other.compare_tag("lev") && scale) scale->Enlarge(true);
    // Only mission buttons reach the area; anything else has no number.
    if (scale) ls->CurrentLevel = scale->Levelno;
}

void Checktrigger::on_area_exit(uw::UiCollider& other) {
    if (!other.compare_tag("lev")) return;
    if (Scale* scale = other.game_object().get_component<Scale>()) scale->Enlarge(false);
}

UW_DESCRIBE(Checktrigger, uw::Component) { d.field("ls", &Checktrigger::ls); }
