#include "platform/view/Look.h"

#include "support/EngineFixture.h"

namespace {

using uw::Vec3;
using Looks = uw::testing::EngineTest;

// A figure standing on its origin: a head, and an arm hanging from its
// shoulder at 1.4 m.
uw::Look& figure(uw::GameObject& o) {
    auto& look = o.add_component<uw::Look>();
    look.add(uw::Primitive::Sphere, {0, 1.7f, 0}, {0.3f, 0.3f, 0.3f}, {1, 1, 1}, "head");
    look.add(uw::Primitive::Capsule, {0.3f, 1.1f, 0}, {0.1f, 0.6f, 0.1f}, {1, 1, 1}, "arm").pivot = {0, 0.3f,
                                                                                                     0};
    uw::Pose& aim = look.add_pose("aim", {"ShootForward", "ShootStand"});
    aim.parts.push_back({"arm", {}, {-90, 0, 0}, {}});
    uw::Pose& down = look.add_pose("down", {"DieBackShootStanding"});
    down.offset = {0, 0.2f, 0};
    down.rotation = {-90, 0, 0};  // on his back
    uw::Pose& walk = look.add_pose("walk", {"Walking"});
    walk.parts.push_back({"arm", {}, {}, {30, 0, 0}});
    return look;
}

TEST_F(Looks, APoseTurnsItsPartsAboutTheirPivotsAndTheWholeFigureAboutItsOrigin) {
    uw::Look& look = figure(object("Gunman"));
    const size_t head = 0, arm = 1;
    EXPECT_EQ(look.pose_for("ShootStand"), 0);
    EXPECT_EQ(look.pose_for("idle"), -1);

    EXPECT_TRUE(uw::near(look.place(arm).position, {0.3f, 1.1f, 0})) << "no pose: as authored";
    uw::PoseBlend aiming;
    aiming.first = look.pose_for("ShootForward");
    EXPECT_TRUE(uw::near(look.place(arm, aiming).position, {0.3f, 1.4f, 0.3f}, 1e-3f))
        << "raised ahead from the shoulder";
    EXPECT_TRUE(uw::near(look.place(head, aiming).position, {0, 1.7f, 0})) << "a part the pose does not name";

    uw::PoseBlend lying;
    lying.first = look.pose_for("DieBackShootStanding");
    const uw::PlacedPart down = look.place(head, lying);
    EXPECT_TRUE(uw::near(down.position, {0, 0.2f, -1.7f}, 1e-3f)) << uw::to_text(down.position);

    // Halfway through a cross-fade from standing to lying, the head is
    // halfway along.
    uw::PoseBlend falling = lying;
    falling.first = -1;
    falling.second = lying.first;
    falling.second_weight = 0.5f;
    EXPECT_TRUE(uw::near(look.place(head, falling).position, {0, 0.95f, -0.85f}, 1e-3f));

    // A swing rocks the arm to either side once a stride.
    uw::PoseBlend walking;
    walking.first = look.pose_for("Walking");
    walking.first_phase = 0.25f;
    const float ahead = look.place(arm, walking).position.z;
    walking.first_phase = 0.75f;
    const float behind = look.place(arm, walking).position.z;
    EXPECT_NEAR(ahead, -behind, 1e-4f);
    EXPECT_NEAR(std::fabs(ahead), 0.3f * std::sin(30 * uw::kDegToRad), 1e-3f);
}

TEST_F(Looks, TheBoundsHoldEveryPartInEveryPose) {
    uw::Look& look = figure(object("Gunman"));
    const uw::LookBounds& b = look.bounds();
    for (int pose = -1; pose < static_cast<int>(look.poses.size()); ++pose)
        for (float phase : {0.0f, 0.25f, 0.5f, 0.75f})
            for (size_t part = 0; part < look.parts.size(); ++part) {
                uw::PoseBlend blend;
                blend.first = pose;
                blend.first_phase = phase;
                const uw::PlacedPart p = look.place(part, blend);
                EXPECT_LE(uw::distance(p.position, b.centre) + p.size.length() / 2, b.radius + 1e-4f)
                    << "part " << part << " in pose " << pose;
            }
    EXPECT_NEAR(b.rest_max.y, 1.85f, 1e-4f) << "the head's top, as authored";
    look.add(uw::Primitive::Box, {0, 5, 0}, {1, 1, 1}, {1, 1, 1});
    EXPECT_GE(look.bounds().rest_max.y, 5.5f) << "a part added since counts";
}

TEST_F(Looks, TheDrawablesAreTheLooksEnabledOnActiveObjects) {
    std::vector<uw::Look*> looks;
    for (const char* name : {"A", "B", "C", "D"}) looks.push_back(&figure(object(name)));
    const auto listed = [&] {
        std::vector<std::string> names;
        for (const auto& ref : engine.service<uw::Drawables>().looks())
            if (ref) names.push_back(ref->game_object().name());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C", "D"}));
    looks[0]->set_enabled(false);
    looks[2]->game_object().set_active(false);
    engine.destroy_now(looks[3]->game_object());
    EXPECT_EQ(listed(), (std::vector<std::string>{"B"}));
    looks[0]->set_enabled(true);
    looks[2]->game_object().set_active(true);
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Looks, TheLibraryAttachesTheLooksItDefines) {
    uw::LookLibrary& library = engine.service<uw::LookLibrary>();
    uw::LookPart flash;
    flash.shape = uw::Primitive::Sphere;
    flash.material = uw::Material::Glow;
    flash.emissive = {1, 0.8f, 0.3f};
    library.define("MuzzleFlash", {flash});
    uw::GameObject& shot = object("MuzzleFlash");
    uw::Look* look = library.attach(shot, "MuzzleFlash");
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->parts.size(), 1u);
    EXPECT_EQ(look->parts[0].material, uw::Material::Glow);
    EXPECT_EQ(library.attach(shot, "Smoke"), nullptr);
    EXPECT_EQ(shot.get_components<uw::Look>().size(), 1u);

    // Turned to fly east, a tracer along its +z lies along +x.
    look->parts[0].offset = {0, 0, 1};
    look->turn_parts(uw::Quat::look_rotation(Vec3::right()));
    EXPECT_TRUE(uw::near(look->parts[0].offset, {1, 0, 0}));
}

}  // namespace
