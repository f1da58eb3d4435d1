// The conditions a script expects and waits for.
#include "app/scenario/ScriptRunner.h"

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Sound.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"

namespace scenario {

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
        case K::EmptyList:
            return false;  // a list is counted, never compared
    }
    return false;
}

Eval ScriptRunner::evaluate(const Condition& c) {
    const bool negated = c.negations % 2 != 0;
    Eval r = evaluate_base(c, !negated);
    if (!r.error.empty() || !negated) return r;
    if (r.holds) r.found = "it holds (" + r.found + ")";
    r.holds = !r.holds;
    return r;
}

Eval ScriptRunner::evaluate_base(const Condition& c, bool positive) {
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
        case CondKind::Log:
            return log_lines(c, positive);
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
        case CondKind::Count:
            return count(c);
        case CondKind::Gone:
            return gone(c);
        case CondKind::StoreFlushed: {
            const int n = game_flushes() - mark_.flushes;
            r.holds = c.count < 0 ? n > 0 : n == c.count;
            r.found = std::to_string(n) + (n == 1 ? " flush" : " flushes");
            return r;
        }
    }
    return r;
}

Eval ScriptRunner::log_lines(const Condition& c, bool positive) {
    Eval r;
    long long n = 0;
    std::vector<uint64_t> errors;
    for (const uw::LogLine& l : engine_->log().since(mark_.log)) {
        if (l.text != c.subject) continue;
        ++n;
        if (l.level == uw::LogLevel::Error) errors.push_back(l.seq);
    }
    r.holds = c.count < 0 ? n > 0 : n == c.count;
    // Only a line expected to be there accounts for the error it is.
    if (positive && r.holds) matched_errors_.insert(errors.begin(), errors.end());
    if (c.count < 0)
        r.found = n > 0 ? "the line" : "no such line";
    else
        r.found = std::to_string(n) + (n == 1 ? " such line" : " such lines");
    return r;
}

Eval ScriptRunner::count(const Condition& c) {
    Eval r;
    uw::Place p;
    if (auto err = resolve_ref(c.subject, p); !err.empty()) {
        r.error = err;
        return r;
    }
    if (!p.type || p.type->kind != uw::TypeDesc::Kind::Array || !p.address) {
        r.error = c.subject + " is not a list";
        return r;
    }
    const size_t n = p.type->size(p.address);
    r.holds = static_cast<long long>(n) == c.value.integer;
    r.found = std::to_string(n) + (n == 1 ? " element" : " elements");
    return r;
}

Eval ScriptRunner::gone(const Condition& c) {
    Eval r;
    auto it = watched_.find(c.subject);
    if (it == watched_.end()) {
        r.error = "not watched: " + c.subject;  // every gone's path is watched from the start
        return r;
    }
    uw::Scene* scene = engine_->active_scene();
    uw::GameObject* now = scene ? scene->find_path(c.subject) : nullptr;
    if (now) {
        if (!it->second) it->second = uw::Ref<uw::GameObject>(now);
        r.found = std::string("it is there, ") + (now->active_in_hierarchy() ? "active" : "inactive");
        return r;
    }
    if (const uw::GameObject* seen = it->second.get()) {
        r.found = "it is there, at " + seen->path();
        return r;
    }
    if (it->second.raw_generation() == 0) {
        r.error = "no object '" + c.subject + "' has been in this scene";
        return r;
    }
    r.holds = true;
    r.found = "destroyed";
    return r;
}

Eval ScriptRunner::sound_playing(const Condition& c) {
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

Eval ScriptRunner::near(const Condition& c) {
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

Eval ScriptRunner::main_camera(const Condition& c) {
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

}  // namespace scenario
