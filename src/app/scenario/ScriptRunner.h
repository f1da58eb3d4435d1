#pragma once
// The runner of one scenario script, shared by the files that hold its
// parts: the run and its set-up (Runner.cpp), references to the scene's
// objects and fields (References.cpp), the steps (Steps.cpp) and the
// conditions (Conditions.cpp). Nothing outside the scenario room sees it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/record/Recording.h"
#include "app/scenario/Runner.h"
#include "app/scenario/Script.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeInfo.h"
#include "platform/reflect/Path.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/RecordingAdService.h"

namespace uw {
class DiskStore;
class GameObject;
}  // namespace uw

namespace scenario {

inline constexpr double kNumberTolerance = 1e-4;
// Degrees off a target that count as aimed at it: a metre wide at 30 m.
inline constexpr float kAimedWithin = 1;

// A text in the script's own quoting.
std::string quoted(const std::string& s);
// How a value reads in the runner's messages: texts quoted, none as none.
std::string show(const uw::Value& v);
// What an object reads as in comparisons: a text element as its text, an
// image as its fill amount, a slider as its value, anything else as its
// name.
uw::Value display_value(const uw::Value& v);
// Whether a value found in the game is the literal a script wants.
bool matches(const uw::Value& found_raw, const Literal& want);
// The holder of a field named `name` on a scene object: the object itself,
// or the first of its components that has such a field, so that
// `Canvas/Title.anchoredPosition` and `LevelManager.Timer.anchoredPosition`
// reach the interface rectangle beside a text.
void field_holder(uw::GameObject& go, const std::string& name, void*& owner, const uw::TypeInfo*& type);
// The first field's name of a reference's rest (".Levels[2].Objective" -> "Levels").
std::string first_field(const std::string& rest);
// A path as the word a message shows.
std::string as_word(const std::string& path);

class ScriptRunner;

// The runner's eyes inside the frame, where the steps cannot see: the
// `set` lines under a `start`, applied once its scene is built and before
// any of its components is created; and the objects a script asks whether
// they are gone, noted while they are there.
class SceneWatch : public uw::Service {
public:
    explicit SceneWatch(ScriptRunner& runner) : runner_(runner) {}
    void on_scene_built(uw::Scene& scene) override;
    void on_scene_loaded(uw::Scene& scene) override;
    void on_frame_end() override;

private:
    ScriptRunner& runner_;
};

struct Eval {
    bool holds = false;
    std::string found;  // what was found, for the message
    std::string error;  // the condition could not be checked
};

class ScriptRunner {
public:
    ScriptRunner(const Script& script, const RunOptions& options) : script_(script), options_(options) {}
    RunResult run();

private:
    friend class SceneWatch;
    // ---- set-up
    // Empty, or why the run cannot start.
    std::string make_engine();
    std::string open_store(std::unique_ptr<uw::DiskStore>& out);
    void remove_temp_dir() {
        if (temp_dir_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(temp_dir_, ec);
        temp_dir_.clear();
    }
    uw::RecordingAdService* ads() {
        return dynamic_cast<uw::RecordingAdService*>(&engine_->service<uw::AdService>());
    }
    uw::RecordingAnalytics* analytics() {
        return dynamic_cast<uw::RecordingAnalytics*>(&engine_->service<uw::AnalyticsService>());
    }

    // ---- steps
    bool run_step(const Step& s);  // false: the run cannot go on
    void fail(const Step& s, const std::string& what);
    void flush_log(int line);
    void stamp(const std::string& text);
    // Everything the run prints goes through here: kept for the report and
    // passed on as it happens.
    void emit(const std::string& text) {
        result_.output += text;
        if (options_.echo) options_.echo(text);
    }

    std::string click(const std::string& path);
    std::string aim(const Step& s);
    // A walkthrough's step (walk to, shoot, clear, drive to, get in, get
    // out, next), played by the bot's skill: empty, or what went wrong.
    std::string skill(const Step& s);
    std::string call(const Step& s);
    // The component a call or a reference names on the object at `path`
    // (or, when it has none, under it): empty, or why there is none.
    std::string component_on(const std::string& path, const std::string& type_name, uw::Component*& out);
    // The object at `path` of the active scene, or of the one being set up.
    uw::GameObject* find_path(const std::string& path) const;
    std::string set(const Step& s);
    // A start's indented `set` lines, into the scene just built.
    void set_up(uw::Scene& scene);
    // The objects `gone` asks about that are in the scene now.
    void note_watched(bool new_scene);
    std::string dump(const std::string& path);
    // The picture on show, written to the step's file.
    std::string snapshot(const Step& s);
    void dump_object(const uw::GameObject& o, int depth);
    std::string dump_place(const uw::Place& p, int depth);
    void store_set(const Step& s);

    // ---- references
    struct Owner {
        void* ptr = nullptr;
        const uw::TypeInfo* type = nullptr;
    };
    std::string find_owner(const std::string& type_name, const std::string& rest, Owner& out);
    // The component a call's words name, and which of them is its type.
    std::string call_target(const std::vector<Word>& words, Owner& out, size_t& type_at);
    bool looks_like_ref(const std::string& word);
    std::string resolve_ref(const std::string& ref, uw::Place& out);
    std::string resolve_object(const std::string& word, uw::Object*& out);
    std::string to_value(const Literal& l, bool wants_text, bool wants_object, uw::Value& out);

    // ---- conditions
    Eval evaluate(const Condition& c);
    // The condition without its `not`s; `positive` when an even number of
    // them stand before it.
    Eval evaluate_base(const Condition& c, bool positive);
    Eval sound_playing(const Condition& c);
    Eval main_camera(const Condition& c);
    Eval near(const Condition& c);
    Eval gone(const Condition& c);
    Eval count(const Condition& c);
    Eval log_lines(const Condition& c, bool positive);
    int game_flushes() const;
    std::string platform_state();

    const Script& script_;
    RunOptions options_;
    std::unique_ptr<uw::Engine> engine_;
    RunResult result_;
    std::string temp_dir_;  // made for this run, removed after it
    std::vector<std::string> step_failures_;
    uint64_t printed_log_ = 0;           // the number of the next log line to print
    std::vector<int> log_line_of_;       // by log line number: the script line it was written during
    std::set<uint64_t> matched_errors_;  // log line numbers
    struct Mark {
        uint64_t log = 0;
        size_t analytics = 0, ads = 0, app = 0;
        int flushes = 0;
    } mark_;
    int own_flushes_ = 0;  // the store's flushes the runner made itself (store set)
    // The start whose scene is loading, until its indented lines are applied.
    const Step* setting_up_ = nullptr;
    // While they are: the scene is built and none of its objects is active yet.
    bool building_ = false;
    // Every path a `gone` asks about, and the object last seen there in
    // the active scene.
    std::map<std::string, uw::Ref<uw::GameObject>> watched_;
    // Opened by the first snapshot; made after the engine, so gone before it.
    std::unique_ptr<record::Pictures> pictures_;
};

}  // namespace scenario
