#pragma once
// The closing scene of the opening cutscene chain: 2.5 s after it comes
// on, it opens story 0 in its dialog panel, whose end hands the game to
// the player.

#include "platform/core/Describe.h"

class LastScene : public uw::Component {
    UW_COMPONENT(LastScene)
public:
    uw::Ref<uw::GameObject> Dialogs;  // the dialog panel: a myDialogSystem on it or below it

    void ShowDialog();

    void on_create() override;
};
