#include "story/CutsceneCue.h"

#include "platform/core/Engine.h"

UW_DESCRIBE(CutsceneCue, uw::Component) {
    d.field("Director", &CutsceneCue::Director)
        .field("Delay", &CutsceneCue::Delay)
        .field("OnCue", &CutsceneCue::OnCue)
        .op("Cue", &CutsceneCue::Cue);
}

// Never in the frame the object came on: the director, created in the same
// activation, may not have hidden itself yet.
void CutsceneCue::on_create() { invoke("Cue", Delay); }

void CutsceneCue::Cue() {
    uw::run_bindings(uw::engine(), OnCue, uw::Engine::describe(this));
    Director->PlayCutscene();
}
