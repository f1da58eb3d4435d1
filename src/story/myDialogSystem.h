#pragma once
// The story dialog panel: types the current line of a story one character
// at a time, moves on with the Next control, and after the last line
// gives the screen controls back, ends the cutscene it belongs to, tells
// every listener that the story has ended and closes itself a second of
// real time later. The panel named "InstructionDialog2" stops the game
// while it shows.
//
// The story in use is the game state's `storyNo`: opening a story writes
// it there, and the panel reads it at every step.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Event.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Text.h"
#include "story/stories.h"

class myDialogSystem : public uw::Component {
    UW_COMPONENT(myDialogSystem)
public:
    // The panel whose stories stop the game while they show.
    static constexpr const char* kPausingPanel = "InstructionDialog2";

    std::vector<stories> dialogStories;  // by story number, from 0
    uw::Ref<uw::Text> DialogText;        // where the line is typed
    int32_t storyNo = 0;                 // the scene author's note; the game state's is the one in use
    uw::Ref<uw::GameObject> cuttScene;   // switched off when the panel closes; may be none
    uw::Ref<uw::GameObject> CharectorCamera;
    // The top buttons, the touch controls and the minimap, which a cutscene
    // makes transparent: opaque again once the story ends.
    uw::Ref<uw::ControlGroup> headerButtonsCanvas;
    uw::Ref<uw::ControlGroup> mobileControlCanvas;
    uw::Ref<uw::ControlGroup> minimapCanvas;
    bool isCutSceneDone = false;
    // Set once the story number has been switched to 2 after the friend's
    // zone; lasts for the run of the program.
    static bool isSkipDone;
    uw::Ref<uw::GameObject> fadeout;  // shown when the story ends; may be none
    // Every listener runs once each time a story ends. Listeners may add
    // and remove themselves, or one another, while it runs: one taken off
    // before its turn is not called.
    static uw::Event DialogEnded;
    static uw::Ref<myDialogSystem> instance;
    bool storyEnded = false;  // the last line has been passed

    void StoryToShow(int32_t storyNumber);
    void btnNext();

    void on_enable() override;

private:
    void show();
    uw::Sequence DisplayText();
    uw::Sequence deActiveDialog();

    // Lines of the story in use; a story number that names no story has none.
    const stories* current_story() const;
    int32_t line_count() const;
    void take_line(int32_t index);
    void restore_screen_controls();
    static bool leaving_mission();

    int32_t storyLineNo = 0;    // the line on show
    std::string textToDisPlay;  // its text
    int32_t charectorLen = 0;   // its length in characters
    int32_t charectorInc = 0;   // characters typed so far
};
