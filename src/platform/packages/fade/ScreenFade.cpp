/*
 * Fades and sequences asked for by the public calls are queued by push, and one coroutine,
 * run_queue, takes them off the front in turn. kick starts it only when none is running, so a
 * single runner sets up each fade. The opacity is not stepped but worked out from the fade's
 * start, length and the clock whenever it is asked for, and show hands it to the cover.
 */
#include "platform/packages/fade/ScreenFade.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/ControlGroup.h"

namespace uw {

namespace {
// NaN, infinite, zero and negative times all become 0, which makes the fade a jump.
double checked_seconds(float s) { return std::isfinite(s) && s > 0 ? static_cast<double>(s) : 0.0; }
}  // namespace

ScreenFade* ScreenFade::instance() {
    Engine* e = Engine::current_or_null();
    Scene* scene = e ? e->active_scene() : nullptr;
    if (!scene || !scene->running()) return nullptr;
    if (auto* f = scene->find_first<ScreenFade>()) return f;
    return &scene->create_object("ScreenFade").add_component<ScreenFade>();
}

double ScreenFade::now() const { return engine().time(); }

void ScreenFade::fade_in(float seconds) {
    Queued q;
    q.kind = Step::Cover;
    q.seconds = checked_seconds(seconds);
    push(std::move(q));
}

void ScreenFade::fade_out(float seconds) {
    Queued q;
    q.kind = Step::Uncover;
    q.seconds = checked_seconds(seconds);
    push(std::move(q));
}

void ScreenFade::run(Component& owner, std::string sequence) {
    Queued q;
    q.kind = Step::Run;
    q.owner = Ref<Component>(owner);
    q.name = std::move(sequence);
    push(std::move(q));
}

void ScreenFade::run(Component& owner, Sequence sequence) {
    Queued q;
    q.kind = Step::Run;
    q.owner = Ref<Component>(owner);
    q.made.emplace(std::move(sequence));
    push(std::move(q));
}

void ScreenFade::push(Queued q) {
    steps_.push_back(std::move(q));
    kick();
}

void ScreenFade::kick() {
    // A running queue reaches the new step by itself; on an inactive object the step waits until
    // on_enable calls this again.
    if (runner_.running() || steps_.empty() || !game_object().active_in_hierarchy()) return;
    runner_ = start_sequence(run_queue());
}

Sequence ScreenFade::run_queue() {
    // When the step before was a fade, the next one starts at the moment
    // that fade was due to end rather than at the frame that noticed it.
    double begin = now();
    while (!steps_.empty()) {
        Queued step = std::move(steps_.front());
        steps_.pop_front();
        current_ = step.kind;
        if (step.kind == Step::Run) {
            // If the owner is gone, the handle stays empty and the step is passed over without a
            // wait.
            SequenceHandle h;
            if (Component* owner = step.owner.get())
                h = step.made ? owner->start_sequence(std::move(*step.made))
                              : owner->start_sequence(step.name);
            if (h.running()) co_await h;
            // A sequence has no due end to count from, so a following fade starts when its end is
            // noticed.
            begin = now();
            continue;
        }
        // No fade is under way here, so this is the resting opacity. Covering an already covered
        // screen holds 1 for the whole time.
        from_ = opacity();
        to_ = step.kind == Step::Cover ? 1.0f : 0.0f;
        begin_ = begin;
        length_ = step.seconds;
        fading_ = true;
        show();
        const double end = begin + step.seconds;
        // A one-second fade begun at 10.0 is due at 11.0. If that is noticed at 11.02, a second
        // one still counts from 11.0 and waits only 0.98.
        if (end > now()) co_await wait_seconds(end - now());
        fading_ = false;
        resting_ = to_;
        show();
        begin = end;
    }
    current_ = Step::None;
}

float ScreenFade::opacity() const {
    if (!fading_) return resting_;
    // A zero length counts as complete, which avoids dividing by zero, and the clamp holds the end
    // value in a frame past the due time.
    const double t = length_ > 0 ? std::clamp((now() - begin_) / length_, 0.0, 1.0) : 1.0;
    return static_cast<float>(from_ + (to_ - from_) * t);
}

void ScreenFade::show() const {
    if (ControlGroup* g = cover.get()) g->set_alpha(opacity());
}

void ScreenFade::on_enable() { kick(); }

void ScreenFade::on_disable() {
    // Deactivating the object ends the step under way; the cover stays
    // where it got to and the rest of the queue waits for the next
    // activation.
    if (game_object().active_in_hierarchy()) return;
    // Must be read before fading_ is cleared, because opacity returns resting_ from then on.
    resting_ = opacity();
    fading_ = false;
}

void ScreenFade::on_frame() { show(); }

UW_DESCRIBE(ScreenFade, Component) {
    d.field("cover", &ScreenFade::cover)
        .property<float>("opacity", [](ScreenFade& f) { return f.opacity(); })
        .property<bool>("busy", [](ScreenFade& f) { return f.busy(); })
        .property<int32_t>("step", [](ScreenFade& f) { return static_cast<int32_t>(f.current_step()); })
        .op("FadeIn", &ScreenFade::fade_in)
        .op("FadeOut", &ScreenFade::fade_out);
}

}  // namespace uw
