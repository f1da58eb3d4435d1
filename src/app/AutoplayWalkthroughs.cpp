#include "app/AutoplayWalkthroughs.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/AutoplaySkills.h"
#include "app/PlayerInput.h"
#include "platform/core/Engine.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"

namespace autoplay {

namespace {

WalkStep reach_marker(int mission) {
    WalkStep s;
    s.kind = WalkStep::Kind::Reach;
    s.target = "Levels/Level" + std::to_string(mission) + "/Marker";
    s.radius = 2;
    s.say = "reach the marker";
    return s;
}

// Until the missions' own gunmen, vehicles and stories are in the scene,
// each mission's walkthrough is its walk to the marker on its district's
// far corner: the bot gets there, and the mission is not won by it.
std::vector<Walkthrough> make_walkthroughs() {
    std::vector<Walkthrough> all;
    for (int n = 1; n <= 10; ++n) all.push_back({n, {reach_marker(n)}});
    return all;
}

// Height is left out: a point 3 m off along x, 4 m along z and 10 m higher is 5 m away.
float flat_distance(uw::Vec3 a, uw::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Where the step is about: its object's middle, or its point.
bool where_of(Bot& bot, const WalkStep& step, uw::Vec3& out, std::string& why) {
    // A step with a path never falls back on its point: if the object is missing or inactive the
    // step fails. The position is read once, at the start, so a target that moves afterwards is
    // not followed.
    if (step.target.empty()) {
        out = step.point;
        return true;
    }
    uw::GameObject* o = bot.find(step.target);
    if (!o || !o->active_in_hierarchy()) {
        why = "there is no " + step.target + " to see";
        return false;
    }
    out = o->transform().position();
    return true;
}

// Takes the skill by reference because its why() must be read after run() has ended, and callers
// write both in one call. Any progress other than Done counts as a failure.
StepResult of(Progress p, const Skill& skill) {
    StepResult r;
    r.done = p == Progress::Done;
    if (!r.done) r.why = skill.what() + ": " + skill.why();
    return r;
}

// The gunmen still standing under `root`: everything with a health that
// is not the player's, nearest to the player first.
std::vector<uw::GameObject*> standing(Bot& bot, uw::GameObject& root) {
    std::vector<uw::GameObject*> out;
    uw::Character* player = bot.player();
    for (uw::CharacterHealth* h : root.get_components_in_children<uw::CharacterHealth>()) {
        if (h->is_dead() || (player && &h->game_object() == &player->game_object())) continue;
        out.push_back(&h->game_object());
    }
    if (player) {
        const uw::Vec3 at = player->transform().position();
        std::stable_sort(out.begin(), out.end(), [&](uw::GameObject* a, uw::GameObject* b) {
            return flat_distance(a->transform().position(), at) <
                   flat_distance(b->transform().position(), at);
        });
    }
    return out;
}

StepResult clear(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::GameObject* root = bot.find(step.target);
    if (!root) {
        r.why = "there is no " + step.target + " to clear";
        return r;
    }
    const double end = bot.engine().real_time() + seconds;
    for (;;) {
        if (over && over()) break;
        const auto left = standing(bot, *root);
        if (left.empty()) break;
        Shoot shoot(*left.front());
        const Progress p = run(bot, shoot, std::max(0.1, end - bot.engine().real_time()), over);
        if (p == Progress::Failed) {
            // Out of sight from here: walk up to it and try again.
            WalkTo closer(left.front()->transform().position(), 4);
            if (run(bot, closer, std::max(0.1, end - bot.engine().real_time()), over) != Progress::Done ||
                run(bot, shoot, std::max(0.1, end - bot.engine().real_time()), over) == Progress::Failed)
                return of(Progress::Failed, shoot);
        }
        if (bot.engine().real_time() >= end) {
            r.why = step.say + ": out of time";
            return r;
        }
    }
    r.done = true;
    return r;
}

StepResult take_car(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::GameObject* car = bot.find(step.target);
    auto* controller = car ? car->get_component<uw::CarController>() : nullptr;
    if (!controller) {
        r.why = "there is no car " + step.target;
        return r;
    }
    WalkTo walk(car->transform().position(), 3);
    if (const Progress p = run(bot, walk, seconds, over); p != Progress::Done) return of(p, walk);
    // The car's enter button shows once the player stands by it.
    TapButton enter("Enter");
    run(bot, enter, 1, over);
    const uw::Ref<uw::CarController> held(controller);
    const double end = bot.engine().real_time() + 5;
    while (held && !held->player_control() && bot.engine().real_time() < end && !(over && over()))
        bot.frame();
    r.done = held && held->player_control();
    if (!r.done) r.why = "could not get into " + step.target;
    return r;
}

StepResult drive(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::Vec3 to;
    if (!where_of(bot, step, to, r.why)) return r;
    uw::CarController* car = nullptr;
    for (uw::CarController* c : bot.scene()->find_all<uw::CarController>())
        if (c->player_control()) car = c;
    if (!car) {
        r.why = "the player is at no car's wheel";
        return r;
    }
    DriveTo d(*car, to, step.radius);
    return of(run(bot, d, seconds, over), d);
}

StepResult read_dialog(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    const double end = bot.engine().real_time() + seconds;
    // Touches the button once a frame, since a dialog may have several pages. What a click answers
    // is ignored: success is judged after the loop, only by whether the button is gone. One not on
    // show at the start is done without a frame.
    while (bot.showing(step.target) && bot.engine().real_time() < end && !(over && over())) {
        bot.click(step.target);
        bot.frame();
    }
    r.done = !bot.showing(step.target);
    if (!r.done) r.why = step.target + " is still on show";
    return r;
}

}  // namespace

const std::vector<Walkthrough>& walkthroughs() {
    static const std::vector<Walkthrough> kAll = make_walkthroughs();
    return kAll;
}

// Searches by mission number and not by place in the list, so a number without a walkthrough gives
// null.
const Walkthrough* walkthrough_for(int n) {
    for (const Walkthrough& w : walkthroughs())
        if (w.mission == n) return &w;
    return nullptr;
}

StepResult play_step(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    switch (step.kind) {
        case WalkStep::Kind::Reach: {
            StepResult r;
            uw::Vec3 to;
            if (!where_of(bot, step, to, r.why)) return r;
            WalkTo walk(to, step.radius);
            return of(run(bot, walk, seconds, over), walk);
        }
        case WalkStep::Kind::Clear:
            return clear(bot, step, seconds, over);
        case WalkStep::Kind::TakeCar:
            return take_car(bot, step, seconds, over);
        case WalkStep::Kind::Drive:
            return drive(bot, step, seconds, over);
        case WalkStep::Kind::ReadDialog:
            return read_dialog(bot, step, seconds, over);
        case WalkStep::Kind::Tap: {
            TapButton tap(step.target);
            return of(run(bot, tap, seconds, over), tap);
        }
    }
    return {};
}

}  // namespace autoplay
