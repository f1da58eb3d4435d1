// A scenario script's run: the engine and the store it runs on, the steps
// in order, and the report.
#include "app/scenario/ScriptRunner.h"

#include <stdlib.h>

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
    for (const Step& s : script_.steps) {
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
    return {};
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
        emit("0 passed, 1 failed\n");
        remove_temp_dir();
        return std::move(result_);
    }
    for (const Step& s : script_.steps) {
        stamp(s.source);
        step_failures_.clear();
        const bool go_on = run_step(s);
        flush_log(s.line);
        for (const std::string& f : step_failures_) {
            emit(f + "\n");
            result_.failures.push_back(f);
            ++result_.failed;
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
    result_.engine_seconds = engine_->real_time();
    result_.game_seconds = engine_->time();
    result_.frames = engine_->frame();
    emit(std::to_string(result_.passed) + " passed, " + std::to_string(result_.failed) + " failed\n");
    engine_.reset();  // closes the store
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
            e.load_scene(index);
            e.step();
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
            e.service<uw::Input>().press(s.name);
            e.service<uw::Input>().release(s.name);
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
            break;
        }
        case StepKind::Dump:
            if (auto err = dump(s.name); !err.empty()) fail(s, err);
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
}

RunResult run_script(const Script& script, const RunOptions& options) {
    return ScriptRunner(script, options).run();
}

}  // namespace scenario
