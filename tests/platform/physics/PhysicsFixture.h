#pragma once
// A running engine for the physics tests: objects that note every contact
// they hear in one journal, and the usual pieces of a scene.

#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/EngineFixture.h"

namespace uw::testing {

// Writes every contact call it gets into the journal of its test, as
// "Object: enter Other", "Object: exit Other", "Object: hit Other".
class ContactLog : public Component, public ContactListener {
    UW_COMPONENT(ContactLog)
public:
    std::vector<std::string>* out = nullptr;
    Collision last_hit;
    int hits = 0;

    void on_trigger_enter(Collider& other) override { note("enter " + other.name()); }
    void on_trigger_exit(Collider& other) override { note("exit " + other.name()); }
    void on_collision_enter(const Collision& c) override {
        last_hit = c;
        ++hits;
        note("hit " + c.collider->name());
    }

private:
    void note(const std::string& what) {
        if (out) out->push_back(name() + ": " + what);
    }
};

class PhysicsTest : public EngineTest {
public:
    std::vector<std::string> events;
    PhysicsWorld& world() { return engine.service<PhysicsWorld>(); }

    // An object that notes what it hears.
    GameObject& make(Scene& s, const std::string& name, Vec3 at, GameObject* parent = nullptr) {
        GameObject& o = s.create_object(name, parent);
        if (parent)
            o.transform().set_local_position(at);
        else
            o.transform().set_position(at);
        o.add_component<ContactLog>().out = &events;
        return o;
    }
    // A trigger zone: a box standing still.
    GameObject& zone(Scene& s, Vec3 at, Vec3 size = {2, 2, 2}, const std::string& name = "Zone") {
        GameObject& o = make(s, name, at);
        auto& box = o.add_component<BoxCollider>();
        box.size = size;
        box.is_trigger = true;
        return o;
    }
    GameObject& walker(Scene& s, Vec3 at, const std::string& name = "Walker") {
        GameObject& o = make(s, name, at);
        o.add_component<CharacterController>();
        return o;
    }
    // A box whose top face is at `top`.
    GameObject& block(Scene& s, const std::string& name, Vec3 centre, Vec3 size) {
        GameObject& o = make(s, name, centre);
        o.add_component<BoxCollider>().size = size;
        return o;
    }
    GameObject& ground(Scene& s) { return block(s, "Ground", {0, -0.5f, 0}, {200, 1, 200}); }

    void physics_step() {
        engine.set_frame_time(Engine::fixed_delta_time());
        engine.step();
    }
    // Walks a controller the way a character does, a frame at a time:
    // `velocity` (metres per second) across the ground, falling at
    // `gravity` whenever nothing holds it up.
    void walk(CharacterController& cc, Vec3 velocity, int frames, float gravity = 20) {
        const float dt = static_cast<float>(Engine::fixed_delta_time());
        for (int i = 0; i < frames; ++i) {
            fall_ = cc.is_grounded() ? gravity * dt : fall_ + gravity * dt;
            cc.move(velocity * dt + Vec3{0, -fall_ * dt, 0});
            if (cc.is_grounded()) fall_ = 0;
            physics_step();
        }
    }

private:
    float fall_ = 0;
};

}  // namespace uw::testing
