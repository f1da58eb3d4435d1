/*
 * Leaves the store screen by loading a scene directly, either vehicle selection or the main menu.
 */
#include "frontend/mystore.h"

#include "platform/core/Engine.h"
#include "profile/SceneIndex.h"

void mystore::btnPlay() { uw::engine().load_scene(scene_index::kVehicleSelection); }
void mystore::btnBack() { uw::engine().load_scene(scene_index::kMainMenu); }

UW_DESCRIBE(mystore, uw::Component) { d.op("btnPlay", &mystore::btnPlay).op("btnBack", &mystore::btnBack); }
