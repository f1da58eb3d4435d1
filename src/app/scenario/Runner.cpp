#include "app/scenario/Runner.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <system_error>

#include "app/autoplay/PlayerInput.h"
#include "app/autoplay/Skills.h"
#include "content/Content.h"
#include "fixtures/ScenarioFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/math/Geometry.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/RecordingAdService.h"
#include "platform/store/DiskStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"

namespace scenario {

namespace {

constexpr double kNumberTolerance = 1e-4;
// Degrees off a target that count as aimed at it: a metre wide at 30 m.
constexpr float kAimedWithin = 1;

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// How a value reads in the runner's messages: texts quoted, none as none.
std::string show(const uw::Value& v) {
    if (v.kind() == uw::ValueKind::Text) return quoted(v.as_text());
    return v.to_text();
}

// What an object reads as in comparisons: a text element as its text, an
// image as its fill amount, a slider as its value, anything else as its
// name.
uw::Value display_value(const uw::Value& v) {
    if (v.kind() != uw::ValueKind::Object) return v;
    uw::Object* o = v.as_object();
    if (!o) return {};
    for (const uw::TypeInfo* t = &o->type(); t; t = t->base) {
        if (t->display_field.empty()) continue;
        uw::Place p;
        if (uw::resolve_path(o, o->type(), "." + t->display_field, p).empty()) return p.get();
        break;
    }
    return uw::Value(o->name());
}

bool matches(const uw::Value& found_raw, const Literal& want) {
    const uw::Value found = display_value(found_raw);
    using K = Literal::Kind;
    switch (want.kind) {
        case K::None:
            return found.is_none() || (found.kind() == uw::ValueKind::Text && found.as_text().empty());
        case K::Bool:
            return found.kind() == uw::ValueKind::Bool && found.as_bool() == want.boolean;
        case K::Int:
        case K::Float:
            // Whole numbers compare exactly: a float holds no more than 24
            // bits of one, and a balance near the 32-bit limit must read
            // as itself.
            if (found.kind() == uw::ValueKind::Int && want.kind == K::Int)
                return static_cast<long long>(found.as_int()) == want.integer;
            if (found.kind() == uw::ValueKind::Int)
                return std::fabs(static_cast<double>(found.as_int()) - want.number) <= kNumberTolerance;
            if (found.is_number())
                return std::fabs(static_cast<double>(found.as_float()) - want.number) <= kNumberTolerance;
            return found.kind() == uw::ValueKind::Text && found.as_text() == want.text;
        case K::Vector: {
            float got[3] = {0, 0, 0};
            int dims = 0;
            if (found.kind() == uw::ValueKind::Vec2) {
                got[0] = found.as_vec2().x;
                got[1] = found.as_vec2().y;
                dims = 2;
            } else if (found.kind() == uw::ValueKind::Vec3) {
                got[0] = found.as_vec3().x;
                got[1] = found.as_vec3().y;
                got[2] = found.as_vec3().z;
                dims = 3;
            }
            if (dims != want.dims) return false;
            for (int i = 0; i < dims; ++i)
                if (std::fabs(got[i] - want.vec[i]) > kNumberTolerance) return false;
            return true;
        }
        case K::Text:
        case K::Word:
            if (found.kind() == uw::ValueKind::Text) return found.as_text() == want.text;
            return !found.is_none() && found.to_text() == want.text;
    }
    return false;
}

bool is_a_named(const uw::TypeInfo& t, std::string_view name) {
    for (const uw::TypeInfo* p = &t; p; p = p->base)
        if (p->name == name) return true;
    return false;
}

// The holder of a field named `name` on a scene object: the object itself,
// or the first of its components that has such a field, so that
// `Canvas/Title.anchoredPosition` and `LevelManager.Timer.anchoredPosition`
// reach the interface rectangle beside a text.
void field_holder(uw::GameObject& go, const std::string& name, void*& owner, const uw::TypeInfo*& type) {
    owner = &go;
    type = &uw::GameObject::static_type();
    if (type->find_field(name)) return;
    for (const auto& c : go.components()) {
        if (!c->type().find_field(name)) continue;
        owner = c.get();
        type = &c->type();
        return;
    }
}

std::string first_field(const std::string& rest) {
    std::string first;
    for (size_t i = 1; i < rest.size() && rest[0] == '.' && rest[i] != '.' && rest[i] != '['; ++i)
        first += rest[i];
    return first;
}

struct Eval {
    bool holds = false;
    std::string found;  // what was found, for the message
    std::string error;  // the condition could not be checked
};

class Runner {
public:
    Runner(const Script& script, const RunOptions& options) : script_(script), options_(options) {}
    RunResult run();

private:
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
    std::string set(const Step& s);
    std::string dump(const std::string& path);
    void dump_object(const uw::GameObject& o, int depth);
    std::string dump_place(const uw::Place& p, int depth);
    void store_set(const Step& s);

