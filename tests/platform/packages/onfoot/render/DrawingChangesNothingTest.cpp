// Views never change game state: the same scene stepped the same frames
// ends the same, to the bit, whether a picture is drawn after every frame
// or never. The scene has what a picture reads on the way: clips fading
// into one another, particles on the move, a turret's shots in flight with
// their tracers and flashes.

#include <cstdio>
#include <string>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "platform/view/ParticleSystem.h"
#include "support/Offscreen.h"

namespace {

using uw::Vec3;

// Switches its body's clip every half second, cross-fading.
class Fidget : public uw::Component {
    UW_COMPONENT(Fidget)
public:
    uw::Ref<uw::AnimationPlayer> body;
    void on_frame() override {
        const int beat = static_cast<int>(uw::engine().time() * 2);
        body->cross_fade(beat % 2 == 0 ? "walk" : "aim", 0.3f);
    }
};
UW_DESCRIBE(Fidget, uw::Component) {}

std::string bits(float v) {
    char out[32];
    std::snprintf(out, sizeof out, "%a ", static_cast<double>(v));
    return out;
}

// 300 frames of the scene, drawn after each one when `pictures` is given;
// what the game holds at the end, written out bit for bit.
std::string run(uw::testing::Offscreen* pictures) {
    uw::Engine engine;
    uw::LookLibrary& library = engine.service<uw::LookLibrary>();
    uw::LookPart glow;
    glow.material = uw::Material::Glow;
    glow.emissive = {1, 0.8f, 0.3f};
    library.define("Projectile", {glow});
    library.define("MuzzleFlash", {glow});
    auto made = std::make_unique<uw::Scene>(0, "Test");
    uw::Scene& s = *made;
    uw::GameObject& eye = s.create_object("Camera");
    eye.set_tag(uw::Camera::kMainCameraTag);
    eye.transform().set_position({0, 3, -12});
    eye.add_component<uw::Camera>();

    uw::GameObject& target = s.create_object("Player");
    target.set_tag("Player");
    target.transform().set_position({3, 0, 6});
    target.add_component<uw::CharacterController>();
    auto& health = target.add_component<uw::CharacterHealth>();
    health.max_health = 1e6f;

    uw::GameObject& gunman = s.create_object("Gunman");
    gunman.add_component<uw::CharacterController>();
    auto& body = gunman.add_component<uw::AnimationPlayer>();
    body.add_clip("walk", 1.1f, uw::WrapMode::Loop).add_clip("aim", 1, uw::WrapMode::Loop);
    gunman.add_component<Fidget>().body = body;
    auto& look = gunman.add_component<uw::Look>();
    look.add(uw::Primitive::Capsule, {0, 0.9f, 0}, {0.5f, 1.8f, 0.5f}, {0.8f, 0.1f, 0.1f}, "body");
    look.add_pose("walk", {"walk"}).parts.push_back({"body", {}, {}, {20, 0, 0}});
    look.casts_shadow = true;
    uw::GameObject& head = s.create_object("Turret", &gunman);
    head.transform().set_local_position({0, 1.2f, 0});
    head.add_component<uw::SphereCollider>().radius = 20;
    head.get_component<uw::SphereCollider>()->is_trigger = true;
    auto& turret = head.add_component<uw::SimpleTurret>();
    turret.fire_rate = 4;
    turret.projectile.speed = 8;
    turret.muzzle_location = &s.create_object("Muzzle", &head);

    uw::GameObject& smoke = s.create_object("Smoke");
    smoke.transform().set_position({-2, 1, 4});
    auto& puff = smoke.add_component<uw::ParticleSystem>();
    puff.settings.looping = true;
    puff.settings.rate = 30;
    puff.settings.lifetime = 0.7f;
    puff.settings.start_speed = 1.3f;

    engine.run_scene(std::move(made));
    for (int frame = 0; frame < 300; ++frame) {
        engine.step();
        if (pictures) pictures->draw(s);
    }
    std::string out;
    for (const auto& line : engine.log().lines()) out += line.text + "\n";
    for (const uw::AnimationState& st : body.states()) out += st.name + " " + bits(st.weight) + bits(st.time);
    for (const uw::Particle& p : puff.particles()) out += bits(p.position.z) + bits(p.age);
    out += "health " + bits(health.health()) + "objects " + std::to_string(s.all_objects().size());
    return out;
}

TEST(Views, DrawingEveryFrameChangesNothingInTheGame) {
    uw::testing::Offscreen pictures;
    UW_OPEN_OR_SKIP(pictures, 160, 90);
    const std::string drawn = run(&pictures);
    EXPECT_EQ(drawn.find("health " + bits(1e6f)), std::string::npos)
        << "the turret's shots have landed: " << drawn;
    EXPECT_EQ(drawn, run(nullptr));
}

}  // namespace
