#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/math/Geometry.h"
#include "platform/nav/Crowd.h"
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
// Steered round someone, it counts a corner this near as passed, and
// where it stops this near as reached, rather than circling back to the
// very point.
constexpr float kCornerReach = 0.3f;
constexpr float kNearEnough = 0.05f;
// Steered further off the stretch it walks than this, it makes sure the
// stretch's end is still in a straight line from where it is.
constexpr float kOffPath = 0.3f;
// Steered to less than this part of its step for a while, it is held up,
// and goes its own way for a moment. The while is not everyone's the same,
// so that of two who hold each other up one goes first.
constexpr float kHeld = 0.5f;
constexpr float kPatience = 0.15f;  // seconds, at the least
constexpr float kPushOn = 1.0f;     // seconds

Vec3 lifted(Vec3 p, float lift) { return {p.x, p.y + lift, p.z}; }
}  // namespace

bool NavAgent::set_destination(Vec3 point) {
    destination_ = point;
    return plan();
}

void NavAgent::on_start() { controller_ = game_object().get_component<CharacterController>(); }

void NavAgent::on_disable() { leave_crowd(); }
void NavAgent::on_destroy() { leave_crowd(); }

void NavAgent::join_crowd() {
    if (!avoidance) {
        leave_crowd();
        return;
    }
    Navigation& nav = engine().service<Navigation>();
    if (member_ >= 0 && crowd_serial_ == nav.crowd_serial()) return;
    member_ = -1;
    if (!is_active_and_enabled()) return;
    Crowd* crowd = nav.crowd();
    if (!crowd) return;
    member_ = crowd->join(*this, lifted(transform().position(), -lift_), radius);
    crowd_serial_ = nav.crowd_serial();
}

void NavAgent::leave_crowd() {
    if (member_ < 0) return;
    if (Navigation* nav = engine().find_service<Navigation>(); nav && nav->crowd_serial() == crowd_serial_)
        if (Crowd* crowd = nav->crowd_if_any()) crowd->leave(member_);
    member_ = -1;
}

bool NavAgent::plan() {
    wish_frame_ = kNoWish;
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
    for (size_t i = corners_.size() - 1; i > 0; --i)
        after_[i - 1] = after_[i] + distance(corners_[i - 1], corners_[i]);
    if (status == Navigation::PathStatus::Partial && after_.front() < kNoHeadway) {
        corners_.clear();
        after_.clear();
        report("no way to");
        return false;
    }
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
    wish_frame_ = kNoWish;
    stopped_ = true;
    current_speed_ = 0;
    velocity_ = {};
}

void NavAgent::resume() {
    wish_frame_ = kNoWish;
    stopped_ = false;
}

