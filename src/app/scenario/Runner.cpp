// A scenario script's run: the engine and the store it runs on, the steps
// in order, and the report.
#include "app/scenario/ScriptRunner.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "content/Content.h"
#include "fixtures/ScenarioFixture.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"
#include "platform/store/DiskStore.h"
#include "platform/store/SettingsStore.h"

namespace scenario {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string show(const uw::Value& v) {
    if (v.kind() == uw::ValueKind::Text) return quoted(v.as_text());
    return v.to_text();
}

// What an object reads as in comparisons: a text element as its text, an
// image as its fill amount, a slider as its value, anything else as its

std::string ScriptRunner::open_store(std::unique_ptr<uw::DiskStore>& out) {
    std::string dir = options_.data_dir;
    if (dir.empty()) {
        // A fresh directory of its own, so a run starts from an empty store
        // and never touches a player's saves.
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec) base = "/tmp";
        std::string pattern = base + "/underworld-run-XXXXXX";
        if (!::mkdtemp(pattern.data())) return "cannot make a temporary data directory in " + base;
        temp_dir_ = dir = pattern;
    }
    std::string error;
    out = uw::DiskStore::open(dir, error);
    if (!out) return "cannot open the settings store: " + error;
    return {};
}

std::string ScriptRunner::make_engine() {
    uw::EngineOptions opt;
    for (size_t i = options_.first_step; i < script_.steps.size(); ++i) {
        const Step& s = script_.steps[i];
        if (s.kind == StepKind::Start) break;
        if (s.kind == StepKind::Seed) opt.seed = static_cast<uint64_t>(s.value.integer);
        if (s.kind == StepKind::FrameTime) opt.frame_time = s.number;
        if (s.kind == StepKind::LoadTime) opt.load_time = s.number;
    }
    std::unique_ptr<uw::DiskStore> store;
    if (auto err = open_store(store); !err.empty()) return err;
    engine_ = std::make_unique<uw::Engine>(opt);
    engine_->install<uw::SettingsStore>(std::move(store));
    // A script's expectations look back over the whole run.
    engine_->log().keep_every_line();
    auto ads = std::make_unique<uw::RecordingAdService>(*engine_);
    ads->record_every_call();
    engine_->install<uw::AdService>(std::move(ads));
    auto analytics = std::make_unique<uw::RecordingAnalytics>();
    analytics->record_every_call();
    engine_->install<uw::AnalyticsService>(std::move(analytics));
    engine_->service<uw::Application>().record_every_call();
    register_content(*engine_);
    // The runner's own examples drive these; the game never loads them.
    register_scenario_fixtures(engine_->scenes());
    for (const Step& s : script_.steps)
        if (s.cond.kind == CondKind::Gone && (s.kind == StepKind::Expect || s.kind == StepKind::Until))
            watched_[s.cond.subject];
    engine_->install<SceneWatch>(std::make_unique<SceneWatch>(*this));
    return {};
}

void SceneWatch::on_scene_built(uw::Scene& scene) { runner_.set_up(scene); }
void SceneWatch::on_scene_loaded(uw::Scene&) { runner_.note_watched(true); }
void SceneWatch::on_frame_end() { runner_.note_watched(false); }

void ScriptRunner::set_up(uw::Scene& scene) {
    const Step* start = setting_up_;
    setting_up_ = nullptr;
    if (!start || scene.build_index() != static_cast<int>(start->number)) return;
    // What the build wrote to the log comes before the lines set after it.
    flush_log(start->line);
    building_ = true;
    for (const Step& s : start->before_first_frame) {
        stamp("  " + s.source);
        if (auto err = set(s); !err.empty()) fail(s, err);
    }
    building_ = false;
}

void ScriptRunner::note_watched(bool new_scene) {
    uw::Scene* scene = engine_->active_scene();
    for (auto& [path, seen] : watched_) {
        // A new scene forgets the old one's objects: `gone` is of this one.
        if (new_scene) seen.reset();
        if (seen || !scene) continue;
        if (uw::GameObject* o = scene->find_path(path)) seen = uw::Ref<uw::GameObject>(o);
    }
}

void ScriptRunner::stamp(const std::string& text) {
    uw::LogLine l;
    l.frame = engine_->frame();
    l.time = engine_->time();
    l.text = text;
    emit(uw::Log::format(l) + "\n");
}

