#include "story/LastScene.h"

#include "platform/core/Engine.h"
#include "story/myDialogSystem.h"

namespace {
constexpr double kDialogDelay = 2.5;  // game seconds after the closing scene comes on
constexpr int32_t kClosingStory = 0;
}  // namespace

UW_DESCRIBE(LastScene, uw::Component) {
    d.field("Dialogs", &LastScene::Dialogs).op("ShowDialog", &LastScene::ShowDialog);
}

// Counted from the moment the chain switches the closing scene on, which
// is when it is created; its start comes a frame later.
void LastScene::on_create() { invoke("ShowDialog", kDialogDelay); }

void LastScene::ShowDialog() {
    myDialogSystem* panel = Dialogs->get_component_in_children<myDialogSystem>(true);
    if (!panel) {
        uw::log_error(uw::Engine::describe(this) + ": no myDialogSystem on or below \"" + Dialogs->path() +
                      "\"");
        return;
    }
    // Shown first: a panel that is off can schedule nothing, and the story
    // would never come.
    Dialogs->set_active(true);
    panel->game_object().set_active(true);
    panel->StoryToShow(kClosingStory);
}