    // ---- references
    struct Owner {
        void* ptr = nullptr;
        const uw::TypeInfo* type = nullptr;
    };
    std::string find_owner(const std::string& type_name, const std::string& rest, Owner& out);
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
    } mark_;
};

std::string Runner::open_store(std::unique_ptr<uw::DiskStore>& out) {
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

std::string Runner::make_engine() {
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

void Runner::stamp(const std::string& text) {
    uw::LogLine l;
    l.frame = engine_->frame();
    l.time = engine_->time();
    l.text = text;
    emit(uw::Log::format(l) + "\n");
}

void Runner::flush_log(int line) {
    for (const uw::LogLine& l : engine_->log().since(printed_log_)) {
        emit("  " + uw::Log::format(l) + "\n");
        log_line_of_.push_back(line);
    }
    printed_log_ = engine_->log().written();
}

void Runner::fail(const Step& s, const std::string& what) {
    step_failures_.push_back(script_.file + ":" + std::to_string(s.line) + ": " + what);
}

RunResult Runner::run() {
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

bool Runner::run_step(const Step& s) {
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

void Runner::store_set(const Step& s) {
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

// ---------------------------------------------------------------- references

std::string Runner::find_owner(const std::string& type_name, const std::string& rest, Owner& out) {
    if (uw::Scene* scene = engine_->active_scene()) {
        for (bool active_pass : {true, false}) {
            uw::Component* found = nullptr;
            scene->for_each_object([&](uw::GameObject* o) {
                if (found || o->active_in_hierarchy() != active_pass) return;
                for (const auto& c : o->components())
                    if (!found && is_a_named(c->type(), type_name)) found = c.get();
            });
            if (found) {
                out.ptr = found;
                out.type = &found->type();
                return {};
            }
        }
    }
    const uw::TypeInfo* t = uw::TypeRegistry::find(type_name);
    if (!t) return "no component or singleton named " + type_name;
    out.type = t;
    if (t->category == uw::TypeCategory::Singleton && t->singleton) {
        out.ptr = t->singleton();
        return {};
    }
    // A static field needs no instance.
    std::string first;
    for (size_t i = 1; i < rest.size() && rest[0] == '.' && rest[i] != '.' && rest[i] != '['; ++i)
        first += rest[i];
    const uw::FieldInfo* f = t->find_field(first);
    if (f && f->is_static) return {};
    return "no " + type_name + " in the active scene";
}

bool Runner::looks_like_ref(const std::string& word) {
    const size_t cut = word.find_first_of(".[");
    if (cut == std::string::npos || cut == 0) return false;
    const std::string head = word.substr(0, cut);
    if (head.find('/') == std::string::npos) {
        if (uw::TypeRegistry::find(head)) return true;
        Owner o;
        if (find_owner(head, word.substr(cut), o).empty()) return true;
    }
    uw::Scene* scene = engine_->active_scene();
    return scene && scene->find_path(head);
}

std::string Runner::resolve_ref(const std::string& ref, uw::Place& out) {
    const size_t cut = ref.find_first_of(".[");
    if (cut == std::string::npos || cut == 0 || cut + 1 >= ref.size())
        return "'" + ref + "' is not a field reference (TYPE.field)";
    const std::string head = ref.substr(0, cut), rest = ref.substr(cut);
    Owner o;
    std::string err =
        head.find('/') == std::string::npos ? find_owner(head, rest, o) : "no object '" + head + "'";
    if (err.empty()) {
        const std::string e = uw::resolve_path(o.ptr, *o.type, rest, out);
        if (e.empty()) return {};
        // The last field may belong to another component of the object the
        // rest of the reference leads to.
        const size_t dot = rest.rfind('.');
        if (dot != std::string::npos && dot > 0 && rest.find_first_of(".[]", dot + 1) == std::string::npos) {
            uw::Place prefix;
            if (uw::resolve_path(o.ptr, *o.type, rest.substr(0, dot), prefix).empty()) {
                auto* go = static_cast<uw::GameObject*>(
                    uw::detail::coerce_object(prefix.object(), uw::GameObject::static_type()));
                void* owner = nullptr;
                const uw::TypeInfo* type = nullptr;
                if (go) field_holder(*go, rest.substr(dot + 1), owner, type);
                if (go && uw::resolve_path(owner, *type, rest.substr(dot), out).empty()) return {};
            }
        }
        return ref + ": " + e;
    }
    // An object by its path, then a field of the object or of one of its
    // components.
    uw::Scene* scene = engine_->active_scene();
    uw::GameObject* go = scene ? scene->find_path(head) : nullptr;
    if (!go) return err;
    void* owner = nullptr;
    const uw::TypeInfo* type = nullptr;
    field_holder(*go, first_field(rest), owner, type);
    if (auto e = uw::resolve_path(owner, *type, rest, out); !e.empty()) return ref + ": " + e;
    return {};
}

std::string Runner::resolve_object(const std::string& word, uw::Object*& out) {
    out = nullptr;
    if (looks_like_ref(word)) {
        uw::Place p;
        if (auto err = resolve_ref(word, p); !err.empty()) return err;
        const uw::Value v = p.get();
        if (v.kind() != uw::ValueKind::Object && !(p.type && p.type->kind == uw::TypeDesc::Kind::Ref))
            return word + " is not an object";
        out = v.as_object();
        if (!out) return word + " is none";
        return {};
    }
    uw::Scene* scene = engine_->active_scene();
    uw::GameObject* go = scene ? scene->find_path(word) : nullptr;
    if (!go) return "no object '" + word + "' in the active scene";
    out = go;
    return {};
}

std::string Runner::to_value(const Literal& l, bool wants_text, bool wants_object, uw::Value& out) {
    using K = Literal::Kind;
    switch (l.kind) {
        case K::None:
            out = uw::Value();
            return {};
        case K::Bool:
            out = uw::Value(l.boolean);
            return {};
        case K::Int:
            out = uw::Value(static_cast<int32_t>(l.integer));
            return {};
        case K::Float:
            out = uw::Value(l.number);
            return {};
        case K::Vector:
            out = l.dims == 2 ? uw::Value(uw::Vec2{l.vec[0], l.vec[1]})
                              : uw::Value(uw::Vec3{l.vec[0], l.vec[1], l.vec[2]});
            return {};
        case K::Text:
            if (!wants_object) {
                out = uw::Value(l.text);
                return {};
            }
            [[fallthrough]];
        case K::Word: {
            if (wants_text) {
                out = uw::Value(l.text);
                return {};
            }
            uw::Object* o = nullptr;
            if (auto err = resolve_object(l.text, o); !err.empty()) return err;
            out = uw::Value(o);
            return {};
        }
    }
    return {};
}

// ---------------------------------------------------------------- steps

std::string Runner::click(const std::string& path) {
    uw::Scene* scene = engine_->active_scene();
    uw::GameObject* go = scene ? scene->find_path(path) : nullptr;
    if (!go) return "no object '" + path + "' in the active scene";
    auto* b = go->get_component<uw::Button>();
    if (!b) return "'" + path + "' has no Button";
    if (auto why = b->click(); !why.empty()) return "cannot click '" + path + "': " + why;
    return {};
}

std::string Runner::call(const Step& s) {
    Owner o;
    if (auto err = find_owner(s.name, "", o); !err.empty()) return err;
    if (!o.ptr) return "no " + s.name + " in the active scene";
    const uw::OperationInfo* op = o.type->find_operation(s.name2);
    const uw::SequenceInfo* seq = op ? nullptr : o.type->find_sequence(s.name2);
    if (!op && !seq) return "no operation \"" + s.name2 + "\" on " + o.type->name;
    const uw::ValueKind param = op ? op->param : seq->param;
    if (param == uw::ValueKind::None && s.has_value)
        return "operation \"" + s.name2 + "\" of " + o.type->name + " takes no argument";
    uw::Value arg;
    if (s.has_value) {
        if (auto err = to_value(s.value, param == uw::ValueKind::Text, param == uw::ValueKind::Object, arg);
            !err.empty())
            return err;
    }
    const bool is_component = o.type->category == uw::TypeCategory::Component;
    if (seq) {
        if (!is_component) return s.name + " cannot run sequences";
        auto* c = static_cast<uw::Component*>(static_cast<uw::Object*>(o.ptr));
        if (param != uw::ValueKind::None && !s.has_value)
            return "sequence \"" + s.name2 + "\" of " + o.type->name + " needs a " + seq->param_type +
                   " argument";
        std::optional<uw::Sequence> made;
        if (auto err = seq->make(c, arg, made); !err.empty()) return "sequence \"" + s.name2 + "\": " + err;
        c->start_sequence(std::move(*made), s.name2);
        return {};
    }
    if (is_component)
        return engine_->call_operation(*static_cast<uw::Object*>(o.ptr), s.name2, arg, nullptr, s.has_value);
    if (op->param != uw::ValueKind::None && !s.has_value)
        return "operation \"" + s.name2 + "\" of " + o.type->name + " needs a " + op->param_type +
               " argument";
    std::string err;
    // A singleton's operation has no component to blame; a failure in it is
    // the engine's own, like any other callback's.
    engine_->guarded(nullptr, o.type->name + "." + s.name2, [&] { err = op->call(o.ptr, arg, nullptr); });
    return err.empty() ? err : "operation \"" + s.name2 + "\" of " + o.type->name + ": " + err;
}

// Turns the player toward the target with a light push of the stick, as a
// thumb would, until the crosshair's ray passes over it; the stick is left
// as the script had it.
std::string Runner::aim(const Step& s) {
    uw::Engine& e = *engine_;
    uw::Scene* scene = e.active_scene();
    uw::Character* player = scene ? player_input::find_player(*scene) : nullptr;
    if (!player) return "no player character in the active scene to aim with";
    uw::GameObject* target = scene->find_path(s.name);
    if (!target) return "no object '" + s.name + "' in the active scene";
    const uw::Ref<uw::Character> who(player);
    const uw::Ref<uw::GameObject> what(target);
    auto& input = e.service<uw::Input>();
    const float was_x = input.axis(uw::Input::kHorizontal), was_y = input.axis(uw::Input::kVertical);
    const double end = e.real_time() + s.within - uw::kTimeEpsilon;
    std::string err;
    for (;;) {
        if (!who || !who->is_active_and_enabled()) {
            err = "the player is gone";
            break;
        }
        if (!what || !what->active_in_hierarchy()) {
            err = s.name + " is inactive";
            break;
        }
        const uw::Vec3 at = player_input::aim_point(*what);
        const float off = player_input::heading_error(*who, at);
        if (off <= kAimedWithin) break;
        if (e.real_time() >= end) {
            err = "still not aimed at " + s.name + " after " +
                  uw::format_float(static_cast<float>(s.within)) + " s: " + uw::format_float(off) +
                  " degrees off";
            break;
        }
        const uw::Vec2 push =
            player_input::stick_toward(*who, at - who->transform().position(), player_input::kTurningPush);
        input.set_axis(uw::Input::kHorizontal, push.x);
        input.set_axis(uw::Input::kVertical, push.y);
        e.step();
    }
    input.set_axis(uw::Input::kHorizontal, was_x);
    input.set_axis(uw::Input::kVertical, was_y);
    return err;
}

// ---------------------------------------------------------------- the player's skills

namespace {

// The object a step is about, on show in the active scene; none with why.
uw::GameObject* on_show(uw::Scene& scene, const std::string& path, std::string& why) {
    uw::GameObject* o = scene.find_path(path);
    if (!o)
        why = "there is no " + path;
    else if (!o->active_in_hierarchy())
        why = path + " is inactive";
    return o && o->active_in_hierarchy() ? o : nullptr;
}

// How near a walk comes to an object: a metre from what is solid of it
// (its side, for a car), or from its middle when nothing is.
float walk_radius(const uw::GameObject& o) {
    const uw::Vec3 middle = o.transform().position();
    float reach = 0;
    for (const uw::Collider* c : o.get_components_in_children<uw::Collider>()) {
        if (c->is_trigger || !c->is_active_and_enabled()) continue;
        const uw::geom::Aabb b = c->bounds();
        reach = std::max({reach, std::fabs(b.min.x - middle.x), std::fabs(b.max.x - middle.x),
                          std::fabs(b.min.z - middle.z), std::fabs(b.max.z - middle.z)});
    }
    return 1 + reach;
}

}  // namespace

std::string Runner::skill(const Step& s) {
    uw::Scene* scene = engine_->active_scene();
    if (!scene) return "no active scene";
    std::string why;
    // Where a walk or a drive goes: the object's place, or the point.
    uw::Vec3 point{s.value.vec[0], 0, s.value.vec[1]};
    uw::GameObject* goal = nullptr;
    if (!s.name.empty() && s.kind != StepKind::GetOut && s.kind != StepKind::Next) {
        goal = on_show(*scene, s.name, why);
        if (!goal) return why;
        point = goal->transform().position();
    }
    std::unique_ptr<autoplay::Skill> skill;
    switch (s.kind) {
        case StepKind::WalkTo: {
            auto walk = std::make_unique<autoplay::WalkTo>(point, goal ? walk_radius(*goal) : 1.0f);
            if (goal) walk->called(s.name);
            skill = std::move(walk);
            break;
        }
        case StepKind::Shoot:
            skill = std::make_unique<autoplay::Shoot>(*goal);
            break;
        case StepKind::Clear:
            skill = std::make_unique<autoplay::Clear>(*goal);
            break;
        case StepKind::DriveTo: {
            uw::GameObject* vehicle = autoplay::ridden_vehicle(*scene);
            if (!vehicle) return "the player is at no vehicle's wheel";
            std::unique_ptr<autoplay::DriveTo> drive;
            if (auto* car = vehicle->get_component<uw::CarController>())
                drive = std::make_unique<autoplay::DriveTo>(*car, point);
            else
                drive = std::make_unique<autoplay::DriveTo>(
                    *vehicle->get_component<uw::MotorbikeController>(), point);
            if (goal) drive->called(s.name);
            skill = std::move(drive);
            break;
        }
        case StepKind::GetIn:
            skill = std::make_unique<autoplay::GetIn>(*goal);
            break;
        case StepKind::GetOut:
            skill = std::make_unique<autoplay::GetOut>();
            break;
        case StepKind::Next:
            skill = std::make_unique<autoplay::ReadStory>();
            break;
        default:
            return "not a skill";
    }
    autoplay::Bot bot(*engine_);
    if (autoplay::run(bot, *skill, s.within) == autoplay::Progress::Done) return {};
    return skill->what() + ": " + skill->why();
}

std::string Runner::set(const Step& s) {
    uw::Place p;
    if (auto err = resolve_ref(s.name, p); !err.empty()) return err;
    const uw::TypeDesc* t = p.property ? p.property->type : p.type;
    if (!t) return s.name + " is an object and cannot be written";
    using K = uw::TypeDesc::Kind;
    uw::Value v;
    if (auto err = to_value(s.value, t->kind == K::Text || t->kind == K::OptText, t->kind == K::Ref, v);
        !err.empty())
        return err;
    if (auto err = p.set(v); !err.empty()) return s.name + ": " + err;
    return {};
}

std::string Runner::dump_place(const uw::Place& p, int depth) {
    using K = uw::TypeDesc::Kind;
    if (p.type && p.type->kind == K::Array) {
        const size_t n = p.type->size(p.address);
        std::string out = "[";
        for (size_t i = 0; i < n; ++i) {
            if (i) out += ", ";
            void* at = p.type->element_at(p.address, i);
            if (!at) {
                out += "?";
                continue;
            }
            uw::Place e;
            e.address = at;
            e.type = p.type->element;
            out += dump_place(e, depth + 1);
        }
        return out + "]";
    }
    if (p.type && p.type->kind == K::Record) {
        if (depth > 4) return "{...}";
        const uw::TypeInfo& rt = p.type->record();
        std::string out = "{";
        bool first = true;
        for (const uw::FieldInfo* f : rt.all_fields()) {
            uw::Place fp;
            if (!uw::resolve_path(p.address, rt, "." + f->name, fp).empty()) continue;
            out += (first ? "" : " ") + f->name + "=" + dump_place(fp, depth + 1);
            first = false;
        }
        return out + "}";
    }
    return show(p.get());
}

void Runner::dump_object(const uw::GameObject& o, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2 + 2, ' ');
    emit(pad + o.name() + (o.active_in_hierarchy() ? "" : " (inactive)") + "\n");
    for (const auto& c : o.components()) {
        std::string line = pad + "  " + c->type().name + ":";
        for (const uw::FieldInfo* f : c->type().all_fields()) {
            if (f->name == "gameObject") continue;
            uw::Place p;
            if (!uw::resolve_path(c.get(), c->type(), "." + f->name, p).empty()) continue;
            line += " " + f->name + "=" + dump_place(p, 0);
        }
        emit(line + "\n");
    }
    for (const uw::GameObject* ch : o.children()) dump_object(*ch, depth + 1);
}

// What a script can say of a path as one word.
std::string as_word(const std::string& path) {
    const bool plain = !path.empty() && path.find_first_of(" \t\"#") == std::string::npos && path[0] != '(';
    return plain ? path : quoted(path);
}

// The platform's state as the conditions that hold now, so any of them can
// be pasted after `expect`.
std::string Runner::platform_state() {
    uw::Engine& e = *engine_;
    const uw::Input& input = e.service<uw::Input>();
    const uw::Cameras* cams = e.find_service<uw::Cameras>();
    const uw::Camera* cam = cams ? cams->main() : nullptr;
    std::string out = "framerate " + std::to_string(e.target_frame_rate());
    out += e.service<uw::Sound>().paused() ? "; sound paused" : "; not sound paused";
    out += input.cursor_visible() ? "; cursor visible" : "; cursor hidden";
    out += input.cursor_locked() ? "; cursor locked" : "; cursor unlocked";
    out += "; maincamera " + (cam ? as_word(cam->game_object().path()) : std::string("none"));
    if (uw::Scene* scene = e.active_scene())
        scene->for_each_object([&](uw::GameObject* o) {
            bool playing = false;
            for (const auto& c : o->components())
                if (auto* a = dynamic_cast<const uw::AudioSource*>(c.get()))
                    playing = playing || a->is_playing();
            if (playing) out += "; sound playing " + as_word(o->path());
        });
    return out;
}

std::string Runner::dump(const std::string& path) {
    uw::Scene* scene = engine_->active_scene();
    if (!scene) return "no active scene to dump";
    uw::GameObject* go = path.empty() ? nullptr : scene->find_path(path);
    if (!path.empty() && !go) return "no object '" + path + "' in the active scene";
    emit("  platform: " + platform_state() + "\n");
    if (go) {
        dump_object(*go, 0);
        return {};
    }
    emit("  scene " + std::to_string(scene->build_index()) + " " + scene->name() + "\n");
    for (const uw::GameObject* r : scene->roots()) dump_object(*r, 0);
    return {};
}

// ---------------------------------------------------------------- conditions

Eval Runner::evaluate(const Condition& c) {
    const bool negated = c.negations % 2 != 0;
    Eval r = evaluate_base(c, !negated);
    if (!r.error.empty() || !negated) return r;
    if (r.holds) r.found = "it holds (" + r.found + ")";
    r.holds = !r.holds;
    return r;
}

Eval Runner::evaluate_base(const Condition& c, bool positive) {
    uw::Engine& e = *engine_;
    Eval r;
    switch (c.kind) {
        case CondKind::Scene:
            r.holds = e.active_scene_index() == c.value.integer;
            r.found = "scene " + std::to_string(e.active_scene_index());
            return r;
        case CondKind::Timescale:
            r.holds = std::fabs(e.time_scale() - c.value.number) <= kNumberTolerance;
            r.found = "timescale " + uw::format_float(e.time_scale());
            return r;
        case CondKind::StoreEquals:
        case CondKind::StoreMissing: {
            uw::SettingsStore::Entry entry;
            const bool present = e.service<uw::SettingsStore>().get_entry(c.subject, entry);
            if (!present) {
                r.holds = c.kind == CondKind::StoreMissing;
                r.found = "no entry " + c.subject;
                return r;
            }
            uw::Value v;
            if (auto* i = std::get_if<int32_t>(&entry))
                v = uw::Value(*i);
            else if (auto* f = std::get_if<float>(&entry))
                v = uw::Value(*f);
            else
                v = uw::Value(std::get<std::string>(entry));
            r.found = c.subject + " = " + show(v);
            r.holds = c.kind == CondKind::StoreEquals && matches(v, c.value);
            return r;
        }
        case CondKind::Field: {
            uw::Place p;
            if (auto err = resolve_ref(c.subject, p); !err.empty()) {
                r.error = err;
                return r;
            }
            if (p.type &&
                (p.type->kind == uw::TypeDesc::Kind::Array || p.type->kind == uw::TypeDesc::Kind::Record)) {
                r.error = c.subject + " is a " + p.type->name + "; name one of its fields or elements";
                return r;
            }
            const uw::Value v = p.get();
            r.holds = matches(v, c.value);
            r.found = show(display_value(v));
            return r;
        }
        case CondKind::Active:
        case CondKind::Inactive: {
            uw::Object* o = nullptr;
            if (auto err = resolve_object(c.subject, o); !err.empty()) {
                r.error = err;
                return r;
            }
            auto* go =
                static_cast<uw::GameObject*>(uw::detail::coerce_object(o, uw::GameObject::static_type()));
            if (!go) {
                r.error = c.subject + " is not a scene object";
                return r;
            }
            const bool active = go->active_in_hierarchy();
            r.holds = active == (c.kind == CondKind::Active);
            r.found = active ? "active" : "inactive";
            return r;
        }
        case CondKind::Text: {
            uw::Value v;
            if (looks_like_ref(c.subject)) {
                uw::Place p;
                if (auto err = resolve_ref(c.subject, p); !err.empty()) {
                    r.error = err;
                    return r;
                }
                v = p.get();
            } else {
                uw::Object* o = nullptr;
                if (auto err = resolve_object(c.subject, o); !err.empty()) {
                    r.error = err;
                    return r;
                }
                v = uw::Value(o);
            }
            if (v.kind() == uw::ValueKind::Object) {
                uw::Object* t = uw::detail::coerce_object(v.as_object(), uw::Text::static_type());
                if (!t) {
                    r.error = c.subject + (v.as_object() ? " has no Text" : " is none");
                    return r;
                }
                v = uw::Value(static_cast<uw::Text*>(t)->text);
            }
            if (v.kind() != uw::ValueKind::Text && !v.is_none()) {
                r.error = c.subject + " is not a text (" + show(v) + ")";
                return r;
            }
            r.holds = matches(v, c.value);
            r.found = show(v);
            return r;
        }
        case CondKind::Log: {
            for (const uw::LogLine& l : e.log().since(mark_.log)) {
                if (l.text != c.subject) continue;
                r.holds = true;
                if (positive && l.level == uw::LogLevel::Error) matched_errors_.insert(l.seq);
            }
            r.found = r.holds ? "the line" : "no such line";
            return r;
        }
        case CondKind::Analytics: {
            auto* a = analytics();
            if (!a) {
                r.error = "the analytics service is not the recording model";
                return r;
            }
            const size_t n = a->calls().count(c.subject, mark_.analytics);
            r.holds = c.count < 0 ? n > 0 : static_cast<long long>(n) == c.count;
            r.found = std::to_string(n) + " event" + (n == 1 ? "" : "s") + " " + c.subject;
            return r;
        }
        case CondKind::Link: {
            const auto& recs = e.service<uw::Application>().calls().records();
            std::string seen;
            for (size_t i = mark_.app; i < recs.size(); ++i) {
                if (recs[i].what != "link") continue;
                if (recs[i].detail == c.subject) r.holds = true;
                seen += (seen.empty() ? "" : ", ") + recs[i].detail;
            }
            r.found = seen.empty() ? "no link opened" : "links opened: " + seen;
            return r;
        }
        case CondKind::Ad: {
            auto* a = ads();
            if (!a) {
                r.error = "the ad service is not the recording model";
                return r;
            }
            const auto& recs = a->calls().records();
            std::string seen;
            size_t n = 0;
            for (size_t i = mark_.ads; i < recs.size(); ++i) {
                if (recs[i].what == c.subject) ++n;
                seen += (seen.empty() ? "" : ", ") + recs[i].what;
            }
            r.holds = c.count < 0 ? n > 0 : static_cast<long long>(n) == c.count;
            r.found = seen.empty() ? "no ad calls" : "ad calls: " + seen;
            if (c.count >= 0) r.found = std::to_string(n) + " call" + (n == 1 ? "" : "s") + "; " + r.found;
            return r;
        }
        case CondKind::Quit: {
            const bool asked = e.service<uw::Application>().calls().has("quit", mark_.app);
            r.holds = asked;
            r.found = asked ? "a quit request" : "no quit request";
            return r;
        }
        case CondKind::FrameRate:
            r.holds = e.target_frame_rate() == c.value.integer;
            r.found = "framerate " + std::to_string(e.target_frame_rate());
            return r;
        case CondKind::SoundPaused:
            r.holds = e.service<uw::Sound>().paused();
            r.found = r.holds ? "sound paused" : "sound not paused";
            return r;
        case CondKind::SoundPlaying:
            return sound_playing(c);
        case CondKind::Cursor: {
            const uw::Input& input = e.service<uw::Input>();
            switch (c.cursor) {
                case CursorState::Visible:
                case CursorState::Hidden:
                    r.holds = input.cursor_visible() == (c.cursor == CursorState::Visible);
                    break;
                case CursorState::Locked:
                case CursorState::Unlocked:
                    r.holds = input.cursor_locked() == (c.cursor == CursorState::Locked);
                    break;
            }
            r.found = std::string("cursor ") + (input.cursor_visible() ? "visible" : "hidden") + " and " +
                      (input.cursor_locked() ? "locked" : "unlocked");
            return r;
        }
        case CondKind::MainCamera:
            return main_camera(c);
        case CondKind::Near:
            return near(c);
    }
    return r;
}

Eval Runner::sound_playing(const Condition& c) {
    Eval r;
    uw::Object* o = nullptr;
    if (auto err = resolve_object(c.subject, o); !err.empty()) {
        r.error = err;
        return r;
    }
    // A source named by reference alone, or every source on its object.
    std::vector<const uw::AudioSource*> sources;
    if (auto* a = dynamic_cast<const uw::AudioSource*>(o))
        sources.push_back(a);
    else if (auto* go = dynamic_cast<const uw::GameObject*>(
                 uw::detail::coerce_object(o, uw::GameObject::static_type())))
        for (const auto& comp : go->components())
            if (auto* a = dynamic_cast<const uw::AudioSource*>(comp.get())) sources.push_back(a);
    if (sources.empty()) {
        r.error = c.subject + " has no AudioSource";
        return r;
    }
    for (const uw::AudioSource* a : sources) r.holds = r.holds || a->is_playing();
    r.found = r.holds ? "playing" : "not playing";
    if (r.holds && engine_->service<uw::Sound>().paused()) r.found += " under paused sound";
    return r;
}

Eval Runner::near(const Condition& c) {
    Eval r;
    uw::Object* o = nullptr;
    if (auto err = resolve_object(c.subject, o); !err.empty()) {
        r.error = err;
        return r;
    }
    const auto* go =
        static_cast<const uw::GameObject*>(uw::detail::coerce_object(o, uw::GameObject::static_type()));
    if (!go) {
        r.error = c.subject + " is not a scene object";
        return r;
    }
    // (x, z) measures on the ground, (x, y, z) in space.
    const uw::Vec3 at = go->transform().position();
    const bool ground = c.value.dims == 2;
    const uw::Vec3 want = ground ? uw::Vec3{c.value.vec[0], at.y, c.value.vec[1]}
                                 : uw::Vec3{c.value.vec[0], c.value.vec[1], c.value.vec[2]};
    const double apart = (at - want).length();
    r.holds = apart <= c.distance + kNumberTolerance;
    r.found = show(uw::Value(at)) + ", " + uw::format_float(static_cast<float>(apart)) + " m away";
    return r;
}

Eval Runner::main_camera(const Condition& c) {
    Eval r;
    const uw::Cameras* cams = engine_->find_service<uw::Cameras>();
    const uw::Camera* cam = cams ? cams->main() : nullptr;
    r.found = cam ? "main camera " + cam->game_object().path() : "no main camera";
    if (c.value.kind == Literal::Kind::None) {
        r.holds = !cam;
        return r;
    }
    uw::Object* o = nullptr;
    if (auto err = resolve_object(c.subject, o); !err.empty()) {
        r.error = err;
        return r;
    }
    // An object, or a component of it (the camera itself).
    const uw::Object* want = uw::detail::coerce_object(o, uw::GameObject::static_type());
    r.holds = cam && want == &cam->game_object();
    return r;
}

}  // namespace

RunResult run_script(const Script& script, const RunOptions& options) {
    return Runner(script, options).run();
}

}  // namespace scenario
