// The on-foot character package: health, respawn, inventory, weapons,
// turrets and projectiles, with the hooks a game plugs into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Sound.h"
#include "platform/input/Input.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/CharacterRules.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/ObjectEvents.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/onfoot/Respawner.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

namespace uw::testing {
namespace {

// Notes every hook it is asked, and takes steps over when told to.
class NotingRules : public CharacterRules {
public:
    // A reference to the fixture's vector, so the hooks and the events caught by listen() share
    // one list. Tests that compare the list whole therefore also check the order between hooks and
    // events.
    std::vector<std::string>& notes;
    // These are the answers the hooks give back. True for the first two means the game has done
    // that step and the package skips its own; allow_turret starts true so turrets fire unless a
    // test forbids it.
    bool take_damage = false, take_deactivation = false, allow_turret = true;
    // Left unset, the package uses its own amounts. A value of 0 is different: it is an answer,
    // and it hands out nothing.
    std::optional<int32_t> amount_of_everything;
    explicit NotingRules(std::vector<std::string>& n) : notes(n) {}

    void health_created(CharacterHealth& h) override { notes.push_back("created " + h.name()); }
    // Runs before the "OnDamage" event goes out and gets the full amount, before the shield has
    // taken its share.
    bool damage_step(CharacterHealth& h, const Damage& d) override {
        notes.push_back("damage step " + h.name() + " " + format_float(d.amount));
        return take_damage;
    }
    bool deactivate_after_death(CharacterHealth& h) override {
        notes.push_back("deactivate " + h.name());
        return take_deactivation;
    }
    // Notes only when a test has set an amount. Otherwise each pickup would add lines to the lists
    // that other tests compare exactly.
    std::optional<int32_t> item_amount(Inventory&, const std::string& type, int32_t) override {
        if (amount_of_everything) notes.push_back("amount of " + type);
        return amount_of_everything;
    }
    // Both counts are those after the shot, clip first: firing one of six loaded bullets with no
    // spares notes "5+0".
    void ammo_used(Inventory&, ShootableWeapon& w, int32_t loaded, int32_t spare) override {
        notes.push_back("ammo " + w.item_type + " " + std::to_string(loaded) + "+" + std::to_string(spare));
    }
    void reload_started(ShootableWeapon& w) override { notes.push_back("reload " + w.item_type); }
    // The name noted is that of the object that was struck, which may be a child of the one
    // holding the health. The pointer h is null when the shot struck something without health.
    void hitscan_hit(ShootableWeapon&, const RaycastHit& hit, CharacterHealth* h) override {
        notes.push_back("hit " + hit.game_object()->name() + (h ? " with health" : ""));
    }
    bool turret_may_fire(SimpleTurret&) override { return allow_turret; }
    void turret_target_dropped(SimpleTurret& t) override { notes.push_back("dropped by " + t.name()); }
    // The direction is kept as text, so the turret test can recognise shots along -z by the ending
    // "-1.00)".
    void turret_firing(SimpleTurret&, TurretShot& shot) override {
        notes.push_back("fire toward " + to_text(shot.direction));
    }
};

// Shared ground for the tests below: an engine with a fixed frame time, one NotingRules plugged
// into it, and helpers that build characters. Scenes are built inside run(); listeners are added
// after it, so what happens while the scene is built reaches the notes through the hooks only.
class CharacterTest : public EngineTest {
public:
    std::vector<std::string> notes;
    NotingRules* rules = nullptr;