void ScriptRunner::flush_log(int line) {
    for (const uw::LogLine& l : engine_->log().since(printed_log_)) {
        emit("  " + uw::Log::format(l) + "\n");
        log_line_of_.push_back(line);
    }
    printed_log_ = engine_->log().written();
}

void ScriptRunner::fail(const Step& s, const std::string& what) {
    step_failures_.push_back(script_.file + ":" + std::to_string(s.line) + ": " + what);
}

RunResult ScriptRunner::run() {
    if (auto err = make_engine(); !err.empty()) {
        const std::string f = script_.file + ": " + err;
        emit(f + "\n");
        result_.failures.push_back(f);
        result_.failed = 1;
        emit(std::to_string(options_.passed_before) + " passed, " +
             std::to_string(options_.failed_before + 1) + " failed\n");
        remove_temp_dir();
        return std::move(result_);
    }
    for (size_t i = options_.first_step; i < script_.steps.size(); ++i) {
        const Step& s = script_.steps[i];
        stamp(s.source);
        step_failures_.clear();
        const bool go_on = run_step(s);
        flush_log(s.line);
        for (const std::string& f : step_failures_) {
            emit(f + "\n");
            result_.failures.push_back(f);
            ++result_.failed;
        }
        if (s.kind == StepKind::Restart) {
            result_.resume_at = i + 1;
            break;
        }
        if (!go_on) break;
    }
    // Errors the runtime logged that no `expect log` accounted for: broken
    // wiring must not pass unnoticed.
    for (const uw::LogLine& l : engine_->log().lines()) {
        if (l.level != uw::LogLevel::Error || matched_errors_.count(l.seq)) continue;
        const std::string f = script_.file + ":" +
                              std::to_string(l.seq < log_line_of_.size() ? log_line_of_[l.seq] : 0) +
                              ": error logged during this step and not expected: " + l.text;
        emit(f + "\n");
        result_.failures.push_back(f);
        ++result_.failed;
    }
    // Whether the script expected the store's errors or not, a run whose
    // saves did not reach the disk is told on standard error, and fails.
    if (const std::string unsaved = engine_->service<uw::SettingsStore>().save_status().summary();
        !unsaved.empty()) {
        const std::string f = script_.file + ": " + unsaved;
        std::fprintf(stderr, "underworld run: %s\n", f.c_str());
        emit(f + "\n");
        result_.failures.push_back(f);
        ++result_.failed;
    }
    result_.engine_seconds = engine_->real_time();
    result_.game_seconds = engine_->time();
    result_.frames = engine_->frame();
    if (result_.resume_at == 0)
        emit(std::to_string(options_.passed_before + result_.passed) + " passed, " +
             std::to_string(options_.failed_before + result_.failed) + " failed\n");
    // A restart ends the game as the player's phone would: what it had
    // written flushed, and then the process gone (closing the store here
    // makes it all durable).
    if (result_.resume_at != 0) engine_->service<uw::SettingsStore>().flush();
    engine_.reset();
    remove_temp_dir();
    return std::move(result_);
}

