/*
 * Turns a lane's points into a world-space path with a running distance at each point, and answers
 * questions about it by distance. The queries call build(), which does its work once and keeps the
 * result until rebuild() marks it stale, so a moved object has no effect before then. A distance
 * passes through wrap(), segment_at() picks the stretch it falls in, and the position or direction
 * comes from that stretch's two ends. Enabling and disabling also enter the lane in the
 * TrafficNetwork and take it out.
 */
#include "platform/packages/traffic/TrafficLane.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Geometry.h"
#include "platform/packages/traffic/TrafficNetwork.h"

namespace uw {

UW_DESCRIBE(TrafficLane, Component) {
    d.field("points", &TrafficLane::points)
        .field("loop", &TrafficLane::loop)
        .field("next_lanes", &TrafficLane::next_lanes);
}

void TrafficLane::rebuild() { built_ = false; }

void TrafficLane::build() const {
    if (built_) return;
    built_ = true;
    path_.clear();
    along_.clear();
    for (const Vec3& p : points) path_.push_back(transform().transform_point(p));
    // A lane without points still gets one, so front() and back() are valid in every query.
    if (path_.empty()) path_.push_back(transform().position());
    if (loop && path_.size() > 1) path_.push_back(path_.front());
    float total = 0;
    along_.push_back(0);
    for (size_t i = 1; i < path_.size(); ++i) {
        total += distance(path_[i - 1], path_[i]);
        along_.push_back(total);
    }
}

float TrafficLane::length() const {
    build();
    return along_.back();
}

float TrafficLane::wrap(float d) const {
    const float len = length();
    // A zero length would make fmod return NaN, and a non-finite distance would spoil the segment
    // search.
    if (len <= 0 || !std::isfinite(d)) return 0;
    if (!loop) return clamp(d, 0.0f, len);
    d = std::fmod(d, len);
    // fmod keeps the sign: on a loop of 100, -130 gives -30 and comes out as 70.
    return d < 0 ? d + len : d;
}

size_t TrafficLane::segment_at(float d) const {
    // The last path point whose distance is not beyond d, kept off the end.
    const auto it = std::upper_bound(along_.begin(), along_.end(), d);
    // With along_ {0, 10, 25}, d = 10 gives segment 1; d = 25 gives 2, held to 1 below so that i +
    // 1 exists.
    const size_t i = it == along_.begin() ? 0 : static_cast<size_t>(it - along_.begin()) - 1;
    return std::min(i, path_.size() >= 2 ? path_.size() - 2 : size_t{0});
}

Vec3 TrafficLane::position_at(float d) const {
    build();
    if (path_.size() < 2) return path_.front();
    d = wrap(d);
    const size_t i = segment_at(d);
    const float span = along_[i + 1] - along_[i];
    // Repeated points make a stretch of no length, which must not be divided by.
    return span > 0 ? lerp(path_[i], path_[i + 1], (d - along_[i]) / span) : path_[i];
}

Vec3 TrafficLane::direction_at(float d) const {
    build();
    if (path_.size() < 2) return transform().forward();
    const size_t i = segment_at(wrap(d));
    const Vec3 v = path_[i + 1] - path_[i];
    return v.sqr_length() > 1e-12f ? v.normalized() : transform().forward();
}

float TrafficLane::closest(Vec3 p, float* off) const {
    build();
    float best_d = distance(p, path_.front()), best_s = 0;
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        const Vec3 q = geom::closest_on_segment(path_[i], path_[i + 1], p);
        const float dd = distance(p, q);
        if (dd < best_d) {
            best_d = dd;
            best_s = along_[i] + distance(path_[i], q);
        }
    }
    if (off) *off = best_d;
    return wrap(best_s);
}

// Appends to `out` without clearing it.
void TrafficLane::waypoints_between(float from, float to, std::vector<float>& out) const {
    build();
    const float len = along_.back();
    // Written as a negation so that NaN is turned away too.
    if (len <= 0 || !(to > from)) return;
    // An open lane's points stand once; a loop's come round every lap.
    const float first_lap = loop ? std::floor(from / len) : 0;
    // A look far round a short loop needs no more than a lap or two.
    const float last_lap = loop ? std::min(std::floor(to / len), first_lap + 2) : 0;
    for (float lap = first_lap; lap <= last_lap; ++lap)
        for (size_t i = 0; i < along_.size(); ++i) {
            if (loop && i + 1 == along_.size()) continue;  // the first point again
            // On a loop of 30 with points at 0, 10 and 20, looking from 25 to 45 gives 30 and 40,
            // unwrapped and so still comparable with `from`.
            const float d = along_[i] + lap * len;
            if (d > from && d < to) out.push_back(d);
        }
}

void TrafficLane::on_enable() {
    rebuild();
    TrafficNetwork::get().add_lane(*this);
}

void TrafficLane::on_disable() {
    if (TrafficNetwork* n = TrafficNetwork::find()) n->remove_lane(*this);
}

}  // namespace uw
