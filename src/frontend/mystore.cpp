#include "frontend/mystore.h"

#include "platform/core/Engine.h"

void mystore::btnPlay() { uw::engine().load_scene(3); }
void mystore::btnBack() { uw::engine().load_scene(1); }

UW_DESCRIBE(mystore, uw::Component) { d.op("btnPlay", &mystore::btnPlay).op("btnBack", &mystore::btnBack); }
