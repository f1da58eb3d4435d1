/*
 * Walks an object along a planned path, one frame at a time. Planning asks Navigation for corners,
 * works out the path length beyond each and records the object's height over the mesh. on_frame()
 * then spends the frame's distance along those corners, moves the object and turns it. The walk is
 * computed at mesh height, with the lift taken off before and put back after. An empty corner list
 * means there is no path.
 */
#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterController.h"

namespace uw {

namespace {
// Closer than this to where it stops counts as there.
constexpr float kArrived = 1e-3f;
// Moved further than this between two frames by someone else: plan anew.
constexpr float kDrift = 0.25f;
// A partial path shorter than this makes no headway.
constexpr float kNoHeadway = 0.01f;

Vec3 lifted(Vec3 p, float lift) { return {p.x, p.y + lift, p.z}; }
}  // namespace

bool NavAgent::set_destination(Vec3 point) {
    destination_ = point;
    return plan();
}

void NavAgent::on_start() { controller_ = game_object().get_component<CharacterController>(); }

// Success leaves current_speed_ and stopped_ alone: a walking agent changes course without losing
// its speed, and a halted one stays halted until resume().
bool NavAgent::plan() {
    // A controller added since the last plan is taken from here on.
    controller_ = game_object().get_component<CharacterController>();
    const Vec3 from = transform().position();
    std::vector<Vec3> path;
    const auto status = engine().service<Navigation>().find_path(from, destination_, path);
    const bool walkable =
        (status == Navigation::PathStatus::Found || status == Navigation::PathStatus::Partial) &&
        !path.empty();
    if (!walkable) {
        corners_.clear();
        after_.clear();
        current_speed_ = 0;
        velocity_ = {};
        report(status == Navigation::PathStatus::NoMesh    ? "no navigation mesh to walk on"
               : status == Navigation::PathStatus::OffMesh ? "off the navigation mesh, no way to"
                                                           : "no way to");
        return false;
    }
    corners_ = std::move(path);
    after_.assign(corners_.size(), 0.0f);
    // Filled from the end backward: legs of 3 and 4 metres give {7, 4, 0}.
    for (size_t i = corners_.size() - 1; i > 0; --i)
        after_[i - 1] = after_[i] + distance(corners_[i - 1], corners_[i]);
    // arrive() would walk off such a stub and plan again with next to nothing gained.
    if (status == Navigation::PathStatus::Partial && after_.front() < kNoHeadway) {
        corners_.clear();
        after_.clear();
        report("no way to");
        return false;
    }
    // Corner 0 is where the path begins, so the walk heads for corner 1, unless there is just one.
    next_ = std::min<size_t>(1, corners_.size() - 1);
    partial_ = status == Navigation::PathStatus::Partial;
    lift_ = from.y - corners_.front().y;
    last_position_ = from;
    placed_ = true;
    reported_ = false;
    return true;
}

void NavAgent::report(const char* what) {
    // Only the last reported destination is remembered, and a successful plan() forgets it, so a
    // later failure there is logged again.
    if (reported_ && reported_at_ == destination_) return;
    reported_ = true;
    reported_at_ = destination_;
    engine().log().warning(Engine::describe(this) + ": " + what + " " + to_text(destination_));
}

void NavAgent::stop() {
    stopped_ = true;
    current_speed_ = 0;
    velocity_ = {};
}

void NavAgent::reset_path() {
    corners_.clear();
    after_.clear();
    current_speed_ = 0;
    velocity_ = {};
}

void NavAgent::warp(Vec3 position) {
    // With the path left in place, a jump longer than kDrift would make on_frame() plan again from
    // the new spot.
    reset_path();
    transform().set_position(position);
}

float NavAgent::left_from(Vec3 on_mesh) const {
    // next_ keeps its old value when a path is cleared, so this test also guards the index below.
    if (corners_.empty()) return 0;
    return distance(on_mesh, corners_[next_]) + after_[next_];
}

float NavAgent::remaining_distance() const { return left_from(lifted(transform().position(), -lift_)); }

void NavAgent::arrive() {
    const bool again = partial_;
    corners_.clear();
    after_.clear();
    current_speed_ = 0;
    // A partial path ends where the search ran out of room, not at the destination, so the next
    // stretch is planned from here.
    if (again) plan();
}

void NavAgent::on_frame() {
    Transform& tr = transform();
    const Vec3 start = tr.position();
    // last_position_ is not updated while the agent is halted, so small pushes add up until they
    // pass kDrift. plan() may clear the path, so the test for an empty one has to follow it.
    if (!corners_.empty() && placed_ && distance(start, last_position_) > kDrift) plan();
    const float dt = engine().delta_time();
    if (corners_.empty() || stopped_ || dt <= 0) {
        velocity_ = {};
        return;
    }
    const Vec3 on_mesh = lifted(start, -lift_);
    const float to_go = left_from(on_mesh) - std::max(0.0f, stopping_distance);
    if (to_go <= kArrived) {
        velocity_ = {};
        arrive();
        return;
    }
    float wanted = std::max(0.0f, speed);
    // The highest speed that can still brake to a stop within to_go, from v * v = 2 * a * d: at 8
    // metres per second squared, 0.25 metres allow 2 metres per second.
    if (auto_braking && acceleration > 0) wanted = std::min(wanted, std::sqrt(2 * acceleration * to_go));
    current_speed_ = acceleration > 0 ? move_towards(current_speed_, wanted, acceleration * dt) : wanted;

    const float budget = std::min(current_speed_ * dt, to_go);
    float step = budget;
    Vec3 p = on_mesh;
    // One frame may round several corners: with 0.5 to walk and a corner 0.2 away, 0.3 goes into
    // the next leg. At the last corner the unused rest stays in step.
    while (step > 0 && next_ < corners_.size()) {
        const Vec3 c = corners_[next_];
        const float d = distance(p, c);
        if (d <= step) {
            p = c;
            step -= d;
            if (next_ + 1 < corners_.size())
                ++next_;
            else
                break;
        } else {
            p = p + (c - p) * (step / d);
            step = 0;
        }
    }
    const Vec3 target = lifted(p, lift_);
    CharacterController* cc = controller_.get();
    if (cc && cc->is_active_and_enabled())
        cc->move(target - start);
    else
        tr.set_position(target);
    // Read back because the controller may slide or stop short: velocity, heading and the next
    // drift check go by where the object really ended.
    const Vec3 end = tr.position();
    velocity_ = (end - start) / dt;
    if (update_rotation) turn_toward(end - start, dt);
    last_position_ = end;
    placed_ = true;
    if (to_go - (budget - step) <= kArrived) arrive();
}

void NavAgent::turn_toward(Vec3 direction, float dt) {
    const float planar = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (planar < 1e-5f) return;
    const Vec3 along{direction.x / planar, 0, direction.z / planar};
    Transform& tr = transform();
    // The heading it set itself, unless something else has turned the
    // object since: reading it back from the rotation, and working out the
    // wanted one on a straight stretch, would cost more than the walk.
    const Quat now = tr.rotation();
    const bool mine = now == turned_to_;
    if (mine && facing_ && dot(along, facing_along_) > 0.9999995f) return;
    const float have = mine ? yaw_ : now.euler_angles().y;
    const float want = std::atan2(along.x, along.z) * kRadToDeg;
    float delta = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
    facing_ = std::fabs(delta) < 1e-3f;
    facing_along_ = along;
    if (facing_) {
        yaw_ = have;
        turned_to_ = now;
        return;
    }
    // A negative turning speed counts as 0, which also keeps the clamp's bounds in order. At 120
    // degrees per second, a frame of 0.02 seconds turns at most 2.4 degrees.
    const float most = std::max(0.0f, angular_speed) * dt;
    delta = std::clamp(delta, -most, most);
    yaw_ = have + delta;
    // Only the yaw is set, so any pitch or roll the object had is dropped.
    tr.set_rotation(Quat::from_euler(0, yaw_, 0));
    // Read back, since the next call compares this exactly with what the transform returns.
    turned_to_ = tr.rotation();
}

// Writing destination plans a path at once and drops the result; hasPath tells whether there was
// one.
UW_DESCRIBE(NavAgent, Component) {
    d.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angular_speed)
        .field("stoppingDistance", &NavAgent::stopping_distance)
        .field("autoBraking", &NavAgent::auto_braking)
        .field("updateRotation", &NavAgent::update_rotation)
        .property<Vec3>(
            "destination", [](NavAgent& a) { return a.destination(); },
            [](NavAgent& a, Vec3 p) { a.set_destination(p); })
        .property<bool>(
            "isStopped", [](NavAgent& a) { return a.is_stopped(); },
            [](NavAgent& a, bool s) { s ? a.stop() : a.resume(); })
        .property<bool>("hasPath", [](NavAgent& a) { return a.has_path(); })
        .property<float>("remainingDistance", [](NavAgent& a) { return a.remaining_distance(); })
        .op("Stop", &NavAgent::stop)
        .op("Resume", &NavAgent::resume)
        .op("ResetPath", &NavAgent::reset_path);
}

}  // namespace uw
