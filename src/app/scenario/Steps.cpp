// The steps a script takes: clicks, calls, aiming, the player's skills,
// sets and dumps.
#include "app/scenario/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/autoplay/PlayerInput.h"
#include "app/autoplay/Skills.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Sound.h"
#include "platform/input/Input.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/view/Camera.h"

namespace scenario {

std::string ScriptRunner::click(const std::string& path) {
    uw::Scene* scene = engine_->active_scene();
    uw::GameObject* go = scene ? scene->find_path(path) : nullptr;
    if (!go) return "no object '" + path + "' in the active scene";
    auto* b = go->get_component<uw::Button>();
    if (!b) return "'" + path + "' has no Button";
    if (auto why = b->click(); !why.empty()) return "cannot click '" + path + "': " + why;
    return {};
}

std::string ScriptRunner::call_target(const std::vector<Word>& w, Owner& o, size_t& type_at) {
    // Three words are a path, a type and an operation when the type names
    // a component on (or under) the object at the path; else a type, an
    // operation and its argument.
    uw::Component* on = nullptr;
    const bool at_path = w.size() == 4 || (w.size() == 3 && component_on(w[0].text, w[1].text, on).empty());
    type_at = at_path ? 1 : 0;
    const std::string& type_name = w[type_at].text;
    if (!at_path) {
        if (auto err = find_owner(type_name, "", o); !err.empty()) return err;
        return o.ptr ? "" : "no " + type_name + " in the active scene";
    }
    if (auto err = component_on(w[0].text, type_name, on); !err.empty()) return err;
    o.ptr = static_cast<uw::Object*>(on);
    o.type = &on->type();
    return {};
}

std::string ScriptRunner::call(const Step& s) {
    const std::vector<Word>& w = s.words;
    Owner o;
    size_t t = 0;
    if (auto err = call_target(w, o, t); !err.empty()) return err;
    const std::string& type_name = w[t].text;
    const std::string& name = w[t + 1].text;
    const Word* arg_word = t + 2 < w.size() ? &w[t + 2] : nullptr;
    const bool has_arg = arg_word != nullptr;
    const uw::OperationInfo* op = o.type->find_operation(name);
    const uw::SequenceInfo* seq = op ? nullptr : o.type->find_sequence(name);
    if (!op && !seq) return "no operation \"" + name + "\" on " + o.type->name;
    const uw::ValueKind param = op ? op->param : seq->param;
    if (param == uw::ValueKind::None && has_arg)
        return "operation \"" + name + "\" of " + o.type->name + " takes no argument";
    uw::Value arg;
    if (has_arg) {
        if (auto err = to_value(parse_literal(*arg_word), param == uw::ValueKind::Text,
                                param == uw::ValueKind::Object, arg);
            !err.empty())
            return err;
    }
    const bool is_component = o.type->category == uw::TypeCategory::Component;
    if (seq) {
        if (!is_component) return type_name + " cannot run sequences";
        auto* c = static_cast<uw::Component*>(static_cast<uw::Object*>(o.ptr));
        if (param != uw::ValueKind::None && !has_arg)
            return "sequence \"" + name + "\" of " + o.type->name + " needs a " + seq->param_type +
                   " argument";
        std::optional<uw::Sequence> made;
        if (auto err = seq->make(c, arg, made); !err.empty()) return "sequence \"" + name + "\": " + err;
        c->start_sequence(std::move(*made), name);
        return {};
    }
    if (is_component)
        return engine_->call_operation(*static_cast<uw::Object*>(o.ptr), name, arg, nullptr, has_arg);
    if (op->param != uw::ValueKind::None && !has_arg)
        return "operation \"" + name + "\" of " + o.type->name + " needs a " + op->param_type + " argument";
    std::string err;
    // A singleton's operation has no component to blame; a failure in it is
    // the engine's own, like any other callback's.
    engine_->guarded(nullptr, o.type->name + "." + name, [&] { err = op->call(o.ptr, arg, nullptr); });
    return err.empty() ? err : "operation \"" + name + "\" of " + o.type->name + ": " + err;
}

// Turns the player toward the target with a light push of the stick, as a
// thumb would, until the crosshair's ray passes over it; the stick is left
// as the script had it.
std::string ScriptRunner::aim(const Step& s) {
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
            player_input::stick_toward(*who, player_input::aim_facing(*who, who->transform().position(), at),
                                       player_input::kTurningPush);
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

// The box round what is solid of an object (a building, a car), if it has
// anything solid.
std::optional<uw::geom::Aabb> solid_of(const uw::GameObject& o) {
    std::optional<uw::geom::Aabb> box;
    for (const uw::Collider* c : o.get_components_in_children<uw::Collider>()) {
        if (c->is_trigger || !c->is_active_and_enabled()) continue;
        box = box ? box->merged(c->bounds()) : c->bounds();
    }
    return box;
}

// Whether anything under `root` has a health and is not the player: a
// gunman, alive or shot down, out already or still waiting to.
bool holds_gunmen(uw::Scene& scene, const uw::GameObject& root) {
    const uw::Character* player = player_input::find_player(scene);
    for (const uw::CharacterHealth* h : root.get_components_in_children<uw::CharacterHealth>(true))
        if (!player || &h->game_object() != &player->game_object()) return true;
    return false;
}

}  // namespace

std::string ScriptRunner::skill(const Step& s) {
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
            // A metre from the point, or from what is solid of the object
            // (beside a car, not into it; by a building, not at its middle).
            const std::optional<uw::geom::Aabb> solid = goal ? solid_of(*goal) : std::nullopt;
            auto walk = solid ? std::make_unique<autoplay::WalkTo>(*solid, 1.0f)
                              : std::make_unique<autoplay::WalkTo>(point, 1.0f);
            if (goal) walk->called(s.name);
            skill = std::move(walk);
            break;
        }
        case StepKind::Shoot:
            skill = std::make_unique<autoplay::Shoot>(*goal);
            break;
        case StepKind::Clear:
            // Shot down or standing, gunmen are what it clears: nothing to
            // clear is a mistake in the script, not a cleared place.
            if (!holds_gunmen(*scene, *goal))
                return "clear " + goal->name() + ": " + s.name + " holds no gunman";
            skill = std::make_unique<autoplay::Clear>(*goal);
            break;
        case StepKind::DriveTo: {
            uw::GameObject* vehicle = autoplay::ridden_vehicle(*scene);
            if (!vehicle) return "the player is at no vehicle's wheel";
            if (goal == vehicle) return "drive to " + s.name + ": the player is at its wheel";
            std::unique_ptr<autoplay::DriveTo> drive;
            if (auto* car = vehicle->get_component<uw::CarController>())
                drive = std::make_unique<autoplay::DriveTo>(*car, point);
            else
                drive = std::make_unique<autoplay::DriveTo>(
                    *vehicle->get_component<uw::MotorbikeController>(), point);
            if (goal) drive->called(s.name);
            if (s.by_keys) drive->by(autoplay::DriveTo::Hands::Keys);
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

std::string ScriptRunner::set(const Step& s) {
    uw::Place p;
    if (auto err = resolve_ref(s.name, p); !err.empty()) return err;
    const uw::TypeDesc* t = p.property ? p.property->type : p.type;
    if (!t) return s.name + " is an object and cannot be written";
    using K = uw::TypeDesc::Kind;
    if (s.value.kind == Literal::Kind::EmptyList) {
        if (t->kind != K::Array || !p.address || !t->clear) return s.name + " is not a list";
        t->clear(p.address);
        return {};
    }
    uw::Value v;
    if (auto err = to_value(s.value, t->kind == K::Text || t->kind == K::OptText, t->kind == K::Ref, v);
        !err.empty())
        return err;
    if (auto err = p.set(v); !err.empty()) return s.name + ": " + err;
    return {};
}

std::string ScriptRunner::dump_place(const uw::Place& p, int depth) {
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

void ScriptRunner::dump_object(const uw::GameObject& o, int depth) {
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
std::string ScriptRunner::platform_state() {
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

std::string ScriptRunner::dump(const std::string& path) {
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

std::string ScriptRunner::snapshot(const Step& s) {
    if (!pictures_) pictures_ = std::make_unique<record::Pictures>();
    std::string error;
    if (!pictures_->write(*engine_, s.name, static_cast<int>(s.number), static_cast<int>(s.number2), error))
        return "no snapshot: " + error;
    return {};
}

}  // namespace scenario
