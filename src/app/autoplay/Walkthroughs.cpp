#include "app/autoplay/Walkthroughs.h"

#include <array>

#include "content/missions/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/autoplay/PlayerInput.h"
#include "app/autoplay/Skills.h"
#include "platform/core/Engine.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/traffic/TrafficCar.h"

namespace autoplay {

namespace {

float flat_distance(uw::Vec3 a, uw::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The car the player sits in, or the motorbike it rides: none while on foot.
uw::CarController* car_at_the_wheel(Bot& bot) {
    uw::GameObject* vehicle = ridden_vehicle(*bot.scene());
    return vehicle ? vehicle->get_component<uw::CarController>() : nullptr;
}

uw::MotorbikeController* bike_ridden(Bot& bot) {
    uw::GameObject* vehicle = ridden_vehicle(*bot.scene());
    return vehicle ? vehicle->get_component<uw::MotorbikeController>() : nullptr;
}

// Where the step is about: its object's middle, or its point.
bool where_of(Bot& bot, const WalkStep& step, uw::Vec3& out, std::string& why) {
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

StepResult of(Progress p, const Skill& skill) {
    StepResult r;
    r.done = p == Progress::Done;
    if (!r.done) r.why = skill.what() + ": " + skill.why();
    return r;
}

// The player's skills that stand for a step by themselves.
StepResult clear(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::GameObject* root = bot.find(step.target);
    if (!root) {
        r.why = "there is no " + step.target + " to clear";
        return r;
    }
    Clear c(*root);
    return of(run(bot, c, seconds, over), c);
}

StepResult get_in(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::GameObject* vehicle = bot.find(step.target);
    if (!vehicle) {
        r.why = "there is no " + step.target;
        return r;
    }
    GetIn in(*vehicle);
    return of(run(bot, in, seconds, over), in);
}

StepResult drive(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::Vec3 to;
    if (!where_of(bot, step, to, r.why)) return r;
    uw::CarController* car = car_at_the_wheel(bot);
    if (!car) {
        r.why = "the player is at no car's wheel";
        return r;
    }
    DriveTo d(*car, to, step.radius);
    return of(run(bot, d, seconds, over), d);
}

StepResult deliver(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::Vec3 to;
    if (!where_of(bot, step, to, r.why)) return r;
    uw::CarController* car = car_at_the_wheel(bot);
    if (!car) {
        r.why = "the player is at no car's wheel";
        return r;
    }
    // Held fast: near the zone, and not a step further for a few seconds,
    // throttle or not (a car waiting behind the traffic moves on sooner).
    const uw::Ref<uw::CarController> held(car);
    uw::Vec3 was = car->transform().position();
    double still_since = bot.time();
    auto stands = [&] {
        if (!held) return false;
        const uw::Vec3 at = held->transform().position();
        if (flat_distance(at, was) > 0.05f) {
            was = at;
            still_since = bot.time();
        }
        return flat_distance(at, to) <= step.radius && bot.time() - still_since >= 3;
    };
    DriveTo d(*car, to, 0.5f);
    const Progress p = run(bot, d, seconds, [&] { return stands() || (over && over()); });
    r.done = p == Progress::Done && (stands() || (over && over()));
    if (!r.done) r.why = d.what() + ": " + (p == Progress::Done ? "it stopped short of the zone" : d.why());
    return r;
}

StepResult read_dialog(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    const double end = bot.engine().real_time() + seconds;
    while (bot.showing(step.target) && bot.engine().real_time() < end && !(over && over())) {
        bot.click(step.target);
        bot.frame();
    }
    r.done = !bot.showing(step.target);
    if (!r.done) r.why = step.target + " is still on show";
    return r;
}

// Frames until `done`, at most `seconds` of the engine's real time.
bool frames_until(Bot& bot, const std::function<bool()>& done, double seconds,
                  const std::function<bool()>& over) {
    const double end = bot.engine().real_time() + seconds;
    while (!done()) {
        if ((over && over()) || bot.engine().real_time() >= end) return false;
        bot.frame();
    }
    return true;
}

// The enter button the player stands by, tapped, and the vehicle taken.
StepResult tap_in(Bot& bot, const std::function<bool()>& seated, const std::function<bool()>& over) {
    StepResult r;
    TapButton enter("Enter");
    run(bot, enter, 1, over);
    r.done = frames_until(bot, seated, 5, over);
    if (!r.done) r.why = "could not get into the traffic car";
    return r;
}

using Fleet = std::vector<uw::Ref<uw::TrafficCar>>;

// The road traffic's cars, in their pool or on the road: looked up once a
// step, since walking up to one asks for the nearest every frame.
Fleet traffic_fleet(Bot& bot) {
    Fleet fleet;
    for (uw::TrafficCar* c : bot.scene()->find_all<uw::TrafficCar>()) fleet.emplace_back(c);
    return fleet;
}

// The nearest car of the road traffic on the road, none when none is.
const uw::TrafficCar* nearest_traffic(const Fleet& fleet, uw::Vec3 at) {
    const uw::TrafficCar* nearest = nullptr;
    for (const uw::Ref<uw::TrafficCar>& held : fleet)
        if (const uw::TrafficCar* c = held.get();
            c && c->game_object().active_in_hierarchy() &&
            (!nearest || flat_distance(c->transform().position(), at) <
                             flat_distance(nearest->transform().position(), at)))
            nearest = c;
    return nearest;
}

// The road's traffic cars are on the move: walk toward the nearest until
// its door shows, then take it. A door that shows with no traffic car at
// hand is a parked car's, and is left alone.
StepResult take_traffic(Bot& bot, double seconds, const std::function<bool()>& over) {
    StepResult r;
    constexpr float kAtHand = 4;  // metres
    const double end = bot.engine().real_time() + seconds;
    const Fleet fleet = traffic_fleet(bot);
    while (bot.engine().real_time() < end && !(over && over())) {
        uw::Character* p = bot.player();
        if (!p) {
            r.why = "the player is not on foot";
            return r;
        }
        const uw::Vec3 at = p->transform().position();
        const uw::TrafficCar* nearest = nearest_traffic(fleet, at);
        if (!nearest) {
            bot.stick({});
            bot.frame();
            continue;
        }
        const auto at_hand = [&] {
            const uw::Character* walker = bot.player();
            const uw::TrafficCar* car =
                walker ? nearest_traffic(fleet, walker->transform().position()) : nullptr;
            return car && bot.showing("Canvas/HUD/CarDoor") &&
                   flat_distance(car->transform().position(), walker->transform().position()) < kAtHand;
        };
        if (at_hand())
            return tap_in(
                bot, [&] { return car_at_the_wheel(bot) != nullptr; }, over);
        // A few steps at a time: the car moves on.
        WalkTo walk(nearest->transform().position(), 1.5f);
        run(bot, walk, 0.5, [&] { return at_hand() || (over && over()); });
    }
    r.why = "no traffic car came within reach";
    return r;
}

StepResult get_out(Bot& bot, double seconds, const std::function<bool()>& over) {
    GetOut out;
    return of(run(bot, out, std::min(seconds, 10.0), over), out);
}

StepResult ride(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    StepResult r;
    uw::Vec3 to;
    if (!where_of(bot, step, to, r.why)) return r;
    uw::MotorbikeController* bike = bike_ridden(bot);
    if (!bike) {
        r.why = "the player is on no motorbike";
        return r;
    }
    DriveTo d(*bike, to, step.radius);
    return of(run(bot, d, seconds, over), d);
}

StepResult wait_for(Bot& bot, const WalkStep& step, bool shown, double seconds,
                    const std::function<bool()>& over) {
    StepResult r;
    const double limit = step.seconds > 0 ? std::min(step.seconds, seconds) : seconds;
    r.done = frames_until(
        bot, [&] { return bot.showing(step.target) == shown; }, limit, over);
    if (!r.done) r.why = step.target + (shown ? " never showed" : " is still on show");
    return r;
}

StepResult wait(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    // Game time: a panel that stops the game stops the wait too, up to the
    // mission's own bound on the engine's clock.
    const double until = bot.time() + step.seconds;
    StepResult r;
    r.done = frames_until(
                 bot, [&] { return bot.time() >= until; }, seconds, over) ||
             (over && over());
    if (!r.done) r.why = "the game did not go on";
    return r;
}

StepResult click(Bot& bot, const WalkStep& step) {
    StepResult r;
    r.why = bot.click(step.target);
    r.done = r.why.empty();
    bot.frame();
    return r;
}

}  // namespace

namespace {

struct Listed {
    int mission = 0;
    Walkthrough (*make)() = nullptr;
};

// One line a mission, in the catalogue's order.
constexpr std::array kListed = {
    Listed{1, mission_1_walkthrough},   Listed{2, mission_2_walkthrough}, Listed{3, mission_3_walkthrough},
    Listed{4, mission_4_walkthrough},   Listed{5, mission_5_walkthrough}, Listed{6, mission_6_walkthrough},
    Listed{7, mission_7_walkthrough},   Listed{8, mission_8_walkthrough}, Listed{9, mission_9_walkthrough},
    Listed{10, mission_10_walkthrough},
};

constexpr bool one_for_each_mission() {
    if (kListed.size() != missions::kCatalogue.size()) return false;
    for (size_t i = 0; i < kListed.size(); ++i)
        if (kListed[i].mission != missions::kCatalogue[i].number || !kListed[i].make) return false;
    return true;
}
static_assert(one_for_each_mission(),
              "every mission of the catalogue has its walkthrough, listed in its order");

}  // namespace

const std::vector<Walkthrough>& walkthroughs() {
    static const std::vector<Walkthrough> kAll = [] {
        std::vector<Walkthrough> all;
        for (const Listed& l : kListed) all.push_back(l.make());
        return all;
    }();
    return kAll;
}

Walkthrough to_the_marker(int mission) {
    return {mission,
            {step::reach("Levels/Level" + std::to_string(mission) + "/Marker", 2, "reach the marker")}};
}

namespace step {

namespace {
WalkStep make(WalkStep::Kind kind, const std::string& target, const std::string& say) {
    WalkStep s;
    s.kind = kind;
    s.target = target;
    s.say = say;
    return s;
}
WalkStep at(WalkStep::Kind kind, uw::Vec3 point, float radius, const std::string& say) {
    WalkStep s = make(kind, {}, say);
    s.point = point;
    s.radius = radius;
    return s;
}
}  // namespace

WalkStep reach(const std::string& path, float radius, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::Reach, path, say);
    s.radius = radius;
    return s;
}
WalkStep reach(uw::Vec3 point, float radius, const std::string& say) {
    return at(WalkStep::Kind::Reach, point, radius, say);
}
WalkStep clear(const std::string& path, const std::string& say) {
    return make(WalkStep::Kind::Clear, path, say);
}
WalkStep take_car(const std::string& path, const std::string& say) {
    return make(WalkStep::Kind::TakeCar, path, say);
}
WalkStep take_traffic(const std::string& say) { return make(WalkStep::Kind::TakeTraffic, {}, say); }
WalkStep take_bike(const std::string& path, const std::string& say) {
    return make(WalkStep::Kind::TakeBike, path, say);
}
WalkStep get_out(const std::string& say) { return make(WalkStep::Kind::GetOut, {}, say); }
WalkStep drive(const std::string& path, float radius, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::Drive, path, say);
    s.radius = radius;
    return s;
}
WalkStep drive(uw::Vec3 point, float radius, const std::string& say) {
    return at(WalkStep::Kind::Drive, point, radius, say);
}
WalkStep deliver(const std::string& zone, float radius, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::Deliver, zone, say);
    s.radius = radius;
    return s;
}
WalkStep ride(const std::string& path, float radius, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::Ride, path, say);
    s.radius = radius;
    return s;
}
WalkStep ride(uw::Vec3 point, float radius, const std::string& say) {
    return at(WalkStep::Kind::Ride, point, radius, say);
}
WalkStep read(const std::string& next, const std::string& say) {
    return make(WalkStep::Kind::ReadDialog, next, say);
}
WalkStep tap(const std::string& button, const std::string& say) {
    return make(WalkStep::Kind::Tap, button, say);
}
WalkStep click(const std::string& path, const std::string& say) {
    return make(WalkStep::Kind::Click, path, say);
}
WalkStep wait(double seconds, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::Wait, {}, say);
    s.seconds = seconds;
    return s;
}
WalkStep wait_shown(const std::string& path, double at_most, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::WaitShown, path, say);
    s.seconds = at_most;
    return s;
}
WalkStep wait_hidden(const std::string& path, double at_most, const std::string& say) {
    WalkStep s = make(WalkStep::Kind::WaitHidden, path, say);
    s.seconds = at_most;
    return s;
}

