#pragma once
// Mixed into a component that wants to hear of the contacts of the
// colliders on its object (and, on a body's object, of the colliders below
// it that move with the body): triggers entered and left, and solid
// colliders first touched. The physics world tells each listener after the
// movement of a step; see PhysicsWorld.h for who hears what, and when.

namespace uw {

class Collider;
struct Collision;

class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*contact*/) {}
};

}  // namespace uw
