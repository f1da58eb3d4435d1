#pragma once
// The road network of the running scene: the lanes that are enabled and
// the traffic cars on them, in the order they joined, so that cars find a
// lane to join and spawners see where cars already are.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Engine;
class TrafficCar;
class TrafficLane;

class TrafficNetwork : public Service {
public:
    TrafficNetwork() = default;
    explicit TrafficNetwork(Engine&) {}

    static TrafficNetwork& get();   // the running engine's, made on first use
    static TrafficNetwork* find();  // never makes one

    void add_lane(TrafficLane& lane);
    void remove_lane(TrafficLane& lane);
    void add_car(TrafficCar& car);
    void remove_car(TrafficCar& car);

    std::vector<TrafficLane*> lanes() const;
    std::vector<TrafficCar*> cars() const;  // on the road now
    // The lane passing nearest to `p`, with the distance along it; none
    // without lanes.
    TrafficLane* nearest_lane(Vec3 p, float& along) const;
    // A running number for cars that take turns.
    uint32_t take_turn() { return turns_++; }

private:
    void compact_cars();

    std::vector<Ref<TrafficLane>> lanes_;
    // The cars in the order they joined; one that left leaves a hole (none),
    // closed up once there are as many holes as cars, so that a town's cars
    // come and go each in a step of its own.
    std::vector<Ref<TrafficCar>> cars_;
    size_t holes_ = 0;
    uint32_t turns_ = 0;
};

}  // namespace uw