bool ScriptRunner::run_step(const Step& s) {
    uw::Engine& e = *engine_;
    switch (s.kind) {
        case StepKind::Seed:
        case StepKind::FrameTime:
        case StepKind::LoadTime:
            break;  // taken into the engine's options
        case StepKind::Platform:
            e.service<uw::Application>().set_platform(s.name);
            break;
        case StepKind::AdsComplete:
            if (auto* a = ads()) a->set_rewarded(uw::RecordingAdService::Rewarded::Complete, s.number);
            break;
        case StepKind::AdsUnavailable:
            if (auto* a = ads()) a->set_rewarded(uw::RecordingAdService::Rewarded::Unavailable);
            break;
        case StepKind::AdsInterstitialUnavailable:
            if (auto* a = ads()) a->set_interstitials_available(false);
            break;
        case StepKind::Restart:
            break;  // the run ends here, and goes on in a new process
        case StepKind::StoreSet:
            store_set(s);
            break;
        case StepKind::Start: {
            const int index = static_cast<int>(s.number);
            if (!e.scenes().has(index)) {
                std::string known;
                for (int i : e.scenes().indices()) known += (known.empty() ? "" : ", ") + std::to_string(i);
                fail(s,
                     "no scene with build index " + std::to_string(index) + " (the build has " + known + ")");
                return false;
            }
            setting_up_ = &s;
            e.load_scene(index);
            e.step();
            setting_up_ = nullptr;
            break;
        }
        case StepKind::Wait:
            e.run_for(s.number);
            break;
        case StepKind::Frames:
            e.run_frames(static_cast<int>(s.number));
            break;
        case StepKind::Until: {
            const double end = e.real_time() + s.within - uw::kTimeEpsilon;
            Eval r = evaluate(s.cond);
            while (!r.holds && e.real_time() < end) {
                e.step();
                r = evaluate(s.cond);
            }
            if (!r.holds)
                fail(s, "still not " + s.cond.source + " after " +
                            uw::format_float(static_cast<float>(s.within)) +
                            " s: " + (r.error.empty() ? "found " + r.found : r.error));
            break;
        }
        case StepKind::Press:
            e.service<uw::Input>().press(s.name);
            break;
        case StepKind::Release:
            e.service<uw::Input>().release(s.name);
            break;
        case StepKind::Tap:
            // As a thumb taps: down for a frame, then up, so that by the
            // end of the step the game has seen the press in the first
            // frame and the release in the second.
            e.service<uw::Input>().press(s.name);
            e.step();
            e.service<uw::Input>().release(s.name);
            e.step();
            break;
        case StepKind::HoldFor:
            e.service<uw::Input>().press(s.name);
            e.run_for(s.number);
            e.service<uw::Input>().release(s.name);
            break;
        case StepKind::Axis:
            e.service<uw::Input>().set_axis(s.name, static_cast<float>(s.number));
            break;
        case StepKind::Move:
            e.service<uw::Input>().set_axis(uw::Input::kHorizontal, static_cast<float>(s.number));
            e.service<uw::Input>().set_axis(uw::Input::kVertical, static_cast<float>(s.number2));
            break;
        case StepKind::AimAt:
            if (auto err = aim(s); !err.empty()) fail(s, err);
            break;
        case StepKind::KeyDown:
            e.service<uw::Input>().key_down(s.name);
            break;
        case StepKind::KeyUp:
            e.service<uw::Input>().key_up(s.name);
            break;
        case StepKind::Click:
            if (auto err = click(s.name); !err.empty()) fail(s, err);
            break;
        case StepKind::Call:
            if (auto err = call(s); !err.empty()) fail(s, err);
            break;
        case StepKind::Set:
            if (auto err = set(s); !err.empty()) fail(s, err);
            break;
        case StepKind::Mark: {
            mark_.log = e.log().written();
            if (auto* a = analytics()) mark_.analytics = a->calls().size();
            if (auto* a = ads()) mark_.ads = a->calls().size();
            mark_.app = e.service<uw::Application>().calls().size();
            mark_.flushes = game_flushes();
            break;
        }
        case StepKind::Dump:
            if (auto err = dump(s.name); !err.empty()) fail(s, err);
            break;
        case StepKind::Snapshot:
            if (auto err = snapshot(s); !err.empty()) fail(s, err);
            break;
        case StepKind::WalkTo:
        case StepKind::Shoot:
        case StepKind::Clear:
        case StepKind::DriveTo:
        case StepKind::GetIn:
        case StepKind::GetOut:
        case StepKind::Next:
            if (auto err = skill(s); !err.empty()) fail(s, err);
            break;
        case StepKind::Expect: {
            const Eval r = evaluate(s.cond);
            if (r.holds)
                ++result_.passed;
            else if (!r.error.empty())
                fail(s, "expected " + s.cond.source + ": " + r.error);
            else
                fail(s, "expected " + s.cond.source + ", found " + r.found);
            break;
        }
    }
    return true;
}

void ScriptRunner::store_set(const Step& s) {
    auto& store = engine_->service<uw::SettingsStore>();
    switch (s.store_kind) {
        case StoreKind::Int:
            store.set_int(s.name, static_cast<int32_t>(s.value.integer));
            break;
        case StoreKind::Float:
            store.set_float(s.name, static_cast<float>(s.value.number));
            break;
        case StoreKind::Text:
            store.set_string(s.name, s.value.text);
            break;
    }
    store.flush();
    ++own_flushes_;
}

int ScriptRunner::game_flushes() const {
    const auto* store = dynamic_cast<const uw::MemoryStore*>(engine_->find_service<uw::SettingsStore>());
    return store ? store->flush_count() - own_flushes_ : 0;
}

RunResult run_script(const Script& script, const RunOptions& options) {
    return ScriptRunner(script, options).run();
}

}  // namespace scenario
