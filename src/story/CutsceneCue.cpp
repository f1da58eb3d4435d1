#include "story/CutsceneCue.h"

UW_DESCRIBE(CutsceneCue, uw::Component) {
    d.field("Director", &CutsceneCue::Director)
        .field("Delay", &CutsceneCue::Delay)
        .op("Cue", &CutsceneCue::Cue);
}

// Never in the frame the object came on: the director, created in the same
// activation, may not have hidden itself yet.
void CutsceneCue::on_create() { invoke("Cue", Delay); }

void CutsceneCue::Cue() { Director->PlayCutscene(); }
