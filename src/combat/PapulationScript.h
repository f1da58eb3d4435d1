#pragma once
// A walker that goes straight ahead through its character controller, at
// its own speed and without gravity, and turns right by 90 degrees in every
// frame in which a line between its children "start" and "end" (placed
// ahead of it, clear of its own colliders) meets something. It sets off on
// a random heading: as it stands, or turned left, right or about.

#include "platform/core/Describe.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

class PapulationScript : public uw::Component {
    UW_COMPONENT(PapulationScript)
public:
    uw::Ref<uw::CharacterController> controller;  // found at start
    uw::Ref<uw::GameObject> myTransform;          // its own, at start
    uw::Ref<uw::GameObject> start;                // the child "start", at start
    uw::Ref<uw::GameObject> end;                  // the child "end", at start
    float moveSpeed = 5;                          // units a second
    uw::RaycastHit hit;                           // what the last probe met

    void on_start() override;
    void on_frame() override;

private:
    void Face(float yaw);
};
