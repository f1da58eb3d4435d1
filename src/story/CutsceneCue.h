#pragma once
// Plays a cutscene chain when its object comes on: put on a mission's
// content, the chain plays as that mission begins. The wait lets the
// loading cover lift first. What else the mission does as the chain begins
// (the briefing put away until the story has been told) is wired in
// `OnCue`.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/reflect/Binding.h"
#include "story/ManageCutsene.h"

class CutsceneCue : public uw::Component {
    UW_COMPONENT(CutsceneCue)
public:
    uw::Ref<ManageCutsene> Director;
    float Delay = 0;                          // game seconds from the cue's object coming on
    std::vector<uw::OperationBinding> OnCue;  // run as the chain starts

    void Cue();

    void on_create() override;
};
