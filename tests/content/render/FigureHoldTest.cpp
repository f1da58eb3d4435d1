// How the figures hold their guns: a long gun at the shoulder with the
// left hand under its barrel, a pistol out in both hands, each gun of the
// player's as its own. Read from the parts as the aim places them, and
// drawn from the side and the front.
//
// With UW_PICTURES=DIR in the environment the figures are also drawn
// there (holds_front.png, and holds_side_0.png to holds_side_5.png: a
// gunman walking, one aiming, then the player with each gun), to look at.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/kit/Looks.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "support/EngineFixture.h"
#include "support/Offscreen.h"

namespace {

namespace looks = kit::looks;
using uw::Vec3;

// The parts of one name as a pose places them, in the look's space.
struct Placed {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    Vec3 last{};  // the centre of the last part of that name (a hand: the forearm's last)
};

Placed placed(const uw::Look& look, const std::string& part, const uw::PoseBlend& blend) {
    Placed out;
    for (size_t i = 0; i < look.parts.size(); ++i) {
        if (look.parts[i].part != part) continue;
        const uw::PlacedPart p = look.place(i, blend);
        const Vec3 e = p.reach();
        out.lo = uw::min(out.lo, p.position - e);
        out.hi = uw::max(out.hi, p.position + e);
        out.last = p.position;
    }
    return out;
}

class FigureHolds : public uw::testing::EngineTest {
protected:
    uw::Look& figure(const std::string& name, looks::Figure who, Vec3 at, const char* clip = "ShootStand") {
        uw::GameObject& o = object(name);
        o.transform().set_position(at);
        uw::Look& look = looks::figure(o, who);
        auto& clips = o.add_component<uw::AnimationPlayer>();
        clips.add_clip(clip, 1, uw::WrapMode::Loop);
        clips.play(clip);
        return look;
    }
    // The player's figure with that gun on a weapon's object under it, as
    // the mission puts it there.
    uw::Look& player(const std::string& name, looks::Gun gun, Vec3 at) {
        uw::GameObject& o = object(name);
        o.transform().set_position(at);
        looks::figure(o, looks::Figure::Player);
        uw::GameObject& weapon = object(name + "Gun", &o);
        weapon.transform().set_local_position({0.3f, 1.4f, 0.4f});
        return looks::held_gun(weapon, gun);
    }
    void draw_from(const std::string& name, Vec3 eye, Vec3 euler) {
        uw::GameObject& o = object(name);
        o.set_tag(uw::Camera::kMainCameraTag);
        o.transform().set_position(eye);
        o.transform().set_euler_angles(euler);
        o.add_component<uw::Camera>().far_clip = 100;
        engine.step();
        const uw::render::Image image = pictures.draw(scene());
        if (const char* dir = std::getenv("UW_PICTURES")) {
            std::string error;
            EXPECT_TRUE(uw::render::write_png(std::string(dir) + "/" + name + ".png", image, error)) << error;
        }
        o.set_active(false);
    }
    uw::testing::Offscreen pictures;
};

TEST_F(FigureHolds, ALongGunRestsAtTheShoulderWithTheLeftHandUnderItsBarrel) {
    uw::Look& gunman = figure("Gunman", looks::Figure::Gunman, {});
    uw::PoseBlend aim;
    aim.first = gunman.pose_for("ShootStand");
    ASSERT_GE(aim.first, 0);
    const Placed gun = placed(gunman, "gun", aim), left = placed(gunman, "forearm_left", aim),
                 right = placed(gunman, "forearm_right", aim);
    EXPECT_LT(gun.hi.y - gun.lo.y, 0.35f) << "level";
    EXPECT_GT(gun.hi.z - gun.lo.z, 0.8f) << "pointing ahead";
    EXPECT_LT(gun.lo.z, 0.12f) << "its stock against the chest, not held out before it";
    EXPECT_GT(gun.lo.z, -0.1f) << "nor through it";
    EXPECT_GT(gun.hi.y, 1.4f) << "at the shoulder, not the chest";
    EXPECT_GT(left.last.z, right.last.z + 0.15f) << "the left hand ahead of the right";
    EXPECT_LT(left.last.y, gun.hi.y - 0.05f) << "under the gun";
    EXPECT_NEAR(left.last.x, (gun.lo.x + gun.hi.x) / 2, 0.08f) << "under its barrel, not beside it";

    // Walking, it is carried in both hands, its muzzle down: not swung in one.
    uw::PoseBlend walk;
    walk.first = gunman.pose_for("Walking");
    walk.first_phase = 0.25f;  // a swing at its widest
    const Placed carried = placed(gunman, "gun", walk), hand = placed(gunman, "forearm_left", walk);
    EXPECT_GT(carried.hi.z - carried.lo.z, 0.6f) << "pointing ahead and down, not hanging";
    EXPECT_GT(hand.last.z, 0.3f) << "the left hand on it";
    EXPECT_LT(carried.hi.y, 1.5f) << "its stock at the shoulder, not raised";
    EXPECT_LT(carried.lo.y, 1.0f) << "its muzzle down";
}

TEST_F(FigureHolds, EachOfThePlayersGunsIsHeldAsItsKind) {
    const struct {
        looks::Gun gun;
        float shortest, longest;
        bool both_hands_together;  // a pistol; the long guns the left hand ahead
    } kGuns[] = {{looks::Gun::Pistol, 0.15f, 0.35f, true},
                 {looks::Gun::Rifle, 0.8f, 1.0f, false},
                 {looks::Gun::MachineGun, 0.9f, 1.2f, false},
                 {looks::Gun::Shotgun, 0.9f, 1.2f, false}};
    float x = 0;
    for (const auto& c : kGuns) {
        const uw::Look& held = player("Player" + std::to_string(static_cast<int>(c.gun)), c.gun, {x, 0, 0});
        x += 3;
        // The player's hold is its rest: nothing plays on it.
        const Placed gun = placed(held, "gun", {}), left = placed(held, "forearm_left", {}),
                     right = placed(held, "forearm_right", {});
        const float length = gun.hi.z - gun.lo.z;
        EXPECT_GE(length, c.shortest) << static_cast<int>(c.gun);
        EXPECT_LE(length, c.longest) << static_cast<int>(c.gun);
        EXPECT_EQ(std::fabs(left.last.z - right.last.z) < 0.1f, c.both_hands_together)
            << static_cast<int>(c.gun);
        EXPECT_LT(gun.hi.y - gun.lo.y, 0.35f) << static_cast<int>(c.gun) << ": level";
    }
    // Seen from the side and from the front, with a gunman aiming beside them.
    figure("Gunman", looks::Figure::Gunman, {-3, 0, 0});
    figure("Walker", looks::Figure::Gunman, {-6, 0, 0}, "Walking");
    UW_OPEN_OR_SKIP(pictures, 640, 360);
    draw_from("holds_front", {0, 1.3f, 6.5f}, {0, 180, 0});
    for (int i = -2; i < 4; ++i)
        draw_from("holds_side_" + std::to_string(i + 2), {static_cast<float>(i) * 3 + 1.8f, 1.3f, 0.4f},
                  {0, -90, 0});
}

}  // namespace
