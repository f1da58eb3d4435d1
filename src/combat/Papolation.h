#pragma once
// A civilian on a navigation agent, going from one target point to
// another: a civilian (tagged "Civilian") sets off for a random point at
// start; whoever it is, each time it walks into a point's volume (tagged
// "CivilainPoint", any point, not only the one it heads for) it is sent to
// a random point other than the one it was last sent to.
//
// With fewer than two points there is no other point to go to: a walker
// with one point heads for it and stays there, one with none stands.

#include <cstdint>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/ContactListener.h"

class Papolation : public uw::Component, public uw::ContactListener {
    UW_COMPONENT(Papolation)
public:
    uw::Ref<uw::NavAgent> me;                            // found at start
    std::vector<uw::Ref<uw::GameObject>> TargetPoiints;  // placed on the navigation mesh
    int32_t currentPosition = 0;                         // the point it was last sent to

    void on_start() override;
    void on_trigger_enter(uw::Collider& other) override;

private:
    void GoTo(int32_t point);
    int32_t points() const { return static_cast<int32_t>(TargetPoiints.size()); }
};