    CharacterTest() {
        // Makes one frame last exactly one fixed step. The timings below count it as 0.02 s, so 50
        // frames are one second; a different fixed step would shift all the frame counts in these
        // tests.
        engine.set_frame_time(Engine::fixed_delta_time());
        // The rulebook takes ownership and returns the base type. The cast back is valid because
        // the object was made right here, and the fixture keeps only a borrowed pointer to flip
        // its switches.
        rules = static_cast<NotingRules*>(
            &engine.service<CharacterRulebook>().add(std::make_unique<NotingRules>(notes)));
    }
    // Notes the event with its amount, such as "OnDamage 20". The listening belongs to a Probe on
    // an object of its own, in the same scene as the object listened to. The event name is
    // captured by copy because the closure outlives this call.
    void listen(GameObject& o, const std::string& event) {
        auto& listener = o.scene().create_object("Listener");
        ObjectEvents::get().listen(
            o, event, listener.add_component<Probe>(),
            [this, event](const EventArgs& a) { notes.push_back(event + " " + format_float(a.amount)); });
    }
    // A character facing +z: capsule, health, inventory, and a gun that
    // fires straight ahead.
    GameObject& hero(Scene& s, const std::string& name, Vec3 at) {
        // The gun hangs below the character as a child, and tests reach it through the inventory
        // by its item type. The inventory starts empty, so the gun refuses to fire until a test
        // hands over a "Pistol".
        GameObject& o = s.create_object(name);
        o.transform().set_position(at);
        o.add_component<CharacterController>();
        o.add_component<CharacterHealth>();
        o.add_component<Inventory>();
        GameObject& gun = s.create_object("Gun", &o);
        gun.transform().set_local_position({0, 2.3f, 0.3f});  // at head height
        auto& w = gun.add_component<ShootableWeapon>();
        w.item_type = "Pistol";
        // Spare bullets are counted in the inventory under this name, apart from the bullets in
        // the clip, which the weapon counts itself.
        w.ammo_type = "PistolBullets";
        w.clip_size = 6;
        // Shots per second: 2 leaves 0.5 s, or 25 frames, between shots. Tests that fire again
        // wait 30 frames to be past it.
        w.fire_rate = 2;
        w.reload_time = 1;
        w.hitscan_damage = 25;
        w.impact_force = 4;
        return o;
    }
    static void make_ground(Scene& s) {
        auto& g = s.create_object("Ground");
        // The box is 1 m thick and centred half a metre down, which puts its top at y = 0, where
        // the characters stand.
        g.transform().set_position({0, -0.5f, 0});
        g.add_component<BoxCollider>().size = {100, 1, 100};
    }
    // Goes through receive(), which also readies the weapon and fills its clip: with a clip of 6,
    // ten bullets become 6 loaded and 4 spare. The object must have an Inventory.
    void give(GameObject& o, const std::vector<InventoryItem>& items) {
        o.get_component<Inventory>()->receive(items);
    }
    void frames(int n) { engine.run_frames(n); }
};

TEST_F(CharacterTest, DamageComesOffTheShieldFirstThenTheHealth) {
    GameObject* h = nullptr;
    run([&](Scene& s) {
        h = &s.create_object("Hero");
        auto& health = h->add_component<CharacterHealth>();
        health.max_shield = 30;
    });
    // Registered after run(), by which time the health exists; "created Hero" is therefore already
    // the first note.
    listen(*h, "OnDamage");
    listen(*h, "OnDeath");
    listen(*h, "OnRagdollDeath");
    auto* health = h->get_component<CharacterHealth>();
    struct Step {
        float damage, shield, health;
        bool dead;
    };
    // The shield starts full at 30. A hit of 20 leaves 10; the next 50 uses up those 10 and takes
    // 40 from the health, leaving 60; 59.5 leaves 0.5, which still counts as alive; the last 0.5
    // brings it to exactly 0 and kills.
    for (const Step& s : {Step{20, 10, 100, false}, Step{50, 0, 60, false}, Step{59.5f, 0, 0.5f, false},
                          Step{0.5f, 0, 0, true}}) {
        health->damage(s.damage, {}, {}, nullptr);
        EXPECT_FLOAT_EQ(health->shield(), s.shield) << "after " << s.damage;
        EXPECT_FLOAT_EQ(health->health(), s.health) << "after " << s.damage;
        EXPECT_EQ(health->is_dead(), s.dead) << "after " << s.damage;
    }
    health->damage(10, {}, {}, nullptr);  // the dead take nothing more
    // The list ends with the death, so the extra hit of 10 reached neither the damage step nor the
    // listeners. "OnDamage" carries the whole hit, 50, even though the shield absorbed 10 of it,
    // and both death events follow the "OnDamage" of the fatal hit.
    EXPECT_EQ(notes, (std::vector<std::string>{"created Hero", "damage step Hero 20", "OnDamage 20",
                                               "damage step Hero 50", "OnDamage 50", "damage step Hero 59.5",
                                               "OnDamage 59.5", "damage step Hero 0.5", "OnDamage 0.5",
                                               "OnDeath 0", "OnRagdollDeath 0"}));
}

TEST_F(CharacterTest, TheGameCanTakeTheDamageStepOver) {
    GameObject* h = nullptr;
    run([&](Scene& s) {
        h = &s.create_object("Hero");
        h->add_component<CharacterHealth>();
    });
    auto* health = h->get_component<CharacterHealth>();
    // From here damage_step() answers true, so the package's own subtraction from shield and
    // health is skipped.
    rules->take_damage = true;
    health->damage(30, {}, {}, nullptr);
    EXPECT_FLOAT_EQ(health->health(), 100) << "the game's step decides what is taken";
    // With the step taken over, the next hit subtracts nothing by itself. The health has to be at
    // 0 already for the check that follows the step to find a death.
    health->set_health(0);
    health->damage(1, {}, {}, nullptr);
    EXPECT_TRUE(health->is_dead()) << "death still follows the step";
}

TEST_F(CharacterTest, DamageIsRefusedWhileInvincibleOrJustSpawned) {
    GameObject* h = nullptr;
    run([&](Scene& s) {
        h = &s.create_object("Hero");
        // Set while the scene is being built, so the protected second counts from the very start
        // of the character.
        h->add_component<CharacterHealth>().spawn_invincibility_time = 1;
    });
    auto* health = h->get_component<CharacterHealth>();
    // The two counts stand on either side of the 1 s limit: 45 frames are still protected, 51 are
    // not, and neither lands on the limit itself.
    frames(45);  // 0.9 s
    health->damage(10, {}, {}, nullptr);
    EXPECT_FLOAT_EQ(health->health(), 100);
    frames(6);  // 1.02 s
    health->damage(10, {}, {}, nullptr);
    EXPECT_FLOAT_EQ(health->health(), 90);
    // This switch works apart from the spawn timer, which has already run out here, so the refusal
    // comes from the switch alone.
    health->invincible = true;
    health->damage(10, {}, {}, nullptr);
    EXPECT_FLOAT_EQ(health->health(), 90);
}

TEST_F(CharacterTest, TheShieldComesBackAfterAPauseInTheDamage) {
    GameObject* h = nullptr;
    run([&](Scene& s) {
        h = &s.create_object("Hero");
        auto& health = h->add_component<CharacterHealth>();
        health.max_shield = 20;
        health.shield_regen_rate = 10;
        health.shield_regen_delay = 1;
    });
    auto* health = h->get_component<CharacterHealth>();
    // Takes the shield to exactly 0 without touching the health, and starts the one-second pause
    // before regeneration.
    health->damage(20, {}, {}, nullptr);
    frames(49);  // 0.98 s: still waiting
    EXPECT_FLOAT_EQ(health->shield(), 0);
    // 100 frames in all: one second of pause, then one second at 10 per second gives 10. One frame
    // regenerates 0.2, so the tolerance of 0.25 allows for starting a frame early or late.
    frames(51);  // 2 s: a second of regeneration
    EXPECT_NEAR(health->shield(), 10, 0.25f);
    // Four more seconds would add 40, far over the maximum, so this shows that regeneration stops
    // at max_shield.
    frames(200);
    EXPECT_FLOAT_EQ(health->shield(), 20);
}

TEST_F(CharacterTest, ADeadCharacterIsDeactivatedAfterItsDelayUnlessTheGameDoesIt) {
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    run([&](Scene& s) {
        for (GameObject** o : {&a, &b}) {
            *o = &s.create_object(o == &a ? "A" : "B");
            auto& h = (*o)->add_component<CharacterHealth>();
            h.deactivate_on_death = true;
            h.deactivate_delay = 2;
        }
    });
    a->get_component<CharacterHealth>()->damage(1000, {}, {}, nullptr);
    // The delay of 2 s is 100 frames. The body is still there after 99 and gone after 101.
    frames(99);  // 1.98 s
    EXPECT_TRUE(a->active_self());
    frames(2);
    EXPECT_FALSE(a->active_self());
    EXPECT_EQ(notes.back(), "deactivate A");

    // Switched only now, after A has been deactivated the package's way, so that B alone meets the
    // game's answer.
    rules->take_deactivation = true;
    b->get_component<CharacterHealth>()->damage(1000, {}, {}, nullptr);
    // The hook is still asked once the delay has passed, which the last note shows. Because it
    // answers true, the package leaves B active.
    frames(101);
    EXPECT_TRUE(b->active_self()) << "the game's step took it over";
    EXPECT_EQ(notes.back(), "deactivate B");
}

TEST_F(CharacterTest, ARespawnBringsTheCharacterBackWhereItIsToldAndCancelsItsDeactivation) {
    GameObject* h = nullptr;
    GameObject* gone = nullptr;
    run([&](Scene& s) {
        h = &s.create_object("Hero");
        auto& health = h->add_component<CharacterHealth>();
        health.max_shield = 40;
        health.deactivate_on_death = true;
        health.deactivate_delay = 1;
        // The protection applies twice in this test: from the start of the scene, and again from
        // the respawn.
        health.spawn_invincibility_time = 2;
        h->add_component<CapsuleCollider>();
        h->add_component<Respawner>();
        // Sets up the collision layers that the body moves to on its death.
        s.create_object("Layers").add_component<LayerManager>();
        gone = &s.create_object("Gone");
        gone->add_component<CharacterHealth>();
        gone->add_component<Respawner>();
    });
    listen(*h, "OnRespawn");
    // The time line from here: death at 3 s, respawn at 3.5 s, the old deactivation due at 4 s,
    // and the last check at 4.5 s, while the new protection lasts until 5.5 s.
    frames(150);  // past the first invincibility: 3 s
    auto* health = h->get_component<CharacterHealth>();
    health->damage(500, {}, {}, nullptr);
    ASSERT_TRUE(health->is_dead());
    EXPECT_EQ(h->layer(), 9) << "the body lies on the ragdoll layer";
    frames(25);
    // Called half a second into the one-second deactivation delay, so a deactivation is still
    // pending and the respawn has to cancel it.
    ASSERT_TRUE(h->get_component<Respawner>()->spawn_at({3, 0, 4}, Quat::from_euler(0, 90, 0)));
    EXPECT_FALSE(health->is_dead());
    // The respawn refills health and shield to their full values and puts the object back on its
    // earlier layer, so nothing of the death remains.
    EXPECT_FLOAT_EQ(health->health(), 100);
    EXPECT_FLOAT_EQ(health->shield(), 40);
    EXPECT_EQ(h->layer(), 0);
    EXPECT_TRUE(near(h->transform().position(), {3, 0, 4}));
    EXPECT_EQ(notes.back(), "OnRespawn 0");
    frames(50);  // 4.5 s: the old death's deactivation was due at 4
    EXPECT_TRUE(h->active_self()) << "the deactivation of the old death is off";
    // The shield would lose 10 first if the hit counted, so an untouched 40 shows that it was
    // refused.
    health->damage(10, {}, {}, nullptr);
    EXPECT_FLOAT_EQ(health->shield(), 40) << "invincible again for 2 s after the spawn";

    // spawn() reports failure through its result, and a caller can use that to tell a refusal from
    // a respawn.
    gone->set_active(false);
    EXPECT_FALSE(gone->get_component<Respawner>()->spawn()) << "an inactive character stays away";
}

TEST_F(CharacterTest, PickupsHandOutWhatTheGameSaysAndReadyTheWeapon) {
    GameObject* h = nullptr;
    GameObject* box = nullptr;
    run([&](Scene& s) {
        h = &hero(s, "Hero", {0, 0, 0});
        box = &s.create_object("Box");
        box->add_component<ItemPickup>().items = {{"Pistol", 1}, {"PistolBullets", 8}};
    });
    auto* inv = h->get_component<Inventory>();
    auto* gun = inv->weapon_for("Pistol");
    // The weapon exists as an object below the hero, but the inventory has no "Pistol" yet, and
    // that is what makes fire() refuse.
    EXPECT_FALSE(gun->fire()) << "not held yet";

    // Eight bullets come in. The clip takes 6 and 2 stay spare, and the pistol becomes the
    // equipped weapon in the same call.
    box->get_component<ItemPickup>()->give_to(*inv);
    EXPECT_EQ(inv->amount("PistolBullets"), 2) << "six went into the clip";
    EXPECT_EQ(gun->loaded, 6);
    EXPECT_EQ(inv->equipped.get(), gun);

    // The hook now answers 0 for both items. Had the pickup's own 8 been used, the clip being
    // full, the spares would have grown from 2 to 10.
    rules->amount_of_everything = 0;
    box->get_component<ItemPickup>()->give_to(*inv);
    EXPECT_EQ(inv->amount("PistolBullets"), 2) << "the game's amount, not the pickup's";
    EXPECT_TRUE(inv->has("Pistol"));
    // Items are handed out in the order they are listed, so the bullets are the last that the game
    // is asked about.
    EXPECT_EQ(notes.back(), "amount of PistolBullets");
}

// One row of the reload rules. The counts are those before the call under test, and starts is the
// answer expected from it; when already_reloading is set, the loaded count is not used.
struct ReloadCase {
    const char* what;
    int32_t clip, loaded, spare;
    bool already_reloading, starts;
};

class ReloadStart : public CharacterTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadStart, Rules) {
    const ReloadCase& c = GetParam();
    GameObject* h = nullptr;
    run([&](Scene& s) { h = &hero(s, "Hero", {0, 0, 0}); });
    auto* inv = h->get_component<Inventory>();
    auto* gun = inv->weapon_for("Pistol");
    gun->clip_size = c.clip;
    // Uses add() instead of give(), because receive() would fill the clip and upset the counts the
    // row asks for.
    inv->add("Pistol", 0);
    // A row that is already reloading needs a first reload that really starts. An empty clip and
    // one extra spare bullet make sure of that, whatever the row's own spare count is.
    inv->add("PistolBullets", c.spare + (c.already_reloading ? 1 : 0));
    gun->loaded = c.already_reloading ? 0 : c.loaded;
    if (c.already_reloading) {
        ASSERT_TRUE(gun->start_reload());
    }
    // Drops the note of the preparing reload, so only the second call is judged.
    notes.clear();
    EXPECT_EQ(gun->start_reload(), c.starts) << c.what;
    // A refused reload must be silent as well as false: the game's hook is called only when a
    // reload begins.
    EXPECT_EQ(notes, c.starts ? std::vector<std::string>{"reload Pistol"} : std::vector<std::string>{})
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Weapon, ReloadStart,
                         ::testing::Values(ReloadCase{"half empty", 6, 3, 10, false, true},
                                           ReloadCase{"one spare bullet", 6, 0, 1, false, true},
                                           ReloadCase{"already reloading", 6, 0, 10, true, false},
                                           ReloadCase{"unlimited clip", -1, 0, 10, false, false},
                                           ReloadCase{"full clip", 6, 6, 10, false, false},
                                           ReloadCase{"no spare bullets", 6, 2, 0, false, false}),
                         ByWhat());

TEST_F(CharacterTest, AReloadTakesItsTimeAndFillsWhatTheSpareAllows) {
    GameObject* h = nullptr;
    run([&](Scene& s) { h = &hero(s, "Hero", {0, 0, 0}); });
    auto* inv = h->get_component<Inventory>();
    auto* gun = inv->weapon_for("Pistol");
    give(*h, {{"Pistol", 1}, {"PistolBullets", 10}});  // 6 loaded, 4 spare
    // Sets the clip directly and leaves the 4 spares alone. The clip then lacks 5 bullets but only
    // 4 are there to fill it, so the reload ends at 1 + 4 = 5 loaded and 0 spare.
    gun->loaded = 1;
    ASSERT_TRUE(gun->start_reload());
    EXPECT_FALSE(gun->fire()) << "no shots while reloading";
    // 0.96 s, just short of the reload time. The bullets move over at the end of the reload and
    // not bit by bit, so the clip still holds 1.
    frames(48);
    EXPECT_EQ(gun->loaded, 1);
    frames(3);  // 1.02 s
    EXPECT_EQ(gun->loaded, 5);
    EXPECT_EQ(inv->amount("PistolBullets"), 0);
    EXPECT_FALSE(gun->is_reloading());
}

TEST_F(CharacterTest, EachShotReportsTheCountsAndTheLastBulletStartsTheAutomaticReload) {
    GameObject* h = nullptr;
    run([&](Scene& s) { h = &hero(s, "Hero", {0, 0, 0}); });
    auto* gun = h->get_component<Inventory>()->weapon_for("Pistol");
    give(*h, {{"Pistol", 1}, {"PistolBullets", 7}});  // 6 loaded, 1 spare
    // One bullet left in the clip and one spare: the next shot empties the clip while there is
    // still something to reload with.
    gun->loaded = 1;
    gun->auto_reload = true;
    notes.clear();
    ASSERT_TRUE(gun->fire());
    // The game hears of the counts first and of the reload second, both within the same fire()
    // call.
    EXPECT_EQ(notes, (std::vector<std::string>{"ammo Pistol 0+1", "reload Pistol"}));
    EXPECT_TRUE(gun->is_reloading());

    gun->clip_size = -1;  // unlimited: straight from the spare bullets
    // 1.2 s, longer than both the 1 s reload and the 0.5 s between shots, so neither holds back
    // the next shot.
    frames(60);
    notes.clear();
    ASSERT_TRUE(gun->fire());
    EXPECT_EQ(notes, (std::vector<std::string>{"ammo Pistol 0+0"}));
    // 0.6 s puts the next attempt past the fire rate, which leaves the lack of bullets as the
    // reason for the refusal.
    frames(30);
    EXPECT_FALSE(gun->fire()) << "nothing left";
}

TEST_F(CharacterTest, TheFireRateSpacesTheShots) {
    GameObject* h = nullptr;
    run([&](Scene& s) { h = &hero(s, "Hero", {0, 0, 0}); });
    auto* gun = h->get_component<Inventory>()->weapon_for("Pistol");
    give(*h, {{"Pistol", 1}, {"PistolBullets", 6}});
    int shots = 0;
    // The shots fall 25 frames apart, at about frames 0, 25, 50 and 75; a fifth would come at 100,
    // after the loop. Six bullets are loaded, so the clip is not what limits the count.
    for (int i = 0; i < 100; ++i) {  // two seconds of holding the trigger
        shots += gun->fire() ? 1 : 0;
        frames(1);
    }
    EXPECT_EQ(shots, 4);
}

TEST_F(CharacterTest, AHitscanShotDamagesTheHealthItHitsAndPushesLooseBodies) {
    GameObject* h = nullptr;
    GameObject* enemy = nullptr;
    GameObject* crate = nullptr;
    run([&](Scene& s) {
        h = &hero(s, "Hero", {0, 0, 0});
        enemy = &s.create_object("Enemy");
        enemy->transform().set_position({0, 0, 10});
        enemy->add_component<CharacterController>();
        enemy->add_component<CharacterHealth>();
        // The head carries a collider but no health. A hit on it has to find the health on the
        // parent, which is why the notes name "head" for the hit and "Enemy" for the damage.
        auto& head = s.create_object("head", enemy);
        head.transform().set_local_position({0, 2.3f, 0});  // above the capsule
        head.add_component<SphereCollider>().radius = 0.3f;
        crate = &s.create_object("Crate");
        crate->transform().set_position({3, 2.3f, 10});
        crate->add_component<BoxCollider>();
        // Without gravity the crate stays level with the gun during the 60 frames that pass before
        // it is shot at.
        crate->add_component<Rigidbody>().use_gravity = false;
    });
    auto* gun = h->get_component<Inventory>()->weapon_for("Pistol");
    give(*h, {{"Pistol", 1}, {"PistolBullets", 6}});
    // Clears the "created" notes from building the scene, so that the list below holds the first
    // shot only.
    notes.clear();
    ASSERT_TRUE(gun->fire());
    EXPECT_EQ(notes,
              (std::vector<std::string>{"ammo Pistol 5+0", "hit head with health", "damage step Enemy 25"}));
    EXPECT_FLOAT_EQ(enemy->get_component<CharacterHealth>()->health(), 75)
        << "through its head, not the hero";
    EXPECT_FLOAT_EQ(h->get_component<CharacterHealth>()->health(), 100);

    // The distance runs from the gun at z = 0.3 to the near side of the head at 10 - 0.3 = 9.7.
    gun->hitscan_range = 9;  // the head is 9.4 away
    frames(30);
    notes.clear();
    ASSERT_TRUE(gun->fire());
    EXPECT_FLOAT_EQ(enemy->get_component<CharacterHealth>()->health(), 75) << "out of range";

    gun->hitscan_range = 100;
    // The gun turns with its parent. The crate stands 3 m to the side and 10 m ahead, and atan(3 /
    // 10) is about 16.7 degrees.
    h->transform().set_euler_angles({0, 16.7f, 0});  // toward the crate
    frames(30);
    notes.clear();
    ASSERT_TRUE(gun->fire());
    ASSERT_EQ(notes.size(), 2u);
    // The first note is the ammo count. This one lacks " with health", because the hook was given
    // a null health for the crate.
    EXPECT_EQ(notes[1], "hit Crate");
    EXPECT_GT(crate->get_component<Rigidbody>()->velocity.length(), 3.9f);
}

TEST_F(CharacterTest, ATurretTakesThePlayerThatWalksInFiresAndLetsGo) {
    GameObject* player = nullptr;
    GameObject* gunman = nullptr;
    run([&](Scene& s) {
        player = &s.create_object("Player");
        player->set_tag("Player");
        // Starts 20 m away, outside the trigger radius of 12, so that the turret sees a contact
        // begin later.
        player->transform().set_position({0, 0, -20});
        player->add_component<CharacterController>();
        player->add_component<CharacterHealth>();
        gunman = &s.create_object("Gunman");
        gunman->add_component<CharacterController>();
        gunman->add_component<CharacterHealth>();
        auto& turret = s.create_object("Turret", gunman);
        turret.transform().set_local_position({0, 1.2f, 0});
        turret.add_component<SphereCollider>().radius = 12;
        turret.get_component<SphereCollider>()->is_trigger = true;
        auto& t = turret.add_component<SimpleTurret>();
        t.fire_rate = 2;
        // Speed and distance set the flight time: 8 m at 50 m/s take 0.16 s, or 8 frames.
        t.projectile.speed = 50;
        t.projectile.damage = 10;
    });
    auto* turret = gunman->find_child("Turret")->get_component<SimpleTurret>();
    auto* life = player->get_component<CharacterHealth>();
    EXPECT_FALSE(turret->enabled()) << "off until someone comes";
    frames(5);
    EXPECT_EQ(gunman->scene().find_named("Projectile"), nullptr);

    // move() takes an offset, not a place: from z = -20 this leads to z = -8.
    player->get_component<CharacterController>()->move({0, 0, 12});  // 8 m from the turret
    frames(3);
    EXPECT_TRUE(turret->enabled());
    EXPECT_EQ(turret->target.get(), player);
    // Five shots leave in this time, at about 0, 0.5, 1, 1.5 and 2 s after the player is taken.
    // The fifth is still in flight at the check, so four hits of 10 bring the health to 60 while
    // five firings are noted below.
    frames(100);  // two seconds: a shot every 0.5 s, each 0.16 s in flight
    EXPECT_FLOAT_EQ(life->health(), 60);
    // The player stands at -z, yet the head's forward axis points to +z. A model placed on this
    // head has to be built to face backward.
    EXPECT_TRUE(near(turret->head().transform().forward(), {0, 0, 1}, 1e-3f))
        << "the head looks away from the target";

    EXPECT_EQ(std::count_if(
                  notes.begin(), notes.end(),
                  [](const std::string& n) { return n.starts_with("fire toward") && n.ends_with("-1.00)"); }),
              5)
        << "shots go toward the target";

    rules->allow_turret = false;  // the game holds its fire
    // 0.4 s is more than the 0.16 s of flight, so the health read next is settled and a later
    // change could only come from a new shot.
    frames(20);                   // what is in flight lands
    const float before = life->health();
    // Two seconds in which about four shots would have landed if the game's refusal were ignored.
    frames(100);
    EXPECT_FLOAT_EQ(life->health(), before);
    rules->allow_turret = true;

    // Back to z = -20, out of the volume. Losing the target also switches the component off again,
    // as it was at the start.
    player->get_component<CharacterController>()->move({0, 0, -12});
    frames(2);
    EXPECT_FALSE(turret->enabled());
    EXPECT_EQ(turret->target.get(), nullptr);
    EXPECT_EQ(notes.back(), "dropped by Turret");

    player->get_component<CharacterController>()->move({0, 0, 12});
    frames(2);
    ASSERT_EQ(turret->target.get(), player);
    life->damage(1000, {}, {}, nullptr);  // "OnDeath" of the target
    // Checked without running a frame: the target is let go inside the damage() call itself,
    // through the death event.
    EXPECT_EQ(turret->target.get(), nullptr);
    EXPECT_EQ(notes.back(), "dropped by Turret");
}

TEST_F(CharacterTest, AProjectilePassesThroughItsShooter) {
    GameObject* shooter = nullptr;
    GameObject* victim = nullptr;
    run([&](Scene& s) {
        shooter = &s.create_object("Shooter");
        shooter->add_component<CharacterController>();
        shooter->add_component<CharacterHealth>();
        victim = &s.create_object("Victim");
        victim->transform().set_position({0, 0, 5});
        victim->add_component<CharacterController>();
        victim->add_component<CharacterHealth>();
        auto& p = s.create_object("Projectile");
        // The flight goes along +z from z = -3, so it meets the shooter at 0 before the victim at
        // 5.
        p.transform().set_position({0, 1, -3});
        auto& pr = p.add_component<Projectile>();
        // Marks whom the projectile must ignore. The shooter has a collider and health just like
        // the victim, so nothing else tells the two apart here.
        pr.shooter = shooter;
        pr.settings.speed = 20;
    });
    // One second at 20 m/s covers 20 m, well beyond the victim, which is reached after about 0.4
    // s.
    frames(50);
    EXPECT_FLOAT_EQ(shooter->get_component<CharacterHealth>()->health(), 100);
    EXPECT_FLOAT_EQ(victim->get_component<CharacterHealth>()->health(), 90);
    EXPECT_EQ(victim->scene().find_named("Projectile"), nullptr) << "gone on the hit";
}

TEST_F(CharacterTest, WhatAShotMakesLooksAsTheLibrarySaysItsTracerTrailingAlongItsWay) {
    LookPart trail;
    trail.material = Material::Glow;
    trail.offset = {0, 0, -0.6f};  // behind the shot, as it flies along +z
    engine.service<LookLibrary>().define("Projectile", {trail});
    engine.service<LookLibrary>().define("MuzzleFlash", {trail});
    GameObject* hand = nullptr;
    run([&](Scene& s) {
        auto& player = s.create_object("Player");
        player.set_tag("Player");
        player.transform().set_position({6, 0, 8});
        player.add_component<CharacterController>();
        player.add_component<CharacterHealth>();
        auto& gunman = s.create_object("Gunman");
        gunman.add_component<CharacterController>();
        auto& turret = s.create_object("Turret", &gunman);
        turret.transform().set_local_position({0, 1.2f, 0});
        turret.add_component<SphereCollider>().radius = 20;
        turret.get_component<SphereCollider>()->is_trigger = true;
        auto& t = turret.add_component<SimpleTurret>();
        t.fire_rate = 1;
        t.projectile.speed = 5;
        t.muzzle_location = &s.create_object("Muzzle", &turret);
        hand = &hero(s, "Hero", {-10, 0, 0});
    });
    frames(4);
    GameObject* shot = engine.active_scene()->find_named("Projectile");
    ASSERT_NE(shot, nullptr);
    const Vec3 way = shot->get_component<Projectile>()->direction;
    ASSERT_NE(shot->get_component<Look>(), nullptr);
    const Vec3 tail = shot->transform().transform_point(shot->get_component<Look>()->parts[0].offset);
    EXPECT_TRUE(near(tail, shot->transform().position() - way * 0.6f, 1e-3f)) << to_text(tail);
    EXPECT_NE(engine.active_scene()->find_named("MuzzleFlash")->get_component<Look>(), nullptr);

    // A weapon with a muzzle flash of its own shows it ahead of its muzzle
    // for a moment.
    frames(10);
    ASSERT_EQ(engine.active_scene()->find_named("MuzzleFlash"), nullptr);
    give(*hand, {{"Pistol", 1}, {"PistolBullets", 6}});
    auto* gun = hand->get_component_in_children<ShootableWeapon>();
    gun->muzzle_flash = "MuzzleFlash";
    gun->loaded = 6;
    ASSERT_TRUE(gun->fire());
    GameObject* flash = engine.active_scene()->find_named("MuzzleFlash");
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(near(flash->transform().position(), {-10, 2.3f, 0.6f}, 1e-3f));
    EXPECT_NE(flash->get_component<Look>(), nullptr);
    frames(10);
    EXPECT_EQ(engine.active_scene()->find_named("MuzzleFlash"), nullptr) << "gone after a tenth of a second";
}

// A gunman whose turret fires from a point 0.6 m ahead of it, toward a
// player `gap` metres away: at 1.0 m the two capsules touch and the muzzle
// is inside the player.
class PointBlank : public CharacterTest, public ::testing::WithParamInterface<float> {};

// The capsules have a radius of 0.5, since two of them touch at 1.0 m. The player's near side is
// thus at gap - 0.5, with the muzzle at 0.6: at 1.0 and 1.05 the shot starts inside the player, at
// 1.11 it starts 1 cm in front, and at 3.0 it flies 1.9 m.
TEST_P(PointBlank, AShotThatStartsInsideOrTouchingItsTargetHitsIt) {
    const float gap = GetParam();
    GameObject* player = nullptr;
    run([&](Scene& s) {
        player = &s.create_object("Player");
        player->set_tag("Player");
        player->transform().set_position({0, 0, gap});
        player->add_component<CharacterController>();
        player->add_component<CharacterHealth>();
        auto& gunman = s.create_object("Gunman");
        gunman.add_component<CharacterController>();
        gunman.add_component<CharacterHealth>();
        auto& muzzle = s.create_object("Muzzle", &gunman);
        muzzle.transform().set_local_position({0, 1.2f, 0.6f});
        auto& turret = s.create_object("Turret", &gunman);
        turret.transform().set_local_position({0, 1.2f, 0});
        turret.transform().set_euler_angles({0, 180, 0});  // its head looks away, its shots go ahead
        auto& range = turret.add_component<SphereCollider>();
        // Wide enough to hold the player at each of the gaps tested, so the turret takes its
        // target without anyone moving.
        range.radius = 5;
        range.is_trigger = true;
        auto& t = turret.add_component<SimpleTurret>();
        t.fire_point = &muzzle;
        t.projectile.damage = 10;
    });
    // 0.2 s must be enough for the first shot to land and too short for a second hit, since
    // exactly 10 is expected to be missing.
    frames(10);
    EXPECT_FLOAT_EQ(player->get_component<CharacterHealth>()->health(), 90) << "at " << gap << " m";
}

INSTANTIATE_TEST_SUITE_P(Gaps, PointBlank, ::testing::Values(1.0f, 1.05f, 1.11f, 3.0f),
                         [](const ::testing::TestParamInfo<float>& i) {
                             return case_name_of("%g m", static_cast<double>(i.param));
                         });

// The turret and its trigger volume, as scene data might put them.
class TurretScene : public CharacterTest {
public:
    // build() and the tests set these anew for each scene, because a test that loops calls run()
    // again and the objects of the scene before must not be used any more.
    GameObject* turret = nullptr;
    GameObject* player = nullptr;
    SimpleTurret* gun() { return turret->get_component<SimpleTurret>(); }
    // A turret at the origin whose volume (radius 6) sits on its own object
    // or on a child of it.
    void build(Scene& s, bool volume_on_child) {
        turret = &s.create_object("Turret");
        turret->add_component<SimpleTurret>().fire_rate = 0;  // holds its fire: only the target matters
        // Everything but the place of the collider is the same in both forms, so a difference in
        // the result comes from that place alone.
        GameObject& holder = volume_on_child ? s.create_object("Volume", turret) : *turret;
        auto& range = holder.add_component<SphereCollider>();
        range.radius = 6;
        range.is_trigger = true;
    }
    // Tag and collider sit on the same object here, which is what a turret needs to accept someone
    // as its target.
    GameObject& walker(Scene& s, const std::string& name, Vec3 at) {
        GameObject& o = s.create_object(name);
        o.set_tag("Player");
        o.transform().set_position(at);
        o.add_component<CharacterController>();
        o.add_component<CharacterHealth>();
        return o;
    }
};

TEST_F(TurretScene, ATurretHearsTheVolumeOnItsOwnObjectNotOneOnAChild) {
    for (bool on_child : {false, true}) {
        run([&](Scene& s) {
            build(s, on_child);
            player = &walker(s, "Player", {0, 0, -20});
        });
        // From z = -20 to z = -3, well inside the radius of 6.
        player->get_component<CharacterController>()->move({0, 0, 17});
        frames(2);
        EXPECT_EQ(gun()->target.get(), on_child ? nullptr : player) << (on_child ? "on a child" : "its own");
    }
}

// A car driven by the player: its root carries the tag, its collider may
// sit on the root or on a child.
TEST_F(TurretScene, ATurretTakesACarOnlyWhenTheTaggedObjectCarriesTheCollider) {
    for (bool on_child : {false, true}) {
        GameObject* car = nullptr;
        run([&](Scene& s) {
            build(s, false);
            car = &s.create_object("Car");
            car->set_tag("Player");
            car->transform().set_position({0, 0, -20});
            // The body is on the root in both passes. With the hull on a child, the turret
            // therefore judges the object that holds the collider, which has no tag, and not the
            // body it belongs to.
            auto& body = car->add_component<Rigidbody>();
            body.is_kinematic = true;
            GameObject& hull = on_child ? s.create_object("Hull", car) : *car;
            hull.add_component<BoxCollider>().size = {1.8f, 1.2f, 4};
        });
        // Takes a place in the world, unlike the character controller's move(), which takes an
        // offset. The car has no CharacterHealth, so health is not needed to become a target.
        car->get_component<Rigidbody>()->move_position({0, 0, -3});
        frames(2);
        EXPECT_EQ(gun()->target.get(), on_child ? nullptr : car)
            << (on_child ? "hull on a child" : "on the root");
    }
}

// The target dies inside the volume and is revived where it fell: the
// contact never ended, so the turret is not told of it again until the
// player leaves and comes back.
TEST_F(TurretScene, ATurretDoesNotTakeBackATargetRevivedInPlaceUntilItComesBack) {
    run([&](Scene& s) {
        build(s, false);
        // Starts inside the volume; the contact begins with the first steps, and two frames are
        // enough for the turret to take the player.
        player = &walker(s, "Player", {0, 0, -3});
        player->add_component<Respawner>();
    });
    frames(2);
    ASSERT_EQ(gun()->target.get(), player);
    auto* life = player->get_component<CharacterHealth>();
    life->damage(1000, {}, {}, nullptr);
    EXPECT_EQ(gun()->target.get(), nullptr) << "dropped on its death";
    // Exactly the spot where it stood, so the two colliders overlap before and after and no new
    // contact is reported.
    ASSERT_TRUE(player->get_component<Respawner>()->spawn_at({0, 0, -3}, {}));
    frames(10);
    EXPECT_FALSE(life->is_dead());
    EXPECT_EQ(gun()->target.get(), nullptr) << "revived in place: nothing new began";
    auto* cc = player->get_component<CharacterController>();
    // The two frames after each move matter: the turret has to see the contact end before it can
    // see a new one begin. Moving out and back without frames between would leave things as they
    // were.
    cc->move({0, 0, -20});
    frames(2);
    cc->move({0, 0, 20});
    frames(2);
    EXPECT_EQ(gun()->target.get(), player) << "taken again once it came back";
}

TEST_F(CharacterTest, APickupToCollectOnTouchGoesToWhoeverWalksIntoIt) {
    GameObject* h = nullptr;
    GameObject* box = nullptr;
    run([&](Scene& s) {
        h = &hero(s, "Hero", {0, 0, 0});
        box = &s.create_object("Box");
        box->transform().set_position({0, 1, 4});
        auto& pickup = box->add_component<ItemPickup>();
        pickup.items = {{"Pistol", 1}, {"PistolBullets", 8}};
        pickup.collect_on_touch = true;
        auto& volume = box->add_component<BoxCollider>();
        volume.is_trigger = true;
    });
    // Shows first that the pickup gives nothing at a distance, so the items found later come from
    // the touch.
    frames(2);
    EXPECT_FALSE(h->get_component<Inventory>()->has("Pistol"));
    // The hero stops 1 m short of the box's centre: it is the edge of its capsule that meets the
    // trigger volume.
    h->get_component<CharacterController>()->move({0, 0, 3});
    frames(2);
    EXPECT_TRUE(h->get_component<Inventory>()->has("Pistol"));
    // The box is switched off, not destroyed, so the pointer can still be asked.
    EXPECT_FALSE(box->active_self()) << "gone once collected";
}

TEST_F(CharacterTest, ItsFiguresAnimatorIsToldWhetherItWalks) {
    Character* c = nullptr;
    Animator* figure = nullptr;
    run([&](Scene& s) {
        GameObject& o = hero(s, "Hero", {0, 0, 0});
        figure = &o.add_component<Animator>();
        figure->add_state("Idle").add_state("Run").add_parameter(Character::kMovingParameter);
        figure->add_transition("Idle", "Run", {{Character::kMovingParameter, true}});
        figure->add_transition("Run", "Idle", {{Character::kMovingParameter, false}});
        c = &o.add_component<Character>();
        c->player_controlled = false;
        c->figure = *figure;
    });
    frames(2);
    EXPECT_EQ(figure->current_state(), "Idle");
    c->move_input = {0, 1};
    frames(1);
    EXPECT_EQ(figure->current_state(), "Run");
    c->move_input = {};
    frames(1);
    EXPECT_EQ(figure->current_state(), "Idle");
    EXPECT_EQ(engine.log().error_count(), 0u);
}

// ---- the weapon change

// The hero with a rifle and a shotgun beside its pistol; the pistol and
// the rifle held, the shotgun not.
class WeaponChange : public CharacterTest {
public:
    GameObject* me = nullptr;
    Inventory* inv = nullptr;
    ShootableWeapon* pistol = nullptr;
    ShootableWeapon* rifle = nullptr;
    ShootableWeapon* shotgun = nullptr;

