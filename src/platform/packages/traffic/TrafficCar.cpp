#include "platform/packages/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/packages/traffic/TrafficNetwork.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(TrafficCar, Component) {
    d.field("lane", &TrafficCar::lane)
        .field("cruise_speed", &TrafficCar::cruise_speed)
        .field("acceleration", &TrafficCar::acceleration)
        .field("braking", &TrafficCar::braking)
        .field("look_ahead", &TrafficCar::look_ahead)
        .field("look_every", &TrafficCar::look_every)
        .field("stop_distance", &TrafficCar::stop_distance)
        .field("size", &TrafficCar::size)
        .field("trigger_tag", &TrafficCar::trigger_tag)
        .property<float>("speed", [](TrafficCar& c) { return c.speed(); })
        .property<bool>("blocked", [](TrafficCar& c) { return c.blocked(); })
        .property<bool>("withdrawn", [](TrafficCar& c) { return c.withdrawn(); });
}

namespace {
// How far ahead along the lane the car's nose points: it turns into a
// bend smoothly instead of snapping round at the waypoint.
constexpr float kSteerAhead = 2.0f;
// A lane handing on to lanes of no length could pass a car along forever.
constexpr int kMaxLaneChanges = 8;
// How many cars round a ring of cars waiting for each other are followed.
constexpr int kMaxWaitingRing = 8;
// A made trigger stands this far clear of the road, so it does not sit in
// the ground's trigger contacts all day.
constexpr float kTriggerLift = 0.2f;

// Someone walking: a character controller, or a collider carried by one
// (a civilian's body).
bool on_foot(const RaycastHit& hit) {
    const GameObject* o = hit.game_object();
    return o && o->get_component_in_parent<CharacterController>() != nullptr;
}

bool has_trigger(const GameObject& o) {
    for (const Collider* c : o.get_components<Collider>())
        if (c->is_trigger) return true;
    return false;
}
}  // namespace

void TrafficCar::on_start() {
    GameObject* made = nullptr;
    for (GameObject* child : game_object().children())
        if (has_trigger(*child)) {
            made = child;
            break;
        }
    if (!made) {
        made = &game_object().scene().create_object("Trigger", &game_object());
        auto& box = made->add_component<BoxCollider>();
        box.is_trigger = true;
        // A little wider and longer than the car: someone standing at its
        // door is inside.
        box.size = {size.x + 1.0f, size.y, size.z + 1.0f};
        box.center = {0, size.y * 0.5f + kTriggerLift, 0};
    }
    if (!trigger_tag.empty()) made->set_tag(trigger_tag);
    trigger_ = made;
}

void TrafficCar::on_enable() {
    TrafficNetwork& network = TrafficNetwork::get();
    network.add_car(*this);
    // The cars take turns to look, so the town's casts spread over steps.
    look_countdown_ =
        static_cast<int32_t>(network.take_turn() % static_cast<uint32_t>(std::max(1, look_every)));
    withdrawn_ = false;
    // Lanes may come after the car in the scene: it joins in its first step.
    join_pending_ = !placed_;
    placed_ = false;
}

void TrafficCar::on_disable() {
    if (TrafficNetwork* n = TrafficNetwork::find()) n->remove_car(*this);
    withdrawn_ = !parking_;
    speed_ = 0;
    obstacle_ = kClear;
    waiting_for_.reset();
}

void TrafficCar::place(TrafficLane& on, float along) {
    lane = &on;
    along_ = on.wrap(along);
    speed_ = std::max(0.0f, cruise_speed);
    obstacle_ = kClear;
    join_pending_ = false;
    joined_ = true;
    placed_ = !is_active_and_enabled();
    choose_next();
    set_pose();
}

void TrafficCar::join() {
    join_pending_ = false;
    float along = 0;
    TrafficLane* l = joined_ ? nullptr : lane.get();
    if (l && l->is_active_and_enabled())
        along = l->closest(transform().position());
    else
        l = TrafficNetwork::get().nearest_lane(transform().position(), along);
    joined_ = true;
    if (!l) return;
    lane = l;
    along_ = along;
    choose_next();
    set_pose();
}