void NavAgent::reset_path() {
    wish_frame_ = kNoWish;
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

// What the crowd needs of it before it steps: where it stands now (it may
// have been pushed or placed since), and where its path takes it.
Vec3 NavAgent::crowd_wish(float dt) {
    wish(dt);
    if (Crowd* crowd = member_ >= 0 ? engine().service<Navigation>().crowd_if_any() : nullptr) {
        crowd->set_radius(member_, radius);
        crowd->place(member_, lifted(wished_from_, -lift_), velocity_);
    }
    if (!wishing_) return {};
    return (lifted(wished_to_, -lift_) - lifted(wished_from_, -lift_)) / dt;
}

void NavAgent::wish(float dt) {
    const Vec3 start = transform().position();
    if (!corners_.empty() && placed_ && distance(start, last_position_) > kDrift) plan();
    wish_frame_ = engine().frame();
    wished_from_ = start;
    wishing_ = false;
    wished_to_go_ = 0;
    if (corners_.empty() || stopped_ || !(dt > 0)) return;
    walk_own_path(lifted(start, -lift_), dt);
}

// The step along its own path from where it stands, at its speed and
// braking for where it stops: where it would be, and the corner it would
// walk toward then.
void NavAgent::walk_own_path(Vec3 on_mesh, float dt) {
    const float to_go = left_from(on_mesh) - std::max(0.0f, stopping_distance);
    wished_to_go_ = to_go;
    if (to_go <= kArrived) return;
    float wanted = std::max(0.0f, speed);
    if (auto_braking && acceleration > 0) wanted = std::min(wanted, std::sqrt(2 * acceleration * to_go));
    wished_speed_ = acceleration > 0 ? move_towards(current_speed_, wanted, acceleration * dt) : wanted;

    const float budget = std::min(wished_speed_ * dt, to_go);
    float step = budget;
    size_t next = next_;
    Vec3 p = on_mesh;
    while (step > 0 && next < corners_.size()) {
        const Vec3 c = corners_[next];
        const float d = distance(p, c);
        if (d <= step) {
            p = c;
            step -= d;
            if (next + 1 < corners_.size())
                ++next;
            else
                break;
        } else {
            p = p + (c - p) * (step / d);
            step = 0;
        }
    }
    wishing_ = true;
    wished_to_ = lifted(p, lift_);
    wished_next_ = next;
    wished_budget_ = budget - step;
}

void NavAgent::on_frame() {
    const float dt = engine().delta_time();
    join_crowd();
    Crowd* crowd = member_ >= 0 ? engine().service<Navigation>().crowd_if_any() : nullptr;
    if (crowd) crowd->step(engine().frame(), dt);
    const Vec3 start = transform().position();
    // Not in the crowd's step (or moved by someone else since its wish):
    // its own path from here, unsteered.
    if (wish_frame_ != engine().frame() || wished_from_ != start) {
        wish(dt);
        crowd = nullptr;
    }
    if (corners_.empty() || stopped_ || dt <= 0) {
        velocity_ = {};
        return;
    }
    if (!wishing_) {
        velocity_ = {};
        arrive();
        return;
    }
    Vec3 steered_to{};
    const bool steered = crowd && pushing_on_ <= 0 && crowd->steered(member_, steered_to);
    const float wished = wished_budget_;
    take_step(start, steered ? lifted(steered_to, lift_) : wished_to_, steered, dt);
    // Held where it is by those round it (two meeting at a corner, each
    // waiting for the other to go): it goes its own way a while, and the
    // others step round it.
    if (pushing_on_ > 0) {
        pushing_on_ -= dt;
    } else if (steered) {
        Vec3 moved = velocity_ * dt;
        moved.y = 0;
        held_ = moved.length() < kHeld * wished ? held_ + dt : std::max(0.0f, held_ - dt);
        if (held_ >= kPatience * static_cast<float>(1 + member_ % 4)) {
            held_ = 0;
            pushing_on_ = kPushOn;
        }
    }
}

void NavAgent::take_step(Vec3 start, Vec3 target, bool steered, float dt) {
    Transform& tr = transform();
    CharacterController* cc = controller_.get();
    if (cc && cc->is_active_and_enabled())
        cc->move(target - start);
    else
        tr.set_position(target);
    const Vec3 end = tr.position();
    velocity_ = (end - start) / dt;
    if (update_rotation) turn_toward(end - start, dt);
    last_position_ = end;
    placed_ = true;
    current_speed_ = steered ? std::min(wished_speed_, velocity_.length()) : wished_speed_;
    if (!steered) {
        next_ = wished_next_;
        if (wished_to_go_ - wished_budget_ <= kArrived) arrive();
        return;
    }
    keep_to_path(lifted(end, -lift_));
}

// Steered round someone, off the line of its path: past a corner it came
// near, at its stop when near it, and on a path planned again when a wall
// has come between it and the corner it walks toward.
void NavAgent::keep_to_path(Vec3 on_mesh) {
    while (next_ + 1 < corners_.size() && distance(on_mesh, corners_[next_]) <= kCornerReach) ++next_;
    if (left_from(on_mesh) - std::max(0.0f, stopping_distance) <= kNearEnough) {
        arrive();
        return;
    }
    const Vec3 from = next_ > 0 ? corners_[next_ - 1] : corners_.front();
    if (distance(on_mesh, geom::closest_on_segment(from, corners_[next_], on_mesh)) <= kOffPath) return;
    if (!engine().service<Navigation>().in_line(on_mesh, corners_[next_])) plan();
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

UW_DESCRIBE(NavAgent, Component) {
    d.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angular_speed)
        .field("stoppingDistance", &NavAgent::stopping_distance)
        .field("autoBraking", &NavAgent::auto_braking)
        .field("updateRotation", &NavAgent::update_rotation)
        .field("radius", &NavAgent::radius)
        .field("avoidance", &NavAgent::avoidance)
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
