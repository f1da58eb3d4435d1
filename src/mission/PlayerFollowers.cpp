#include "mission/PlayerFollowers.h"

#include "profile/Preferences.h"

UW_DESCRIBE(PlayerFollowers, uw::Component) {
    d.field("characters", &PlayerFollowers::characters)
        .field("camera", &PlayerFollowers::camera)
        .field("map", &PlayerFollowers::map)
        .field("shown", &PlayerFollowers::shown);
}

// The set-up the mission manager plays: the chosen vehicle's, or the
// first when the profile names a vehicle the scene has none for (the
// manager says so in the log).
size_t PlayerFollowers::in_play_index() const {
    const int32_t vehicle = Preferences::Instance().CurrentPlayer();
    return vehicle >= 1 && static_cast<size_t>(vehicle) <= characters.size()
               ? static_cast<size_t>(vehicle - 1)
               : 0;
}

uw::GameObject* PlayerFollowers::in_play() const {
    const size_t k = in_play_index();
    return k < characters.size() ? characters[k].get() : nullptr;
}

// At creation, before any frame: the camera is behind the right character
// from the first frame it draws.
void PlayerFollowers::on_create() {
    const size_t index = in_play_index();
    for (size_t k = 0; k < shown.size(); ++k)
        if (shown[k]) shown[k]->set_active(k == index);
    uw::GameObject* character = in_play();
    if (!character) return;
    if (camera) camera->target = character;
    if (map) map->set_target(character);
}
