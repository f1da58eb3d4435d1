#pragma once
// One lane of the road network: waypoints in driving order, authored in
// the lane object's own space. Traffic cars drive it point to point at a
// distance along it (metres from the first point). A looping lane leads
// from its last point back to its first; an open one hands its cars on to
// one of its next lanes, picked at random, or stops them at its end.
//
// The lane reads its points when it is enabled; call rebuild() after
// moving it or changing its points while it runs.

#include <vector>

#include "platform/core/Describe.h"

namespace uw {

class TrafficLane : public Component {
    UW_COMPONENT(TrafficLane)
public:
    std::vector<Vec3> points;  // in the lane object's space, in driving order
    bool loop = false;
    std::vector<Ref<TrafficLane>> next_lanes;

    // Metres from the first point to the last (back to the first, looping).
    float length() const;
    // A distance along the lane brought into it: wrapped round a loop,
    // held to the ends of an open lane.
    float wrap(float distance) const;
    Vec3 position_at(float distance) const;
    // The way the lane runs there (unit length; forward for a lane of one
    // point).
    Vec3 direction_at(float distance) const;
    // The distance along the lane of the point of it nearest to `p`, and
    // how far `p` is from it.
    float closest(Vec3 p, float* off = nullptr) const;
    // The distances of its waypoints strictly between `from` and `to`, in
    // order; a loop's points repeat every lap.
    void waypoints_between(float from, float to, std::vector<float>& out) const;

    void rebuild();

    void on_enable() override;
    void on_disable() override;

private:
    void build() const;
    size_t segment_at(float distance) const;

    mutable bool built_ = false;
    mutable std::vector<Vec3> path_;    // world points; a loop repeats its first at the end
    mutable std::vector<float> along_;  // distance of each path point
};

}  // namespace uw
