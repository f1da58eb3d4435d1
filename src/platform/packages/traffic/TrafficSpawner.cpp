#include "platform/packages/traffic/TrafficSpawner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/packages/traffic/TrafficNetwork.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/view/Camera.h"

namespace uw {

UW_DESCRIBE(TrafficSpawner, Component) {
    d.field("cars", &TrafficSpawner::cars)
        .field("count", &TrafficSpawner::count)
        .field("radius", &TrafficSpawner::radius)
        .field("min_distance", &TrafficSpawner::min_distance)
        .field("clearance", &TrafficSpawner::clearance)
        .field("spacing", &TrafficSpawner::spacing)
        .field("interval", &TrafficSpawner::interval)
        .field("camera", &TrafficSpawner::camera)
        .property<int32_t>("on_road", [](TrafficSpawner& s) { return s.on_road(); })
        .op("Refresh", &TrafficSpawner::refresh);
}

namespace {
// Places tried for one car before the spawner gives up until next check.
constexpr int kTriesPerCar = 24;
// However long a lane, no more places than this are looked at on it.
constexpr float kMaxPlacesPerLane = 4096;
// A new car's footprint is tested this far above the road, clear of it.
constexpr float kGroundGap = 0.15f;

float across_ground(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool on_the_road(const TrafficCar* c) { return c && c->is_active_and_enabled(); }
}  // namespace

int32_t TrafficSpawner::on_road() const {
    int32_t n = 0;
    for (const Ref<TrafficCar>& r : cars)
        if (on_the_road(r.get())) ++n;
    return n;
}

Camera* TrafficSpawner::view_camera() const {
    if (camera) return camera.get();
    // The camera it rides on, while the player looks through it; else the
    // one the player does look through.
    Camera* above = game_object().get_component_in_parent<Camera>();
    if (above && above->is_active_and_enabled()) return above;
    if (Camera* main = Camera::main()) return main;
    return above;
}

bool TrafficSpawner::in_sight(const Camera& cam, Vec3 at, Quat facing, Vec3 size) {
    // Its middle and the corners of its box: a car half in view is in view.
    const Vec3 half = size * 0.5f;
    if (cam.in_view(cam.world_to_viewport(at + Vec3{0, half.y, 0}))) return true;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? size.y : 0.0f, (i & 4) ? half.z : -half.z};
        if (cam.in_view(cam.world_to_viewport(at + facing * corner))) return true;
    }
    return false;
}

void TrafficSpawner::on_physics_step() {
    const double now = engine().time();
    if (now + 1e-9 < next_check_) return;
    next_check_ = now + std::max(0.0f, interval);
    refresh();
}

void TrafficSpawner::gather_places(Vec3 centre, std::vector<Place>& out) const {
    const float outer = radius * 0.9f;
    for (TrafficLane* lane : TrafficNetwork::get().lanes()) {
        const float len = lane->length();
        if (len <= 0) continue;
        const float step = std::max({spacing, 1.0f, len / kMaxPlacesPerLane});
        // A loop's end is its start again; an open lane's last metres lead
        // nowhere a new car should begin.
        for (float along = step * 0.5f; along < len; along += step) {
            const float d = across_ground(lane->position_at(along), centre);
            if (d >= min_distance && d <= outer) out.push_back({lane, along});
        }
    }
}

bool TrafficSpawner::free_at(const TrafficCar& car, const Place& p, Vec3 at, Quat facing) const {
    const float len = p.lane->length();
    for (const TrafficCar* other : TrafficNetwork::get().cars()) {
        if (other == &car) continue;
        if (other->lane.get() == p.lane) {
            // Along its own lane a car needs the clearance ahead and behind;
            // beside it, on the next lane over, it may drive level.
            float gap = std::fabs(other->lane_position() - p.along);
            if (p.lane->loop) gap = std::min(gap, len - gap);
            if (gap < clearance) return false;
        } else if (across_ground(other->transform().position(), at) < std::max(car.size.z, other->size.z)) {
            return false;  // where lanes meet or cross
        }
    }
    const Vec3 half = car.size * 0.5f;
    const Vec3 middle = at + facing * Vec3{0, half.y + kGroundGap, 0};
    return engine().service<PhysicsWorld>().overlap_box(middle, half, facing).empty();
}

bool TrafficSpawner::bring_out(TrafficCar& car, std::vector<Place>& places, Camera* cam) {
    Random& random = engine().random();
    for (int tries = 0; tries < kTriesPerCar && !places.empty(); ++tries) {
        const auto i = static_cast<size_t>(random.range(0, static_cast<int32_t>(places.size())));
        const Place p = places[i];
        places[i] = places.back();
        places.pop_back();
        const Vec3 at = p.lane->position_at(p.along);
        const Quat facing = Quat::look_rotation(p.lane->direction_at(p.along));
        if (cam && in_sight(*cam, at, facing, car.size)) continue;
        if (!free_at(car, p, at, facing)) continue;
        car.place(*p.lane, p.along);
        car.game_object().set_active(true);
        return true;
    }
    return false;
}

void TrafficSpawner::refresh() {
    const Vec3 centre = transform().position();
    for (const Ref<TrafficCar>& r : cars) {
        TrafficCar* c = r.get();
        if (!on_the_road(c) || across_ground(c->transform().position(), centre) <= radius) continue;
        c->parking_ = true;
        c->game_object().set_active(false);
        c->parking_ = false;
    }

    int32_t missing = std::max(0, count) - on_road();
    if (missing <= 0) return;
    std::vector<Place> places;
    gather_places(centre, places);
    Camera* cam = view_camera();
    for (const Ref<TrafficCar>& r : cars) {
        if (missing <= 0 || places.empty()) break;
        TrafficCar* c = r.get();
        if (!c || c->withdrawn_ || c->game_object().active_self()) continue;
        if (bring_out(*c, places, cam)) --missing;
    }
}

}  // namespace uw