WalkStep when(const std::string& path, WalkStep s) {
    s.only_if = path;
    return s;
}

}  // namespace step

const Walkthrough* walkthrough_for(int n) {
    for (const Walkthrough& w : walkthroughs())
        if (w.mission == n) return &w;
    return nullptr;
}

StepResult play_step(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over) {
    if (!step.only_if.empty() && !bot.showing(step.only_if)) return {true, {}};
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
        case WalkStep::Kind::TakeBike:
            return get_in(bot, step, seconds, over);
        case WalkStep::Kind::Drive:
            return drive(bot, step, seconds, over);
        case WalkStep::Kind::Deliver:
            return deliver(bot, step, seconds, over);
        case WalkStep::Kind::ReadDialog:
            return read_dialog(bot, step, seconds, over);
        case WalkStep::Kind::Tap: {
            TapButton tap(step.target);
            return of(run(bot, tap, seconds, over), tap);
        }
        case WalkStep::Kind::TakeTraffic:
            return take_traffic(bot, seconds, over);
        case WalkStep::Kind::GetOut:
            return get_out(bot, seconds, over);
        case WalkStep::Kind::Ride:
            return ride(bot, step, seconds, over);
        case WalkStep::Kind::Click:
            return click(bot, step);
        case WalkStep::Kind::Wait:
            return wait(bot, step, seconds, over);
        case WalkStep::Kind::WaitShown:
            return wait_for(bot, step, true, seconds, over);
        case WalkStep::Kind::WaitHidden:
            return wait_for(bot, step, false, seconds, over);
    }
    return {};
}

}  // namespace autoplay
