#include "story/myDialogSystem.h"

#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"
#include "story/Characters.h"
#include "story/LastScene.h"
#include "story/ManageCutsene.h"

bool myDialogSystem::isSkipDone = false;
uw::Event myDialogSystem::DialogEnded{"DialogEnded"};
uw::Ref<myDialogSystem> myDialogSystem::instance;

namespace {

constexpr double kShowDelay = 0.5;      // game seconds from opening to the first line
constexpr double kCharacterTime = 0.1;  // real seconds per typed character
constexpr double kClosingTime = 1;      // real seconds from the end to the panel closing
constexpr int32_t kFriendDone = 100;    // "isFriendDone" once the friend's zone is done
constexpr int32_t kAfterFriendStory = 2;

int32_t length_of(const std::string& line) { return static_cast<int32_t>(story::characters(line).size()); }

}  // namespace

UW_DESCRIBE(myDialogSystem, uw::Component) {
    using D = myDialogSystem;
    d.field("dialogStories", &D::dialogStories)
        .field("DialogText", &D::DialogText)
        .field("storyNo", &D::storyNo)
        // The typing state is the panel's own; scripts and tests read it.
        .property<int32_t>("storyLineNo", [](D& p) { return p.storyLineNo; })
        .property<std::string>("textToDisPlay", [](D& p) { return p.textToDisPlay; })
        .property<int32_t>("charectorLen", [](D& p) { return p.charectorLen; })
        .property<int32_t>("charectorInc", [](D& p) { return p.charectorInc; })
        .field("cuttScene", &D::cuttScene)
        .field("CharectorCamera", &D::CharectorCamera)
        .field("headerButtonsCanvas", &D::headerButtonsCanvas)
        .field("mobileControlCanvas", &D::mobileControlCanvas)
        .field("minimapCanvas", &D::minimapCanvas)
        .field("isCutSceneDone", &D::isCutSceneDone)
        .static_field("isSkipDone", &D::isSkipDone)
        .field("fadeout", &D::fadeout)
        .static_field("instance", &D::instance)
        .field("storyEnded", &D::storyEnded)
        .op("StoryToShow", &D::StoryToShow)
        .op("btnNext", &D::btnNext)
        .op("show", &D::show)
        .seq("DisplayText", &D::DisplayText)
        .seq("deActiveDialog", &D::deActiveDialog);
}

void myDialogSystem::on_enable() { storyEnded = false; }

void myDialogSystem::StoryToShow(int32_t storyNumber) {
    GameManager::Instance().storyNo = storyNumber;
    // A story opened while the last one is still closing is a new story:
    // its Next must not count as the old one's.
    storyEnded = false;
    DialogText->text.clear();
    charectorLen = 0;
    charectorInc = 0;
    storyLineNo = 0;
    invoke("show", kShowDelay);
}

void myDialogSystem::show() {
    if (game_object().name() == kPausingPanel && !leaving_mission()) uw::engine().set_time_scale(0);
    DialogText->text.clear();
    take_line(storyLineNo);
    start_sequence(DisplayText(), "DisplayText");
}

// Once the player has left the mission (a scene load is on its way), the
// story must not stop the game: the next scene would start frozen, and
// nothing there starts it again.
bool myDialogSystem::leaving_mission() {
    const LevelManager* manager = LevelManager::Instance.get();
    return manager && manager->async;
}

const stories* myDialogSystem::current_story() const {
    const int32_t n = GameManager::Instance().storyNo;
    if (n < 0 || static_cast<size_t>(n) >= dialogStories.size()) return nullptr;
    return &dialogStories[static_cast<size_t>(n)];
}

int32_t myDialogSystem::line_count() const {
    const stories* s = current_story();
    return s ? static_cast<int32_t>(s->instructions.size()) : 0;
}

// A story or a line the scene does not have shows as an empty line, which
// the next Next passes; the panel never reads past its stories.
void myDialogSystem::take_line(int32_t index) {
    textToDisPlay.clear();
    if (!current_story()) {
        uw::log_error(uw::Engine::describe(this) + ": no story " +
                      std::to_string(GameManager::Instance().storyNo) + " in dialogStories");
    } else if (index < 0 || index >= line_count()) {
        uw::log_error(uw::Engine::describe(this) + ": story " +
                      std::to_string(GameManager::Instance().storyNo) + " has no line " +
                      std::to_string(index));
    } else {
        textToDisPlay = current_story()->instructions[static_cast<size_t>(index)];
    }
    charectorLen = length_of(textToDisPlay);
}

// One run types one character, then starts the run for the next. Real
// time: the typing goes on while the game is stopped.
uw::Sequence myDialogSystem::DisplayText() {
    co_await uw::wait_real_seconds(kCharacterTime);
    const std::vector<std::string_view> chars = story::characters(textToDisPlay);
    if (charectorInc < 0 || static_cast<size_t>(charectorInc) >= chars.size()) co_return;
    DialogText->text += chars[static_cast<size_t>(charectorInc)];
    ++charectorInc;
    if (charectorInc < charectorLen) start_sequence(DisplayText(), "DisplayText");
}

void myDialogSystem::btnNext() {
    // The end of a story goes out once: a second tap while the panel closes
    // must not advance the zones again.
    if (storyEnded) return;
    if (storyLineNo < line_count() - 1) {
        uw::debug_log("Else storyline: " + std::to_string(storyLineNo));
        ++storyLineNo;
        DialogText->text.clear();
        charectorInc = 0;
        take_line(storyLineNo);
        // The run typing the line before goes on too, on the same counter,
        // so a line skipped to while typing fills faster.
        start_sequence(DisplayText(), "DisplayText");
        return;
    }

    uw::debug_log("storylineDialogEnd: " + std::to_string(storyLineNo));
    DialogEnded.raise();
    isCutSceneDone = false;
    storyEnded = true;
    start_sequence(deActiveDialog(), "deActiveDialog");
    if (fadeout) fadeout->set_active(true);
    if (auto* closing = game_object().get_component_in_parent<LastScene>())
        closing->game_object().set_active(false);
    restore_screen_controls();
    if (auto* director = game_object().get_component_in_parent<ManageCutsene>()) director->DisableCutScene();
}

void myDialogSystem::restore_screen_controls() {
    for (const uw::Ref<uw::ControlGroup>& g : {headerButtonsCanvas, mobileControlCanvas, minimapCanvas})
        if (g) g->set_alpha(1);
}

uw::Sequence myDialogSystem::deActiveDialog() {
    uw::debug_log("mai yahan hun");
    co_await uw::wait_real_seconds(kClosingTime);
    uw::debug_log("here");
    if (!isCutSceneDone) {
        uw::debug_log("here");
        if (cuttScene) cuttScene->set_active(false);
        restore_screen_controls();
        isCutSceneDone = true;
    }
    const uw::SettingsStore& store = uw::engine().service<uw::SettingsStore>();
    if (store.get_int("isFriendDone", 0) == kFriendDone && !isSkipDone) {
        GameManager::Instance().storyNo = kAfterFriendStory;
        isSkipDone = true;
    }
    uw::engine().set_time_scale(1);
    game_object().set_active(false);
}
