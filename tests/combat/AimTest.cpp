// Auto-aim and auto head-shot on the street: who becomes a candidate, which
// one the crosshair goes to, what switching the aids does to the lists, and
// the player's real shots through the moved crosshair with the head shots
// and charges they count.

#include <cmath>

#include "support/CombatFixture.h"

namespace combat_test {
namespace {

// Fixture for both aids. Tests fill `g` and `h` inside the callback given to street(), then switch
// an aid on and step frames before reading the lists, the target or the crosshair.
class Aim : public CombatTest {
protected:
    Gunman g, h;

    // The charges go in first because the button does nothing without them. It is a toggle, so it
    // is pressed only while the aid is off. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void aim_on(int32_t charges = 5) {
        profile().set_AutoAim(charges);
        if (!game().isAutoAim) head_aim->AutoAim();
        ASSERT_TRUE(game().isAutoAim);
    }
    void head_shot_on(int32_t charges = 5) {
        profile().set_AutoHeadShoot(charges);
        if (!game().isAutoHeadShoot) auto_aim->AutoHeadshoot();
        ASSERT_TRUE(game().isAutoHeadShoot);
    }
    // Where the crosshair goes over a point, with the lift of the aid.
    uw::Vec2 over(const GameObject& o, float lift) const {
        // Viewport coordinates run from 0 to 1, while the crosshair is placed from the centre of a
        // 1280 by 720 area. A point at viewport (0.5, 0.5) gives (0, 0), and the lift is then
        // added to y.
        const Vec3 v = camera->world_to_viewport(o.transform().position());
        return {v.x * 1280 - 640, v.y * 720 - 360 + lift};
    }
    static bool at(const uw::UiRect& r, uw::Vec2 p) {
        return std::fabs(r.anchored_position.x - p.x) < 1e-3f &&
               std::fabs(r.anchored_position.y - p.y) < 1e-3f;
    }
    float viewport_x(float x, float z) const { return camera->world_to_viewport({x, 0, z}).x; }
    // The smallest x at depth z whose viewport x is at least `target`: a
    // bisection down to two neighbouring floats.
    float first_x_reaching(float target, float z) const {
        // Expects viewport x to grow with x and the target to lie between the two ends. From then
        // on `lo` stays below the target and `hi` at or above it.
        float lo = -1000, hi = 1000;
        for (;;) {
            const float mid = lo + (hi - lo) / 2;
            // Once the two are neighbouring floats, the midpoint rounds to one of them and no
            // further narrowing is possible. `hi` is then the first value that reaches the target.
            if (mid == lo || mid == hi) return hi;
            (viewport_x(mid, z) >= target ? hi : lo) = mid;
        }
    }
    // Keeps the list's own order, since the tests compare whole lists and order decides between
    // equally distant candidates.
    std::vector<GameObject*> aim_list() const {
        std::vector<GameObject*> out;
        for (auto& e : auto_aim->EnemiesList) out.push_back(&e->game_object());
        return out;
    }
};

// ---- candidates

TEST_F(Aim, OfTwoCandidatesAtTheSameDistanceTheOneThatCameFirstIsTheTarget) {
    street([&](Scene& s) {
        g = gunman(s, {.at = {-3, 0, 20}, .with_turret = false}, "Left");
        h = gunman(s, {.at = {3, 0, 20}, .with_turret = false}, "Right");
    });
    aim_on();
    frames(1);
    ASSERT_EQ(aim_list(), (std::vector<GameObject*>{g.root, h.root}));
    EXPECT_EQ(g.enemy->Distance, h.enemy->Distance);
    EXPECT_EQ(auto_aim->ObjectEnemy.get(), g.root);
    EXPECT_EQ(logged("Print"), 1u);
    EXPECT_EQ(logged("Left    Left (GameObject)"), 2u) << "picked again as the second came";
    frames(1);
    EXPECT_TRUE(at(*crosshair, over(*g.root, 25))) << "25 above its feet";

    // Out of sight and back, the left one is now behind the right one.
    g.root->transform().set_position({-3, 0, 80});
    // This frame has to run while the gunman is 80 away, beyond the range of 50, so that it drops
    // off the list. Moved out and back between two frames, it would keep its first place.
    frames(1);
    g.root->transform().set_position({-3, 0, 20});
    frames(1);
    ASSERT_EQ(aim_list(), (std::vector<GameObject*>{h.root, g.root}));
    EXPECT_EQ(auto_aim->ObjectEnemy.get(), h.root);
    EXPECT_EQ(logged("Print"), 2u);
}

TEST_F(Aim, ACandidateIsOnScreenAwayFromTheSidesInFrontOfTheCameraAndWithinFifty) {
    // The viewport x of exactly 0.95 can be reached; 0.05 falls between two
    // floats, so the points on either side of it stand in for it.
    street([](Scene&) {});  // the camera, to find those points with
    // These points are found on an empty street and reused on the streets built in the loop, so
    // they hold only while the camera stands the same way in each.
    const float right_edge = first_x_reaching(0.95f, 20);
    const float left_inside = first_x_reaching(0.05f, 20);
    // If no float landed on exactly 0.95, the edge case in the table would test a point beside the
    // limit instead of the limit itself.
    ASSERT_EQ(viewport_x(right_edge, 20), 0.95f);
    struct Case {
        const char* what;
        Vec3 at;
        bool candidate;
    };
    // The distance limit is inclusive and the right side limit is not: 50 passes and 50.01 fails,
    // while viewport x 0.95 fails and the next float to its left passes.
    const Case cases[] = {
        {"straight ahead", {0, 0, 20}, true},
        {"exactly 50 away", {0, 0, 50}, true},
        {"just over 50 away", {0, 0, 50.01f}, false},
        {"behind the camera", {0, 0, -10}, false},
        {"at viewport x 0.95", {right_edge, 0, 20}, false},
        {"just left of 0.95", {std::nextafter(right_edge, -1e9f), 0, 20}, true},
        {"just right of 0.05", {left_inside, 0, 20}, true},
        {"just left of 0.05", {std::nextafter(left_inside, -1e9f), 0, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        street([&](Scene& s) { g = gunman(s, {.at = c.at, .with_turret = false}); });
        aim_on();
        frames(2);
        EXPECT_EQ(g.enemy->isadd, c.candidate);
        EXPECT_EQ(auto_aim->ObjectEnemy.get(), c.candidate ? g.root : nullptr);
    }
}

TEST_F(Aim, SwitchingAutoHeadShotOnEmptiesTheAutoAimListAtOnceAndOnlyTheHeadListRefills) {
    street([&](Scene& s) { g = gunman(s, {.with_turret = false}); });
    aim_on();
    frames(1);
    ASSERT_EQ(aim_list().size(), 1u);
    head_shot_on();
    // Checked before any frame runs: the button call itself empties the list and clears the
    // target. The gunman's `isadd` mark is checked only after the next frame.
    EXPECT_TRUE(auto_aim->EnemiesList.empty());
    EXPECT_FALSE(auto_aim->ObjectEnemy);
    EXPECT_FALSE(game().isAutoAim);
    frames(1);
    EXPECT_TRUE(auto_aim->EnemiesList.empty());
    EXPECT_FALSE(g.enemy->isadd);
    ASSERT_EQ(head_aim->EnemiesList.size(), 1u);
    EXPECT_EQ(head_aim->ObjectEnemy.get(), g.head);
    EXPECT_EQ(logged("a"), 1u);
    EXPECT_EQ(logged("b"), 1u);
    frames(1);
    EXPECT_TRUE(at(*crosshair, over(*g.head, 0))) << "right on the head";

    // And back: auto-aim on empties the head list.
    aim_on();
    EXPECT_TRUE(head_aim->EnemiesList.empty());
    EXPECT_FALSE(head_aim->ObjectEnemy);
    frames(1);
    EXPECT_TRUE(head_aim->EnemiesList.empty());
    EXPECT_FALSE(g.head_aim->isadd);
    EXPECT_EQ(aim_list().size(), 1u);
}

TEST_F(Aim, WithBothAidsOffACandidateKeepsItsMarkAndReturnsOnlyAfterLeavingSight) {
    street([&](Scene& s) { g = gunman(s, {.with_turret = false}); });
    aim_on();
    frames(1);
    ASSERT_TRUE(g.enemy->isadd);
    // Called directly, because aim_on() skips the button while the aid is already on.
    head_aim->AutoAim();  // off again
    frames(1);
    EXPECT_TRUE(auto_aim->EnemiesList.empty());
    // The mark outlives the list entry. While it is set, the gunman is not added again, so the
    // three frames below leave the list empty. Only a frame spent out of range clears it.
    EXPECT_TRUE(g.enemy->isadd);
    EXPECT_TRUE(at(*crosshair, kCrosshairRest));

    aim_on();
    frames(3);
    EXPECT_TRUE(auto_aim->EnemiesList.empty()) << "in sight all along, it does not come back";
    g.root->transform().set_position({0, 0, 80});
    frames(1);
    EXPECT_FALSE(g.enemy->isadd);
    g.root->transform().set_position({0, 0, 20});
    frames(1);
    EXPECT_EQ(aim_list(), std::vector<GameObject*>{g.root});
}

TEST_F(Aim, AGunmansDeathTakesItOffTheListOnlyWhileAutoAimIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "auto-aim on" : "auto-aim off");
        forget();
        street([&](Scene& s) {
            // The depths differ, 20 against 22, so Left is the nearer one and the target whatever
            // the order of arrival.
            g = gunman(s, {.at = {-3, 0, 20}, .with_turret = false}, "Left");
            h = gunman(s, {.at = {3, 0, 22}, .with_turret = false}, "Right");
        });
        aim_on();
        frames(1);
        ASSERT_EQ(aim_list().size(), 2u);
        if (!on) game().isAutoAim = false;  // as its button would, between two frame steps
        ASSERT_EQ(auto_aim->ObjectEnemy.get(), g.root);
        // Right may have been logged already while the list filled, so later checks compare
        // against this count and not against zero.
        const size_t picks = logged("Right    Right (GameObject)");
        // Sets the death flags directly, without going through damage(), so the test sees only how
        // the aim list reacts to them.
        g.enemy->isDead = g.enemy->isOnce = true;
        frames(1);
        if (on) {
            EXPECT_EQ(aim_list(), std::vector<GameObject*>{h.root});
            EXPECT_EQ(auto_aim->ObjectEnemy.get(), h.root);
            EXPECT_EQ(logged("Right    Right (GameObject)"), picks + 1);
        } else {
            EXPECT_EQ(auto_aim->ObjectEnemy.get(), g.root) << "nothing was picked again";
            EXPECT_EQ(logged("Right    Right (GameObject)"), picks);
        }
    }
}

// ---- the player's shots

TEST_F(Aim, ThePlayersShotGoesWhereAutoAimPutTheCrosshair) {
    street([&](Scene& s) {
        g = gunman(s, {.at = {4, 0, 15}, .with_turret = false}, "Near");
        h = gunman(s, {.at = {-4, 0, 25}, .with_turret = false}, "Far");
    });
    ASSERT_TRUE(gun->fire());
    EXPECT_FLOAT_EQ(g.health->health(), 100) << "the crosshair at rest is on neither";
    EXPECT_FLOAT_EQ(h.health->health(), 100);

    aim_on();
    // One frame puts the candidates on the list, and the crosshair is relied on only after a
    // second. A shot fired any sooner could still go where the crosshair rested.
    frames(2);
    ASSERT_EQ(auto_aim->ObjectEnemy.get(), g.root);
    ASSERT_TRUE(gun->fire());
    // One body hit takes 20, with no head-shot extra.
    EXPECT_FLOAT_EQ(g.health->health(), 80);
    EXPECT_FLOAT_EQ(h.health->health(), 100);
    EXPECT_EQ(logged("count"), 1u);
    EXPECT_TRUE(HitMarks::Find(*g.root)->autoaimhit);
    EXPECT_FALSE(HitMarks::Find(*g.root)->headhitt);
}

TEST_F(Aim, AHeadShotDealsAHundredMoreAndCountsOncePerCharacter) {
    struct Case {
        bool aid_on;
        int32_t charges_after;
    };
    for (const Case c : {Case{true, 4}, Case{false, 5}}) {
        SCOPED_TRACE(c.aid_on ? "auto head-shot on" : "aimed by hand");
        forget();
        engine.log().clear();
        street([&](Scene& s) {
            g = gunman(s, {.with_turret = false});
            g.health->max_health = 300;
        });
        profile().set_AutoHeadShoot(5);
        if (c.aid_on) {
            head_shot_on();
            frames(2);
        } else {
            // Laid on the head the way the aid would.
            crosshair->anchored_position = over(*g.head, 0);
        }
        ASSERT_TRUE(gun->fire());
        EXPECT_FLOAT_EQ(g.health->health(), 300 - 100 - 20);
        EXPECT_EQ(game().headShootBonus, 1);
        EXPECT_EQ(profile().AutoHeadShoot(), c.charges_after);
        EXPECT_TRUE(HitMarks::Find(*g.root)->headhitt);
        EXPECT_FALSE(HitMarks::Find(*g.root)->autoaimhit);
        EXPECT_EQ(logged("here: 300 Gunman (GameObject)"), 1u);
        EXPECT_EQ(logged("here: 200 Gunman (GameObject)"), 1u) << "then the weapon's own damage";
        EXPECT_EQ(logged("count"), 1u);

        ASSERT_TRUE(gun->fire());
        EXPECT_FLOAT_EQ(g.health->health(), 60);
        EXPECT_EQ(game().headShootBonus, 1) << "one head shot per character";
        EXPECT_EQ(profile().AutoHeadShoot(), c.charges_after);
    }
}

TEST_F(Aim, ACharacterHitUnderAutoAimSpendsAChargeWhenItsBodyGoesEvenWithTheAidOff) {
    street([&](Scene& s) {
        g = gunman(s, {.at = {4, 0, 15}, .with_turret = false}, "Hit");
        h = gunman(s, {.at = {-4, 0, 25}, .with_turret = false}, "Missed");
    });
    aim_on(5);
    frames(2);
    ASSERT_TRUE(gun->fire());
    ASSERT_TRUE(HitMarks::Find(*g.root)->autoaimhit);
    head_aim->AutoAim();  // off
    // 500 is more than either has left, 80 and 100, so both die at the same moment and differ only
    // in the `autoaimhit` mark.
    g.health->damage(500, {}, {}, nullptr);
    h.health->damage(500, {}, {}, nullptr);
    // The charge goes with the body's deactivation, 1 s after death, not with the hit or the
    // death. The two waits, 0.98 s and then 0.04 s, stop just before and just after that moment.
    seconds(0.98);
    EXPECT_EQ(profile().AutoAim(), 5);
    seconds(0.04);  // both deactivations have run
    EXPECT_EQ(profile().AutoAim(), 4) << "one for the marked character, none for the other";
}

TEST_F(Aim, AutoAimGoesOffTheFrameAfterItsLastChargeIsSpent) {
    street([&](Scene& s) { g = gunman(s, {.with_turret = false}); });
    aim_on(1);
    frames(2);
    ASSERT_TRUE(gun->fire());
    g.health->damage(500, {}, {}, nullptr);
    // Up to the frame whose sequences run the deactivation, 1 s on.
    while (profile().AutoAim() == 1 && now() < 2) frames(1);
    // The loop above also gives up at 2 s, so a charge that is never spent fails here instead of
    // hanging the test.
    EXPECT_EQ(profile().AutoAim(), 0);
    // The aid turns off in steps: the charge reaches 0 in one frame, the flag drops in the next,
    // and the crosshair is back at rest after one more.
    EXPECT_TRUE(game().isAutoAim);
    frames(1);
    EXPECT_FALSE(game().isAutoAim);
    frames(1);
    EXPECT_TRUE(at(*crosshair, kCrosshairRest));

    // With no charges its button does nothing.
    head_aim->AutoAim();
    EXPECT_FALSE(game().isAutoAim);
    EXPECT_EQ(profile().AutoAim(), 0);
}

TEST_F(Aim, ADeadEnemysHeadLeavesTheHeadListForGood) {
    street([&](Scene& s) { g = gunman(s, {.with_turret = false}); });
    head_shot_on();
    frames(1);
    ASSERT_EQ(head_aim->EnemiesList.size(), 1u);
    g.enemy->isDead = g.enemy->isOnce = true;
    frames(1);
    EXPECT_TRUE(head_aim->EnemiesList.empty());
    EXPECT_FALSE(head_aim->ObjectEnemy);
    // The gunman hasn't moved and is still in view, so these extra frames would show its head
    // being listed again.
    frames(5);
    EXPECT_TRUE(head_aim->EnemiesList.empty());
    EXPECT_TRUE(at(*crosshair, kCrosshairRest));
}

TEST_F(Aim, ABillboardFacesTheCamera) {
    GameObject* sign = nullptr;
    street([&](Scene& s) {
        sign = &s.create_object("Sign");
        sign->transform().set_position({10, 2, 15});
        sign->add_component<CamLookAt>();
    });
    // Scaled to length 1 so it can be compared with `forward`, which is a unit vector.
    const Vec3 to_camera = (camera->transform().position() - sign->transform().position()).normalized();
    EXPECT_TRUE(uw::near(sign->transform().forward(), to_camera, 1e-4f));
    // Facing the camera may tilt the sign up or down. A level `right` axis shows that it has not
    // rolled sideways as well.
    EXPECT_NEAR(sign->transform().right().y, 0, 1e-4f) << "upright";
}

}  // namespace
}  // namespace combat_test
