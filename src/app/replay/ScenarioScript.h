#pragma once
// A replay written out as a scenario script, as it plays back: the
// session's start as set-up lines and `start`, each input as its step, the
// frames between them as `frames`, and at the end what `underworld run`
// can check of how it ended (the scene, the coins) with an `expect log`
// for each error the game wrote, so that the script passes as the session
// went. Only the forms the scenario language has are used; an input it
// cannot give (one before the first frame, a frame time changed on the
// way, a name it cannot quote) is a clear refusal.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/replay/Replay.h"

namespace uw {
class Engine;
class GameObject;
}  // namespace uw

namespace replay {

class ScenarioScript {
public:
    // The set-up and the start. Empty, or why the replay has no script.
    std::string begin(const uw::replay::Header& header, const std::string& replay_name);
    // The engine ran a frame.
    void frame_ran();
    // An input fed before the next frame; `clicked` is the object a touch
    // reached. Empty, or why it has no step.
    std::string input(const uw::replay::Event& event, const uw::GameObject* clicked);
    // An error the game wrote.
    void error_logged(const std::string& text);
    // An error the script's run will not write: no `expect log` for it.
    void error_not_expected(const std::string& text) { seen_errors_.insert(text); }
    // How the replay ended, checked. Empty, or why.
    std::string end(uw::Engine& engine);

    const std::string& text() const { return text_; }

private:
    void flush_frames();

    std::string text_;
    bool first_ran_ = false;  // `start` runs the first frame
    uint64_t frames_ = 0;     // frames run and not yet written
    std::vector<std::string> errors_;
    std::set<std::string> seen_errors_;
};

}  // namespace replay