void TrafficCar::choose_next() {
    next_.reset();
    TrafficLane* l = lane.get();
    if (!l || l->loop) return;
    std::vector<TrafficLane*> open;
    for (const Ref<TrafficLane>& r : l->next_lanes)
        if (TrafficLane* n = r.get(); n && n->is_active_and_enabled()) open.push_back(n);
    if (open.empty()) return;
    const int32_t pick = open.size() == 1 ? 0 : engine().random().range(0, static_cast<int32_t>(open.size()));
    next_ = open[static_cast<size_t>(pick)];
}

Vec3 TrafficCar::path_point(float along) const {
    const TrafficLane& l = *lane;
    const float len = l.length();
    if (l.loop || along <= len) return l.position_at(along);
    if (const TrafficLane* n = next_.get()) return n->position_at(along - len);
    return l.position_at(len);
}

void TrafficCar::set_pose() {
    if (!lane) return;
    const Vec3 at = path_point(along_);
    Vec3 dir = path_point(along_ + kSteerAhead) - at;
    if (dir.sqr_length() < 1e-8f) dir = lane->direction_at(along_);
    const Quat facing = Quat::look_rotation(dir);
    if (Rigidbody* body = game_object().get_component<Rigidbody>()) {
        body->move_position(at);
        body->move_rotation(facing);
    } else {
        transform().set_position(at);
        transform().set_rotation(facing);
    }
}

void TrafficCar::advance(float metres) {
    along_ += metres;
    for (int i = 0; i < kMaxLaneChanges; ++i) {
        TrafficLane* l = lane.get();
        const float len = l->length();
        if (l->loop) {
            along_ = l->wrap(along_);
            return;
        }
        if (along_ <= len) return;
        TrafficLane* n = next_.get();
        if (!n || !n->is_active_and_enabled()) {
            // A dead end: the car waits there.
            along_ = len;
            speed_ = 0;
            return;
        }
        along_ -= len;
        lane = n;
        choose_next();
    }
    along_ = lane->wrap(along_);
}

float TrafficCar::look(float reach) {
    // Down the lane's middle from the car's own middle, so that something
    // already alongside its nose is seen too (a car cutting in); along both
    // its sides from its front, for people only: someone standing in the
    // lane off its middle is seen, someone it is already passing is not (it
    // would wait for them for good, and they for it), and nor is a car
    // turning across the lane's edge, which waits for it in turn.
    const float front = size.z * 0.5f, half_width = std::max(0.0f, size.x * 0.5f);
    seen_car_ = nullptr;
    if (!anything_ahead(along_ + front + reach, half_width)) {
        waiting_for_ = nullptr;
        return kClear;
    }
    float nearest = cast_along(along_, along_ + front + reach, 0);
    TrafficCar* waiting_for = seen_car_;
    for (const float side : {half_width, -half_width}) {
        const float person = front + cast_along(along_ + front, along_ + front + reach, side, true);
        if (person < nearest) {
            nearest = person;
            waiting_for = nullptr;
        }
    }
    waiting_for_ = waiting_for;
    return nearest == kClear ? kClear : nearest - front;
}

// Whether it waits for `car`, itself or by the cars it waits for.
bool TrafficCar::waits_for(const TrafficCar& car) const {
    const TrafficCar* c = this;
    for (int i = 0; i < kMaxWaitingRing; ++i) {
        c = c->waiting_for_.get();
        if (!c) return false;
        if (c == &car) return true;
    }
    return false;
}

// Whether what a cast met is in the way: not a car that waits for this one.
bool TrafficCar::counts(const RaycastHit& hit) const {
    const GameObject* o = hit.game_object();
    const TrafficCar* car = o ? o->get_component_in_parent<TrafficCar>() : nullptr;
    return !car || !car->waits_for(*this);
}

// The points where the way from `from` to `to` along the lane (and on
// into the next one) bends: its ends and the waypoints between.
void TrafficCar::fill_breaks(float from, float to) {
    const TrafficLane& l = *lane;
    breaks_.clear();
    breaks_.push_back(from);
    const float len = l.length();
    l.waypoints_between(from, to, breaks_);
    if (!l.loop && to > len) {
        if (from < len) breaks_.push_back(len);
        if (const TrafficLane* n = next_.get()) {
            const size_t first = breaks_.size();
            n->waypoints_between(0, to - len, breaks_);
            for (size_t i = first; i < breaks_.size(); ++i) breaks_[i] += len;
        }
    }
    breaks_.push_back(to);
}

