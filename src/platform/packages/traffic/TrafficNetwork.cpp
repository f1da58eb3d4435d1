#include "platform/packages/traffic/TrafficNetwork.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"

namespace uw {

namespace {
template <class T>
void add_once(std::vector<Ref<T>>& list, T& item) {
    // An earlier entry for the same item goes first, so joining twice leaves one entry, now last
    // in order.
    std::erase_if(list, [&item](const Ref<T>& r) { return r.is_none() || r.get() == &item; });
    list.emplace_back(&item);
}
template <class T>
void drop(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&item](const Ref<T>& r) { return r.is_none() || r.get() == &item; });
}
// The result is a fresh vector, so lanes or cars may join and leave while a caller walks it.
template <class T>
std::vector<T*> live(const std::vector<Ref<T>>& list) {
    std::vector<T*> out;
    out.reserve(list.size());
    for (const Ref<T>& r : list)
        if (T* t = r.get()) out.push_back(t);
    return out;
}
}  // namespace

TrafficNetwork& TrafficNetwork::get() { return Engine::current().service<TrafficNetwork>(); }

TrafficNetwork* TrafficNetwork::find() {
    // Null without an engine as well as without a network, so callers must test the result.
    Engine* e = Engine::current_or_null();
    return e ? e->find_service<TrafficNetwork>() : nullptr;
}

void TrafficNetwork::add_lane(TrafficLane& lane) { add_once(lanes_, lane); }
void TrafficNetwork::remove_lane(TrafficLane& lane) { drop(lanes_, lane); }
void TrafficNetwork::add_car(TrafficCar& car) {
    remove_car(car);  // one that joins again goes to the end
    car.network_slot_ = static_cast<int32_t>(cars_.size());
    cars_.emplace_back(&car);
}

void TrafficNetwork::remove_car(TrafficCar& car) {
    const int32_t slot = car.network_slot_;
    if (slot < 0 || static_cast<size_t>(slot) >= cars_.size() ||
        cars_[static_cast<size_t>(slot)].get() != &car)
        return;
    cars_[static_cast<size_t>(slot)].reset();
    car.network_slot_ = -1;
    if (++holes_ * 2 > cars_.size()) compact_cars();
}

void TrafficNetwork::compact_cars() {
    size_t kept = 0;
    for (Ref<TrafficCar>& r : cars_)
        if (TrafficCar* c = r.get()) {
            c->network_slot_ = static_cast<int32_t>(kept);
            cars_[kept++] = r;
        }
    cars_.resize(kept);
    holes_ = 0;
}

std::vector<TrafficLane*> TrafficNetwork::lanes() const { return live(lanes_); }
std::vector<TrafficCar*> TrafficNetwork::cars() const { return live(cars_); }

TrafficLane* TrafficNetwork::nearest_lane(Vec3 p, float& along) const {
    TrafficLane* best = nullptr;
    float best_off = 0;
    for (TrafficLane* lane : lanes()) {
        float off = 0;
        const float s = lane->closest(p, &off);
        // On a tie the earlier lane stays; without lanes `along` is left unwritten.
        if (!best || off < best_off) {
            best = lane;
            best_off = off;
            along = s;
        }
    }
    return best;
}

}  // namespace uw
