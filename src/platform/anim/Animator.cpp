#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace uw {

namespace {
double now() {
    Engine* e = Engine::current_or_null();
    return e ? e->time() : 0.0;
}
}  // namespace

Animator& Animator::add_state(std::string name) {
    states.push_back(std::move(name));
    return *this;
}

Animator& Animator::add_parameter(std::string name, bool value) {
    parameters.push_back({std::move(name), value});
    return *this;
}

Animator& Animator::add_transition(std::string from, std::string to,
                                   std::vector<AnimatorCondition> conditions) {
    transitions.push_back({std::move(from), std::move(to), std::move(conditions)});
    return *this;
}

Animator& Animator::add_motion(std::string state, Vec3 velocity, float turn) {
    motions.push_back({std::move(state), velocity, turn});
    return *this;
}

// Only enters the starting state; transitions out of it wait for on_enable().
void Animator::on_create() {
    std::string first = default_state;
    if (first.empty() && !states.empty()) first = states.front();
    if (first.empty()) return;
    if (!has_state(first)) {
        complain("no state \"" + first + "\" to start in");
        return;
    }
    enter(first);
}

void Animator::on_enable() {
    // Moves the start forward by the length of the pause. Entered at 10, disabled at 12 and
    // enabled at 20, the start becomes 18, so at 21 the time in state is 3.
    if (!running_) entered_ += now() - paused_at_;
    running_ = true;
    follow_transitions();
}

void Animator::on_disable() {
    running_ = false;
    paused_at_ = now();
}

void Animator::on_frame() {
    follow_transitions();
    move();
}

void Animator::move() {
    for (const AnimatorMotion& m : motions) {
        if (m.state != current_) continue;
        const float dt = engine().delta_time();
        Transform& t = transform();
        t.set_position(t.position() + t.rotation() * (m.velocity * dt));
        if (m.turn != 0) t.set_rotation(Quat::angle_axis(m.turn * dt, Vec3::up()) * t.rotation());
        return;
    }
}

bool Animator::play(const std::string& state) {
    if (!has_state(state)) {
        complain("no state \"" + state + "\" to play");
        return false;
    }
    // Playing the current state enters it again: its time restarts and the change count rises.
    enter(state);
    if (running_) follow_transitions();
    return true;
}

// Transitions are followed before this returns, so when two parameters are set in turn, the first
// call acts on the old value of the second. True means the parameter exists, not that the state
// changed.
bool Animator::set_bool(const std::string& parameter, bool value) {
    for (AnimatorParameter& p : parameters)
        if (p.name == parameter) {
            p.value = value;
            if (running_) follow_transitions();
            return true;
        }
    complain("no parameter \"" + parameter + "\"");
    return false;
}

// An unknown parameter reads as false, with no error line.
bool Animator::get_bool(const std::string& parameter) const {
    const AnimatorParameter* p = find_parameter(parameter);
    return p && p->value;
}

double Animator::time_in_state() const { return (running_ ? now() : paused_at_) - entered_; }

void Animator::enter(const std::string& state) {
    current_ = state;
    const double t = now();
    entered_ = t;
    // Keeps the pause arithmetic right for a state entered while disabled: its time reads 0 until
    // the animator is enabled, and the earlier part of the pause is not counted.
    paused_at_ = t;
    ++changes_;
}

void Animator::follow_transitions() {
    // Each pass takes at most one transition; a chain longer than there are
    // states is a loop in the scene's graph, cut here instead of spinning.
    const size_t limit = states.size() + 1;
    for (size_t taken = 0; taken < limit; ++taken) {
        const AnimatorTransition* next = nullptr;
        for (const AnimatorTransition& t : transitions) {
            // Transitions into the current state are skipped even when `from` names it, so a
            // transition never restarts a state.
            if (t.to == current_ || (!t.from.empty() && t.from != current_)) continue;
            // The first match wins, so the order of the list is the priority among transitions
            // that hold together.
            if (holds(t)) {
                next = &t;
                break;
            }
        }
        if (!next) return;
        if (!has_state(next->to)) {
            complain("no state \"" + next->to + "\" for a transition to enter");
            return;
        }
        enter(next->to);
    }
    // The cut applies at every call, but the error line is written once per animator, not every
    // frame.
    if (!looped_) {
        looped_ = true;
        complain("transitions go round in a loop, stopped in state \"" + current_ + "\"");
    }
}

// With no conditions the transition holds at once. A condition on an unknown parameter fails, even
// one that wants false.
bool Animator::holds(const AnimatorTransition& t) const {
    return std::all_of(t.conditions.begin(), t.conditions.end(), [this](const AnimatorCondition& c) {
        const AnimatorParameter* p = find_parameter(c.parameter);
        return p && p->value == c.value;
    });
}

bool Animator::has_state(std::string_view state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

const AnimatorParameter* Animator::find_parameter(std::string_view name) const {
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::complain(const std::string& what) const {
    if (Engine* e = Engine::current_or_null()) e->log().error(Engine::describe(this) + ": " + what);
}

UW_DESCRIBE(AnimatorParameter, NoBase) {
    d.field("name", &AnimatorParameter::name).field("value", &AnimatorParameter::value);
}

UW_DESCRIBE(AnimatorCondition, NoBase) {
    d.field("parameter", &AnimatorCondition::parameter).field("value", &AnimatorCondition::value);
}

UW_DESCRIBE(AnimatorTransition, NoBase) {
    d.field("from", &AnimatorTransition::from)
        .field("to", &AnimatorTransition::to)
        .field("conditions", &AnimatorTransition::conditions);
}

UW_DESCRIBE(AnimatorMotion, NoBase) {
    d.field("state", &AnimatorMotion::state)
        .field("velocity", &AnimatorMotion::velocity)
        .field("turn", &AnimatorMotion::turn);
}

UW_DESCRIBE(Animator, Component) {
    d.field("states", &Animator::states)
        .field("defaultState", &Animator::default_state)
        .field("parameters", &Animator::parameters)
        .field("transitions", &Animator::transitions)
        .field("motions", &Animator::motions)
        .property<std::string>("state", [](Animator& a) { return a.current_state(); })
        .op("Play", &Animator::play);
}

}  // namespace uw