    void build(Scene& s) {
        me = &hero(s, "Hero", {0, 0, 0});
        for (const char* type : {"Rifle", "Shotgun"}) {
            auto& w = s.create_object(type, me).add_component<ShootableWeapon>();
            w.item_type = type;
            w.ammo_type = std::string(type) + "Bullets";
            w.clip_size = 30;
            w.fire_rate = 10;
        }
    }
    void start(bool controlled = false) {
        run([&](Scene& s) {
            build(s);
            if (controlled) me->add_component<Character>();
        });
        inv = me->get_component<Inventory>();
        pistol = inv->weapon_for("Pistol");
        rifle = inv->weapon_for("Rifle");
        shotgun = inv->weapon_for("Shotgun");
        give(*me, {{"Pistol", 1}, {"PistolBullets", 10}, {"Rifle", 1}, {"RifleBullets", 40}});
    }
    // The weapon in hand, and whether it alone of the three is out.
    std::string in_hand() const {
        std::string out = inv->equipped ? inv->equipped->item_type : "none";
        for (const ShootableWeapon* w : {pistol, rifle, shotgun})
            if (w->game_object().active_self() != (w == inv->equipped.get()))
                out += " (" + w->item_type + " out)";
        return out;
    }
};

TEST_F(WeaponChange, NextPreviousAndSlotsGoThroughTheWeaponsHeldInTheirOrder) {
    start();
    EXPECT_EQ(in_hand(), "Pistol") << "the first weapon held is taken up";
    EXPECT_EQ(inv->held_weapons(), (std::vector<ShootableWeapon*>{pistol, rifle}));
    const struct {
        const char* what;
        std::function<bool()> change;
        bool changes;
        const char* then;
    } steps[] = {
        {"next", [&] { return inv->equip_next(); }, true, "Rifle"},
        {"next again wraps round, past the shotgun not held", [&] { return inv->equip_next(); }, true,
         "Pistol"},
        {"previous wraps the other way", [&] { return inv->equip_previous(); }, true, "Rifle"},
        {"slot 0", [&] { return inv->equip_slot(0); }, true, "Pistol"},
        {"the slot in hand", [&] { return inv->equip_slot(0); }, false, "Pistol"},
        {"a slot past the weapons held", [&] { return inv->equip_slot(2); }, false, "Pistol"},
        {"a slot below 0", [&] { return inv->equip_slot(-1); }, false, "Pistol"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.change(), step.changes) << step.what;
        EXPECT_EQ(in_hand(), step.then) << step.what;
    }
    EXPECT_EQ(inv->equipped_slot(), 0);

    give(*me, {{"Shotgun", 1}, {"ShotgunBullets", 5}});
    EXPECT_EQ(in_hand(), "Pistol") << "a weapon come by waits to be taken up";
    EXPECT_TRUE(inv->equip_previous());
    EXPECT_EQ(in_hand(), "Shotgun");
    EXPECT_EQ(inv->equipped_slot(), 2);
}

TEST_F(WeaponChange, EachWeaponKeepsItsClipAndAReloadUnderWayIsCalledOffWhenItIsPutAway) {
    start();
    ASSERT_TRUE(pistol->fire());
    EXPECT_EQ(pistol->loaded, 5);
    ASSERT_TRUE(inv->equip_next());
    EXPECT_FALSE(pistol->fire()) << "put away";
    ASSERT_TRUE(rifle->fire());
    EXPECT_EQ(rifle->loaded, 29);
    EXPECT_EQ(notes.back(), "ammo Rifle 29+10") << "its own bullets";

    ASSERT_TRUE(inv->equip_next());
    EXPECT_EQ(pistol->loaded, 5) << "the pistol's clip as it was left";
    ASSERT_TRUE(pistol->start_reload());
    ASSERT_TRUE(inv->equip_next());
    EXPECT_FALSE(pistol->is_reloading()) << "called off";
    frames(60);
    ASSERT_TRUE(inv->equip_next());
    EXPECT_EQ(pistol->loaded, 5);
    EXPECT_EQ(inv->amount("PistolBullets"), 4) << "the bullets stay spare";
    EXPECT_TRUE(pistol->start_reload()) << "and reload once it is back in hand";
}

TEST_F(WeaponChange, ThePlayersControlsChangeWeaponOncePerPressAndFireTheOneTakenUp) {
    start(true);
    Input& input = engine.service<Input>();
    input.press(Input::kNextWeapon);
    frames(1);
    EXPECT_EQ(in_hand(), "Rifle");
    frames(10);
    EXPECT_EQ(in_hand(), "Rifle") << "held, it changes nothing more";
    input.release(Input::kNextWeapon);
    frames(1);

    // Previous and fire in the same frame: the shot is the pistol's.
    input.press(Input::kPreviousWeapon);
    input.press(Input::kFire);
    frames(1);
    input.release(Input::kFire);
    input.release(Input::kPreviousWeapon);
    frames(1);
    EXPECT_EQ(in_hand(), "Pistol");
    EXPECT_EQ(pistol->loaded, 5);
    EXPECT_EQ(rifle->loaded, 30);
}

// ---- the character, its camera and its aim

class Walking : public CharacterTest {
public:
    GameObject* me = nullptr;
    GameObject* cam = nullptr;
    // The character is handed no camera; the one tagged as the main camera is the one it is
    // expected to steer by.
    void build(Scene& s) {
        me = &hero(s, "Hero", {0, 0, 0});
        me->add_component<Character>();
        cam = &s.create_object("Camera");
        cam->set_tag(Camera::kMainCameraTag);
        cam->add_component<Camera>();
    }
};

TEST_F(Walking, TheCharacterWalksWhereItsCameraLooksAndTurnsThatWay) {
    run([&](Scene& s) {
        build(s);
        make_ground(s);
    });
    // The downward tilt must not count: the walk below covers the full 4 m along x, so the view
    // direction is flattened before it is used.
    cam->transform().set_euler_angles({20, 90, 0});  // looking along +x, a little down
    engine.service<Input>().set_axis(Input::kVertical, 1);
    frames(50);  // one second at 4 m/s
    const Vec3 p = me->transform().position();
    EXPECT_NEAR(p.x, 4, 0.1f);
    EXPECT_NEAR(p.z, 0, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f) << "held up by the ground";
    EXPECT_TRUE(near(me->transform().forward(), {1, 0, 0}, 1e-3f)) << "turned to where it walks";

    engine.service<Input>().set_axis(Input::kVertical, 0);
    // The camera looks along +x, so its right is cross(up, forward) = -z, and pushing the stick to
    // the left means +z.
    engine.service<Input>().set_axis(Input::kHorizontal, -1);  // to the camera's left: +z
    frames(2);
    // 14.4 degrees per frame is 720 degrees per second at 0.02 s a frame. After two frames the yaw
    // should be 90 - 28.8 = 61.2.
    const float yaw = me->transform().euler_angles().y;  // from 90 toward 0
    EXPECT_NEAR(yaw, 90 - 2 * 14.4f, 0.5f) << "turning at its turn speed, not at once";
    // Together with the two frames above this makes one second, and so again 4 m.
    frames(48);
    EXPECT_NEAR(me->transform().position().z, 4, 0.15f);
}

TEST_F(Walking, ACharacterWithNothingUnderItFalls) {
    // The scene has no ground, in contrast to the test above, where the height stays at 0.
    run([&](Scene& s) { build(s); });
    frames(50);
    EXPECT_LT(me->transform().position().y, -5);
}

// Behind and above, looking down at the chest; or over the right shoulder,
// its look kept in the heading too, so it looks level along the heading
// rather than across at the character.
TEST_F(Walking, TheFollowCameraKeepsItsPlaceAndLookInTheCharactersHeading) {
    struct Case {
        const char* name;
        Vec3 offset, look_offset, position, look_at;
    } cases[] = {
        {"behind", {0, 2.5f, -4.5f}, {0, 1.5f, 0}, {0.5f, 2.5f, 5}, {5, 1.5f, 5}},
        {"over the shoulder", {0.75f, 1.5f, -3.2f}, {0.75f, 1.5f, 0}, {1.8f, 1.5f, 4.25f}, {5, 1.5f, 4.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run([&](Scene& s) {
            build(s);
            make_ground(s);
            auto& follow = cam->add_component<FollowCamera>();
            follow.target = me;
            follow.offset = c.offset;
            follow.look_offset = c.look_offset;
        });
        me->transform().set_position({5, 0, 5});
        me->transform().set_euler_angles({0, 90, 0});
        frames(1);
        EXPECT_TRUE(near(cam->transform().position(), c.position, 1e-3f));
        const Vec3 look = (c.look_at - cam->transform().position()).normalized();
        EXPECT_TRUE(near(cam->transform().forward(), look, 1e-3f));
    }
}

// A wall between the character and the camera's place brings the camera in
// to keep its clearance from the wall, still looking along the heading; with
// no clearance asked for, or no wall, it stays where its offset says.
TEST_F(Walking, TheFollowCameraComesInFromAWallBetweenItAndTheCharacter) {
    struct Case {
        const char* name;
        bool wall;
        float clearance;
        float x;  // where the camera ends up along the heading's line
    } cases[] = {
        {"no wall", false, 0.2f, 1.8f},
        {"a wall, no clearance asked for", true, 0, 1.8f},
        {"a wall behind", true, 0.2f, 3.6f + 0.2f * 3.2f / 3.2867f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run([&](Scene& s) {
            build(s);
            make_ground(s);
            if (c.wall) {
                auto& wall = s.create_object("Wall");
                wall.transform().set_position({3.5f, 2, 5});
                wall.add_component<BoxCollider>().size = {0.2f, 4, 10};
            }
            auto& follow = cam->add_component<FollowCamera>();
            follow.target = me;
            follow.offset = {0.75f, 1.5f, -3.2f};
            follow.look_offset = {0.75f, 1.5f, 0};
            follow.clearance = c.clearance;
        });
        me->transform().set_position({5, 0, 5});
        me->transform().set_euler_angles({0, 90, 0});
        frames(1);
        EXPECT_NEAR(cam->transform().position().x, c.x, 0.02f);
        EXPECT_NEAR(cam->transform().position().y, 1.5f, 1e-3f);
        EXPECT_TRUE(near(cam->transform().forward(), {1, 0, 0}, 1e-3f)) << "looking along the heading";
    }
}

// A thumb that steers toward a point as it sees it through the camera,
// lightly, frame after frame, the way a player lines up a shot. Whichever
// came on last, the camera or the character (a ride or a respawn turns the
// character off and on again under a camera that stayed on), the stick is
// read against the view the player steered by, so the character settles
// facing the point instead of swinging round it.
TEST_F(Walking, SteeringLightlyThroughTheFollowCameraSettlesOnThePoint) {
    for (const bool character_back_last : {false, true}) {
        SCOPED_TRACE(character_back_last ? "the character came back on after the camera" : "as built");
        run([&](Scene& s) {
            build(s);
            make_ground(s);
            cam->add_component<FollowCamera>().target = me;
        });
        frames(1);
        if (character_back_last) {
            // Switching off and on reverses the order in which camera and character came on, while
            // both objects stay the same.
            me->set_active(false);
            frames(1);
            me->set_active(true);
        }
        // About 10.8 m away and 33.7 degrees off the first heading. Two seconds at the full 4 m/s
        // cover only 8 m, so the character cannot reach the point and lose a meaningful direction
        // to it.
        const Vec3 point{6, 0, 9};
        auto heading_error = [&] {
            Vec3 to = point - me->transform().position(), ahead = me->transform().forward();
            to.y = ahead.y = 0;
            // Rounding can push the dot product of two unit vectors slightly above 1, where acos
            // gives NaN. std::max below would drop a NaN silently and the test would pass without
            // having measured anything.
            return std::acos(std::clamp(dot(to.normalized(), ahead.normalized()), -1.0f, 1.0f)) * kRadToDeg;
        };
        Input& input = engine.service<Input>();
        float worst_late = 0;
        for (int frame = 0; frame < 100; ++frame) {
            Vec3 to = point - me->transform().position(), forward = cam->transform().forward();
            to.y = forward.y = 0;
            // A twentieth of a full push: the length sets how hard the stick is pressed, the
            // direction stays toward the point.
            to = to.normalized() * 0.05f;
            forward = forward.normalized();
            const Vec3 right = cross(Vec3::up(), forward);
            // Splits the wanted direction into the view's right and forward parts. The camera
            // follows the character's turn, so these parts change each frame, and using a stale
            // view would make the heading overshoot again and again.
            input.set_axis(Input::kHorizontal, dot(to, right));
            input.set_axis(Input::kVertical, dot(to, forward));
            frames(1);
            // The first second is left for turning; after it the worst error counts, not the last,
            // so a swing that happens to pass through zero at the end is still caught.
            if (frame >= 50) worst_late = std::max(worst_late, heading_error());
        }
        // The input service belongs to the engine and outlives the scene, so a stick left pushed
        // would carry over into the next pass.
        input.set_axis(Input::kHorizontal, 0);
        input.set_axis(Input::kVertical, 0);
        EXPECT_LT(worst_late, 1.0f) << "still swinging round the point after a second";
    }
}

TEST_F(Walking, ThePlayersShotsGoThroughTheCrosshair) {
    GameObject* left = nullptr;
    GameObject* ahead = nullptr;
    run([&](Scene& s) {
        build(s);
        auto& hud = s.create_object("Canvas");
        auto& canvas = hud.add_component<Canvas>();
        auto& mark = s.create_object("Crosshire", &hud).add_component<UiRect>();
        auto* c = me->get_component<Character>();
        // Without these two the character would have no crosshair to aim by; the test later moves
        // the mark through the same pointers.
        c->canvas = &canvas;
        c->crosshair = &mark;
        for (auto [name, x] : {std::pair{"Left", -4.0f}, std::pair{"Ahead", 0.0f}}) {
            auto& t = s.create_object(name);
            t.transform().set_position({x, 0, 15});
            t.add_component<CharacterController>();
            t.add_component<CharacterHealth>();
            (x < 0 ? left : ahead) = &t;
        }
    });
    cam->transform().set_position({0, 1.5f, -4});  // behind the hero, whose capsule is in the way
    give(*me, {{"Pistol", 1}, {"PistolBullets", 6}});
    // The button stays held until the end of the test, so the fire rate alone decides when the
    // second shot leaves.
    engine.service<Input>().press(Input::kFire);
    frames(1);
    EXPECT_FLOAT_EQ(ahead->get_component<CharacterHealth>()->health(), 75)
        << "the crosshair rests in the middle";

    // The aiming aids move the crosshair onto a target.
    auto* c = me->get_component<Character>();
    // The point lies 1 m up on the left target. It is taken from the world to the camera's
    // viewport and from there to canvas units, which is what the crosshair's position is measured
    // in.
    const Vec3 v = cam->get_component<Camera>()->world_to_viewport({-4, 1, 15});
    c->crosshair->anchored_position = c->canvas->viewport_to_canvas({v.x, v.y});
    // With 25 frames between shots, the second falls within these 30 and a third does not. Each
    // target is thus hit once, and the one ahead stays at 75.
    frames(30);
    EXPECT_FLOAT_EQ(left->get_component<CharacterHealth>()->health(), 75);
    EXPECT_FLOAT_EQ(ahead->get_component<CharacterHealth>()->health(), 75);
    engine.service<Input>().release(Input::kFire);
}

TEST_F(CharacterTest, ATurretsFireSoundWaitsForItsDelay) {
    GameObject* gunman = nullptr;
    run([&](Scene& s) {
        gunman = &s.create_object("Gunman");
        auto& t = gunman->add_component<SimpleTurret>();
        t.fire_sound = &gunman->add_component<AudioSource>();
        t.fire_sound_delay = 0.3f;
        // Long enough for the sound to be still playing at the last check, about 0.02 s after it
        // starts.
        t.fire_sound->length = 1;
    });
    auto* t = gunman->get_component<SimpleTurret>();
    // Fired by hand: no target and no trigger volume are needed for the sound.
    t->fire();
    EXPECT_FALSE(t->fire_sound->is_playing());
    // The delay is 15 frames. At 14 the sound is still waiting, at 16 it must have begun.
    frames(14);
    EXPECT_FALSE(t->fire_sound->is_playing());
    frames(2);
    EXPECT_TRUE(t->fire_sound->is_playing());
}

TEST_F(CharacterTest, TheLayerManagerPutsTheMatrixBackWhenItsSceneGoes) {
    PhysicsWorld& world = engine.service<PhysicsWorld>();
    const PhysicsWorld::LayerMatrix before = world.layer_matrix();
    run([&](Scene& s) { s.create_object("Layers").add_component<LayerManager>(); });
    EXPECT_FALSE(world.layers_collide(8, 9)) << "the living walk through the dead";
    EXPECT_TRUE(world.layers_collide(8, 8));
    EXPECT_EQ(world.layer_named("Ragdoll"), 9);
    // A turret's sight meets what the player may be (its character, its
    // vehicles, its body once dead), and nothing else.
    for (int layer = 0; layer < kLayerCount; ++layer)
        EXPECT_EQ(world.layers_collide(LayerManager::kSightLayer, layer),
                  layer == LayerManager::kPlayerLayer || layer == 9)
            << layer;
    EXPECT_EQ(world.layer_named("Sight"), LayerManager::kSightLayer);
    EXPECT_EQ(world.layer_named("Player"), LayerManager::kPlayerLayer);
    run([&](Scene&) {}, 1);
    EXPECT_EQ(world.layer_matrix(), before);
}
}  // namespace
}  // namespace uw::testing