// Whether anything but the car itself stands near the way ahead as far as
// `to`, `side` metres either side of the lane's middle: the bounds of every
// cast of the look ahead, so on an open road none of them is made. The
// margin is wider than any cast's own, so what a cast could meet is seen.
bool TrafficCar::anything_ahead(float to, float side) {
    fill_breaks(along_, to);
    const Vec3 lift{0, size.y * 0.5f, 0};
    Vec3 lo = path_point(breaks_.front()) + lift, hi = lo;
    for (size_t i = 1; i < breaks_.size(); ++i) {
        const Vec3 p = path_point(breaks_[i]) + lift;
        lo = uw::min(lo, p);
        hi = uw::max(hi, p);
    }
    const float margin = 0.01f + 1e-3f * std::max(1.0f, (hi - lo).length());
    const Vec3 pad{std::fabs(side) + margin, margin, std::fabs(side) + margin};
    QueryFilter filter;
    filter.ignore_root = &game_object();
    return engine().service<PhysicsWorld>().any_within(lo - pad, hi + pad, filter);
}

// Metres along the way ahead from `from` to the first solid a line cast
// `side` metres to the right of the lane's middle meets (only when it is
// someone on foot, for `people`); the car's own colliders are left out.
float TrafficCar::cast_along(float from, float to, float side, bool people) {
    fill_breaks(from, to);
    PhysicsWorld& world = engine().service<PhysicsWorld>();
    QueryFilter filter;
    filter.ignore_root = &game_object();
    const Vec3 lift{0, size.y * 0.5f, 0};
    float passed = 0;
    Vec3 a = path_point(breaks_.front()) + lift;
    for (size_t i = 1; i < breaks_.size(); ++i) {
        const Vec3 b = path_point(breaks_[i]) + lift;
        Vec3 off{};
        if (side != 0) {
            const Vec3 along = b - a;
            const Vec3 right{along.z, 0, -along.x};
            const float across = right.length();
            if (across > 1e-6f) off = right * (side / across);
        }
        RaycastHit hit;
        if (world.linecast(a + off, b + off, hit, filter)) {
            if (people) return on_foot(hit) ? passed + hit.distance : kClear;
            if (!counts(hit)) {
                // Past the car that waits for it, to what else is there.
                const Vec3 d = b - a;
                bool found = false;
                for (const RaycastHit& h : world.raycast_all(a, d, d.length(), filter))
                    if (counts(h)) {
                        hit = h;
                        found = true;
                        break;
                    }
                if (!found) {
                    passed += distance(a, b);
                    a = b;
                    continue;
                }
            }
            if (const GameObject* o = hit.game_object()) seen_car_ = o->get_component_in_parent<TrafficCar>();
            return passed + hit.distance;
        }
        passed += distance(a, b);
        a = b;
    }
    return kClear;
}

void TrafficCar::on_physics_step() {
    if (join_pending_) join();
    TrafficLane* l = lane.get();
    if (!l || !l->is_active_and_enabled()) {
        speed_ = 0;
        return;
    }
    // Placed before its next lanes were enabled (or while they were off),
    // it picks its way on once they are there.
    if (!next_ && !l->loop && !l->next_lanes.empty()) choose_next();
    const float dt = engine().delta_time();
    if (look_ahead <= 0) {
        obstacle_ = kClear;
    } else if (--look_countdown_ < 0) {
        look_countdown_ = std::max(1, look_every) - 1;
        obstacle_ = look(look_ahead);
    }
    float wanted = std::max(0.0f, cruise_speed);
    // The speed from which it still stops short of what it saw.
    if (obstacle_ != kClear)
        wanted = std::min(
            wanted, std::sqrt(2.0f * std::max(0.0f, braking) * std::max(0.0f, obstacle_ - stop_distance)));
    speed_ = wanted < speed_ ? wanted : std::min(wanted, speed_ + std::max(0.0f, acceleration) * dt);
    if (speed_ > 0) {
        advance(speed_ * dt);
        // Until it looks again, what it saw has come nearer by as much.
        if (obstacle_ != kClear) obstacle_ -= speed_ * dt;
    }
    set_pose();
}

}  // namespace uw
