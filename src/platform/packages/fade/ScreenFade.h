#pragma once
// The screen fade: a queue of steps run one after another, each beginning
// when the one before it has ended. Fading in covers the screen (opacity
// 0 to 1) over a time; running a timed sequence of some component lasts
// until that sequence has ended, however it ends (finished, stopped, or
// ended with its owner), and the queue then goes on; fading out uncovers
// the screen over a time. A step queued while others run waits its turn.
//
// Fades run in game time and move the opacity in a straight line from
// where it stands to covered or uncovered; the opacity is exact at any
// moment of a frame. Two fades in a row meet without a gap: the second
// begins at the moment the first was due to end, whichever frame notices
// it. A control group given as the cover takes the opacity every frame.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class ControlGroup;

class ScreenFade : public Component {
    UW_COMPONENT(ScreenFade)
public:
    enum class Step : int32_t { None = 0, Cover = 1, Run = 2, Uncover = 3 };

    Ref<ControlGroup> cover;  // optional: what shows the fade

    // The fade of the running scene: its first one, or else a new one on
    // an object "ScreenFade" at the root. None without a running scene.
    static ScreenFade* instance();

    void fade_in(float seconds);
    void fade_out(float seconds);
    // Starts the owner's named sequence when its turn comes.
    void run(Component& owner, std::string sequence);
    // The same with a sequence made by the caller (`run(*this, In())`); it
    // does not begin before its turn.
    void run(Component& owner, Sequence sequence);

    float opacity() const;
    // A step under way or waiting.
    bool busy() const { return runner_.running() || !steps_.empty(); }
    Step current_step() const { return runner_.running() ? current_ : Step::None; }
    size_t waiting_steps() const { return steps_.size(); }

    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

private:
    struct Queued {
        Step kind = Step::Cover;
        double seconds = 0;
        Ref<Component> owner;
        std::string name;              // a sequence started by name...
        std::optional<Sequence> made;  // ...or one made by the caller
    };
    void push(Queued q);
    void kick();
    double now() const;
    Sequence run_queue();
    void show() const;

    std::deque<Queued> steps_;
    SequenceHandle runner_;
    Step current_ = Step::None;
    // The fade under way: opacity `from` at `begin`, `to` after `length`.
    bool fading_ = false;
    float from_ = 0, to_ = 0, resting_ = 0;
    double begin_ = 0, length_ = 0;
};

}  // namespace uw
