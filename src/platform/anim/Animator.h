#pragma once
// The state-machine animation of a figure: named states, boolean
// parameters and transitions between states on parameter conditions, all
// scene data. A transition is taken as soon as its conditions hold: when a
// parameter changes, when a state is entered (so transitions chain), and at
// every frame step (for parameters written by name). A transition with an
// empty `from` leaves any state but its own target.
//
// A disabled animator keeps its state and takes parameter writes, but
// takes no transition until it is enabled again.
//
// A state may move its object while it plays (root motion: a figure's run
// carries it along, a camera's pan turns it): so many metres a second
// along the object's own axes, so many degrees a second about the world's
// up, in game time, each frame step of a running animator.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

struct AnimatorParameter {
    UW_RECORD(AnimatorParameter)
    std::string name;
    bool value = false;
};

struct AnimatorCondition {
    UW_RECORD(AnimatorCondition)
    std::string parameter;
    bool value = true;  // the value the parameter must have
};

struct AnimatorTransition {
    UW_RECORD(AnimatorTransition)
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
};

struct AnimatorMotion {
    UW_RECORD(AnimatorMotion)
    std::string state;
    Vec3 velocity{};  // metres a second, along the object's own right, up and forward
    float turn = 0;   // degrees a second about the world's up
};

class Animator : public Component {
    UW_COMPONENT(Animator)
public:
    std::vector<std::string> states;
    std::string default_state;  // empty: the first state
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorMotion> motions;

    Animator& add_state(std::string name);
    Animator& add_parameter(std::string name, bool value = false);
    Animator& add_transition(std::string from, std::string to, std::vector<AnimatorCondition> conditions);
    Animator& add_motion(std::string state, Vec3 velocity, float turn = 0);

    // Enters the state at once (then follows any transition that holds).
    // False (and an error line) for a state the animator does not have.
    bool play(const std::string& state);
    // False (and an error line) for a parameter the animator does not have.
    bool set_bool(const std::string& parameter, bool value);
    bool get_bool(const std::string& parameter) const;

    const std::string& current_state() const { return current_; }
    bool is_in_state(std::string_view state) const { return current_ == state; }
    // Game seconds since the current state was entered, counted while the
    // animator runs.
    double time_in_state() const;
    // How many states have been entered since creation.
    int32_t state_changes() const { return changes_; }

    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

private:
    void enter(const std::string& state);
    void follow_transitions();
    void move();
    bool holds(const AnimatorTransition& t) const;
    bool has_state(std::string_view state) const;
    const AnimatorParameter* find_parameter(std::string_view name) const;
    void complain(const std::string& what) const;

    std::string current_;
    double entered_ = 0;  // game time, less the time spent disabled
    double paused_at_ = 0;
    bool running_ = false;
    int32_t changes_ = 0;
    bool looped_ = false;  // told once
};

}  // namespace uw
