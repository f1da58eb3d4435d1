/*
 * Sets up a running engine and a street scene in which combat tests place gunmen and civilians.
 * The constructor installs an in-memory store and clears the singletons; street() then builds the
 * HUD, the player and the mission, calls the test's own function to add people, and runs one step.
 * The builders leave pointers in the fixture that later builders and the tests read, so their
 * order matters. Afterwards a test moves time on with frames() or seconds() and looks at the
 * components or at the engine's log.
 */
#pragma once
// A small street for the combat tests, on the real on-foot package: the
// ground, the player with a gun, its camera and the HUD with its crosshair
// and both aiming aids, and the mission manager of a short mission; then
// gunmen and civilians built the way the mission author builds them.
//
// Frames are 0.02 s, one physics step each.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "combat/CamLookAt.h"
#include "combat/CombatRules.h"
#include "combat/EnemyAutoHeadShoot.h"
#include "combat/EnemyBehaviour.h"
#include "combat/HitMarks.h"
#include "combat/Papolation.h"
#include "combat/PapulationScript.h"
#include "combat/RifleScript.h"
#include "combat/TerrorBehaviour1.h"
#include "mission/LevelManager.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "profile/TestHooks.h"

namespace combat_test {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

// Clip lengths of a gunman's body, in seconds.
constexpr float kHitClip = 1.0f;    // "HittedShootPos": every hit reaction waits 0.9 s
constexpr float kDeathClip = 2.0f;  // "SlowmotionDieStanding": every death freezes 1.7 s after its fall
constexpr float kFrame = 0.02f;

// The list is built on the first call and shared by reference after that. gunman() adds every name
// here to the body as a looping clip, so a clip that a behaviour plays by name has to be listed.
inline const std::vector<std::string>& gunman_clips() {
    static const std::vector<std::string> clips = {
        "idle",
        "hit",
        "ShootForward",
        "DieBackShootStanding",
        "Run2",
        "LookAround2",
        "SitdownLookAround",
        "IdleSitdownOnce",
        "InjuryRun",
        "HittedSitdown",
        "HittedStand",
        "HittedShootPos",
        "SlowmotionDieSitting",
        "SlowmotionDieWalking",
        "SlowmotionDieShooting",
        "SlowmotionDieStanding",
        "Run",
        "Walking",
        "Walking2",
        "Fishing",
        "IdleFishing",
        "Standup",
        "StandupSlowly",
        "ShootStand",
        "ShootPos",
    };
    return clips;
}

// Plain pointers into the scene, which owns the objects; they must not be used once that scene is
// gone. turret and sight stay null when the plan asks for no turret.
struct Gunman {
    GameObject* root = nullptr;
    EnemyBehaviour* enemy = nullptr;
    TerrorBehaviour1* brain = nullptr;
    uw::CharacterHealth* health = nullptr;
    uw::AnimationPlayer* body = nullptr;
    uw::SimpleTurret* turret = nullptr;
    uw::SphereCollider* sight = nullptr;
    GameObject* rifle = nullptr;
    GameObject* muzzle = nullptr;
    GameObject* head = nullptr;
    EnemyAutoHeadShoot* head_aim = nullptr;
    uw::Slider* bar = nullptr;
    uw::AudioSource* sound = nullptr;
    uw::MapItem* map_item = nullptr;
    GameObject* bag = nullptr;
};

// Pointers into the scene, as for a gunman. health belongs to the "Body" child, so looking for it
// on root itself does not find it.
struct Civilian {
    GameObject* root = nullptr;
    EnemyBehaviour* enemy = nullptr;
    uw::CharacterHealth* health = nullptr;
    uw::Animator* animator = nullptr;
    uw::NavAgent* agent = nullptr;
    Papolation* walk = nullptr;
    uw::AudioSource* sound = nullptr;
};

// The defaults put a gunman 20 units from the origin along z, turned by 180 degrees so that his
// forward direction points back along z.
struct GunmanPlan {
    Vec3 at{0, 0, 20};
    float heading = 180;  // degrees of yaw: facing the player at the origin
    int32_t enemyLevel = 0;
    std::vector<Vec3> waypoints = {};  // one set, used for all three
    float shotRange = 100;
    bool with_turret = true;
};

// The engine and the profile exist as soon as the fixture is constructed, but the scene pointers
// stay null until street() has run.
class CombatTest : public ::testing::Test {
protected:
    // Without the rules, for a test that registers the whole game's content
    // (which brings them).
    explicit CombatTest(bool with_rules = true)
        : store(engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>())) {
        // The singletons outlive a single test, so what an earlier test left in them has to go
        // before this one uses them. By now the new store is already installed, because the
        // initialiser list runs before this body.
        forget();
        if (with_rules) install_combat_rules(engine);
        // Must be the same value that seconds() divides by, or its frame count would no longer
        // match game time: seconds(0.9) runs 45 frames of 0.02 s.
        engine.set_frame_time(kFrame);
    }
    // A destructor's body runs before the members are destroyed, so the singletons are dropped
    // while the engine and the store still exist.
    ~CombatTest() override { forget(); }
    static void forget() {
        forget_profile_singletons_for_tests();
        LevelManager::Instance.reset();
    }

    // ---- the street

    // Builds the street, lets the test add its people, and runs the scene
    // through its first frame. `mission` is the number played.
    Scene& street(const std::function<void(Scene&)>& people, int32_t mission = 1, int32_t objectives = 3) {
        // The mission number and the current player are set before the scene runs, so they are in
        // place for whatever the components read in their first frame.
        GameManager::Instance().CurrentLevel = mission;
        Preferences::Instance().set_CurrentPlayer(1);
        auto scene = std::make_unique<Scene>(4, "Street");
        Scene& s = *scene;
        GameObject& ground = s.create_object("Ground");
        // The box is 1 high and centred at -0.5, which puts its top face at y = 0. Positions with
        // y = 0 therefore stand on the ground, which reaches from -100 to 100 in x and z.
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<uw::BoxCollider>().size = {200, 1, 200};
        ground.add_component<uw::NavMeshSource>();
        s.create_object("Layers").add_component<uw::LayerManager>();
        // The order is fixed by the pointers handed on: build_player() uses the crosshair and
        // canvas, build_mission() uses setup, and the people come last because gunman() and
        // civilian() copy the player pointer.
        build_hud(s);
        build_player(s);
        build_mission(s, objectives);
        people(s);
        engine.run_scene(std::move(scene));
        // This step is the first frame, so components have already been through one update when
        // the test gets the scene.
        engine.step();
        return *engine.active_scene();
    }

    void build_hud(Scene& s) {
        GameObject& camera = s.create_object("Camera");
        camera.set_tag(uw::Camera::kMainCameraTag);
        // Two up and five back from the origin, where the player stands unless a test moves it.
        camera.transform().set_position({0, 2, -5});
        // The local object hides the member of the same name, hence the explicit this.
        this->camera = &camera.add_component<uw::Camera>();
        GameObject& c = s.create_object("Canvas");
        canvas = &c.add_component<uw::Canvas>();
        auto_aim = &c.add_component<AutoAimScript>();
        head_aim = &c.add_component<AutoHeadAimScript>();
        GameObject& mark = s.create_object("Crosshair", &c);
        crosshair = &mark.add_component<uw::UiRect>();
        crosshair->size = {32, 32};
        // Both aiming aids and the player's character share this one rectangle, so moving or
        // resizing it affects all three.
        auto_aim->Crosshire = crosshair;
        head_aim->Crosshire = crosshair;
    }

    void build_player(Scene& s) {
        GameObject& setups = s.create_object("Players");
        // setup is the outer object that the mission manager lists as a player, while player is
        // the tagged character inside it that enemies target. Swapping the two would give either
        // side the wrong object.
        setup = &s.create_object("Player1", &setups);
        GameObject& p = s.create_object("Character", setup);
        p.set_tag("Player");
        player = &p;
        p.add_component<uw::CharacterController>();
        player_health = &p.add_component<uw::CharacterHealth>();
        p.add_component<uw::Inventory>();
        auto& walker = p.add_component<uw::Character>();
        // The test places the player; the character only aims.
        walker.player_controlled = false;
        // Disables only this component; the object stays active, with its health, inventory and
        // gun.
        walker.set_enabled(false);
        walker.crosshair = crosshair;
        walker.canvas = canvas;
        GameObject& g = s.create_object("Gun", &p);
        g.transform().set_local_position({0.3f, 1.4f, 0.4f});
        gun = &g.add_component<uw::ShootableWeapon>();
        gun->clip_size = -1;
        gun->fire_rate = 0;  // as fast as the test pulls the trigger
        gun->hitscan_damage = 20;
        gun->impact_force = 10;
        // The farthest corner of the ground is about 141 from the origin, so a shot fired from
        // there can reach any point of the street.
        gun->hitscan_range = 200;
    }

    // Gives the manager an object for each field it is handed here, all below the controller.
    // Every level gets the same objective count, whichever mission is played.
    void build_mission(Scene& s, int32_t objectives) {
        GameObject& controller = s.create_object("GameController");
        controller.set_tag("GameController");
        manager = &controller.add_component<LevelManager>();
        LevelManager& m = *manager;
        // Makes an object that starts inactive, so a test can tell that the manager has shown it
        // by finding it active.
        auto hidden = [&](const std::string& name) -> GameObject& {
            GameObject& o = s.create_object(name, &controller);
            o.set_active(false);
            return o;
        };
        auto text = [&](const std::string& name) -> uw::Text& {
            return s.create_object(name, &controller).add_component<uw::Text>();
        };
        m.Players = {setup};
        // Names count from 1 but the vector from 0: "Level1" is Levels[0] and "Level10" is
        // Levels[9]. A mission number above 10 has no entry of its own.
        for (int i = 1; i <= 10; ++i) {
            Level_Data level;
            level.Level_Object = hidden("Level" + std::to_string(i));
            level.Spawn_Point = s.create_object("Spawn" + std::to_string(i), &controller);
            level.Objective = objectives;
            level.WholeInstruction = hidden("Briefing" + std::to_string(i));
            m.Levels.push_back(level);
        }
        m.Instruction_Panel = hidden("Instruction");
        m.Instruction_txt = text("InstructionText");
        m.LoadingScreen = hidden("Loading");
        m.ATMTrigger = hidden("ATM");
        m.LevelComplete = hidden("LevelComplete");
        m.FinalComplete = hidden("FinalComplete");
        m.LevelFailed = hidden("LevelFailed");
        m.LevelCompleteSFX = hidden("LevelCompleteSFX");
        m.LevelFailedSFX = hidden("LevelFailedSFX");
        m.HealthBonus = text("HealthBonus");
        m.TimeBonus = text("TimeBonus");
        m.HeadShootBonus = text("HeadShootBonus");
        m.TotalBucks = text("TotalBucks");
        auto& bar = s.create_object("PlayerHealth", &controller).add_component<uw::Slider>();
        bar.set_range(0, 100);
        // Starts full, at the top of the range set just before.
        bar.set_value(100);
        m.helth = bar;
    }

    // A gunman as the mission author builds one: behaviour, bookkeeping,
    // capsule, death sound and map item on the root, which also carries
    // the health; the body's clips, the turret with its sight and the rifle,
    // the head and the health bar below.
    Gunman gunman(Scene& s, const GunmanPlan& plan = {}, const std::string& name = "Gunman") {
        Gunman g;
        GameObject& r = s.create_object(name);
        g.root = &r;
        r.transform().set_position(plan.at);
        // Yaw only, so he stands upright whatever the heading.
        r.transform().set_rotation(uw::Quat::from_euler(0, plan.heading, 0));
        g.enemy = &r.add_component<EnemyBehaviour>();
        g.brain = &r.add_component<TerrorBehaviour1>();
        auto& cc = r.add_component<uw::CharacterController>();
        cc.height = 1.6f;
        cc.radius = 0.4f;
        auto& capsule = r.add_component<uw::CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.6f;
        // Half of the height, so the capsule reaches from the root's feet at 0 up to 1.6 instead
        // of being sunk into the ground.
        capsule.center = {0, 0.8f, 0};
        g.sound = &r.add_component<uw::AudioSource>();
        g.sound->clip = "Death";
        g.map_item = &r.add_component<uw::MapItem>();
        g.health = &r.add_component<uw::CharacterHealth>();
        g.health->deactivate_on_death = true;
        g.health->deactivate_delay = 1;

        GameObject& body = s.create_object("Body", &r);
        g.body = &body.add_component<uw::AnimationPlayer>();
        // Only two clips get a length of their own, since reactions and deaths are timed against
        // them; the others last 3 s.
        for (const std::string& clip : gunman_clips())
            g.body->add_clip(clip,
                             clip == "HittedShootPos"          ? kHitClip
                             : clip == "SlowmotionDieStanding" ? kDeathClip
                                                               : 3.0f,
                             uw::WrapMode::Loop);
        // The muzzle ends up 1.1 ahead of the body at a height of 1.3. For the default plan,
        // turned by 180 degrees at z = 20, that is x = -0.25 and z = 18.9 in the world.
        GameObject& rifle = s.create_object("Rifle", &body);
        rifle.transform().set_local_position({0.25f, 1.3f, 0.5f});
        rifle.add_component<RifleScript>();
        g.rifle = &rifle;
        GameObject& muzzle = s.create_object("Muzzle", &rifle);
        muzzle.transform().set_local_position({0, 0, 0.6f});
        rifle.get_component<RifleScript>()->muzel = muzzle;
        g.muzzle = &muzzle;

        if (plan.with_turret) {
            GameObject& t = s.create_object("Turret", &r);
            t.transform().set_local_position({0, 1.3f, 0});
            g.turret = &t.add_component<uw::SimpleTurret>();
            g.turret->fire_rate = 2;
            g.turret->fire_range = 40;
            g.turret->muzzle_flash.clear();
            g.turret->smoke.clear();
            // The sight is smaller than the fire range of 40, so a player 35 away is within range
            // but outside this trigger. At the default distance of 20 the player is inside it from
            // the start.
            g.sight = &t.add_component<uw::SphereCollider>();
            g.sight->is_trigger = true;
            g.sight->radius = 30;
            // A turret head looks away from its target.
            t.transform().set_local_rotation(uw::Quat::from_euler(0, 180, 0));
        }

        GameObject& head = s.create_object("head", &r);
        // With a radius of 0.25 the head spans 1.6 to 2.1, starting just where the body capsule
        // ends. A shot therefore meets either the head or the body; changing one size alone would
        // open a gap or an overlap.
        head.transform().set_local_position({0, 1.85f, 0});
        head.add_component<uw::SphereCollider>().radius = 0.25f;
        g.head = &head;
        g.head_aim = &head.add_component<EnemyAutoHeadShoot>();
        // Takes the pointer as it is now, so a gunman has to be built after build_player(), as
        // happens inside the people function of street().
        g.head_aim->Players = {player};
        g.head_aim->isAutoAim = true;

        GameObject& bar = s.create_object("HealthBar", &r);
        bar.transform().set_local_position({0, 2.4f, 0});
        g.bar = &bar.add_component<uw::Slider>();
        g.bar->set_range(0, 100);

        // Created without a parent, so the bag does not disappear with the gunman when his root is
        // deactivated.
        g.bag = &s.create_object(name + "Bag");
        g.bag->set_active(false);

        g.enemy->Players = {player};
        g.enemy->healthBar = *g.bar;
        g.enemy->isAutoAim = true;
        g.enemy->Bagpos = g.bag;
        g.brain->targets = {player};
        g.brain->enemyLevel = plan.enemyLevel;
        g.brain->shotRange = plan.shotRange;
        // One object is made per waypoint, such as "GunmanPoint0". A plan without waypoints leaves
        // all three lists empty.
        std::vector<uw::Ref<GameObject>> points;
        for (size_t i = 0; i < plan.waypoints.size(); ++i) {
            GameObject& w = s.create_object(name + "Point" + std::to_string(i));
            w.transform().set_position(plan.waypoints[i]);
            points.push_back(w);
        }
        // The three lists refer to the same objects, so moving one point moves it in every set.
        g.brain->attackwaypoints1 = points;
        g.brain->attackwaypoints2 = points;
        g.brain->attackwaypoints3 = points;
        return g;
    }

    // A civilian as the mission author builds one: bookkeeping, animator,
    // agent, sound, map item and walk on the tagged root, the health on
    // the body below it, and the "Collider" vehicles strike three levels
    // down.
    Civilian civilian(Scene& s, Vec3 at, const std::vector<GameObject*>& points = {},
                      const std::string& name = "Civ") {
        // Only the player and the route are linked here; unlike a gunman, a civilian gets no
        // health bar, bag or head aim.
        Civilian c;
        GameObject& r = s.create_object(name);
        c.root = &r;
        r.set_tag("Civilian");
        r.transform().set_position(at);
        c.enemy = &r.add_component<EnemyBehaviour>();
        c.enemy->Players = {player};
        c.animator = &r.add_component<uw::Animator>();
        // The states a civilian can be asked to play by name; another state needs adding here
        // first.
        for (const char* state : {"walk", "run", "Die", "Die2"}) c.animator->add_state(state);
        c.agent = &r.add_component<uw::NavAgent>();
        c.agent->speed = 1;
        c.agent->acceleration = 0;
        auto& cc = r.add_component<uw::CharacterController>();
        cc.radius = 0.3f;
        c.sound = &r.add_component<uw::AudioSource>();
        r.add_component<uw::MapItem>();
        c.walk = &r.add_component<Papolation>();
        // Keeps the order given by the caller. The points have to exist already, so create them
        // with civilian_point() before the civilian.
        for (GameObject* p : points) c.walk->TargetPoiints.push_back(p);
        GameObject& b = s.create_object("Body", &r);
        c.health = &b.add_component<uw::CharacterHealth>();
        GameObject& hips = s.create_object("Hips", &b);
        s.create_object("Collider", &hips).add_component<uw::SphereCollider>().radius = 0.3f;
        return c;
    }

    // Makes a target for a civilian's walk. The trigger stands on the given position, from 0 to 3
    // above it, and reaches 0.75 to each side. The tag's spelling is part of the data and must
    // stay as it is.
    GameObject& civilian_point(Scene& s, const std::string& name, Vec3 at) {
        GameObject& p = s.create_object(name);
        p.set_tag("CivilainPoint");
        p.transform().set_position(at);
        auto& volume = p.add_component<uw::BoxCollider>();
        volume.is_trigger = true;
        volume.size = {1.5f, 3, 1.5f};
        volume.center = {0, 1.5f, 0};
        return p;
    }

    // ---- running

    void frames(int n) { engine.run_frames(n); }
    // Whole frames covering that much game time.
    void seconds(double s) { engine.run_frames(static_cast<int>(std::lround(s / kFrame))); }
    double now() const { return engine.time(); }

    // Copies the texts in logged order, so the result stays valid while the engine goes on
    // logging.
    std::vector<std::string> log_texts() const {
        std::vector<std::string> out;
        for (const auto& l : engine.log().lines()) out.push_back(l.text);
        return out;
    }
    // Counts lines equal to the whole text, each comparison adding 0 or 1. A line that merely
    // contains the text is not counted.
    size_t logged(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : engine.log().lines()) n += l.text == text;
        return n;
    }
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test. An empty head matches every line.
    size_t logged_starting(const std::string& head) const {
        size_t n = 0;
        for (const auto& l : engine.log().lines()) n += l.text.rfind(head, 0) == 0;
        return n;
    }
    // Lets a test compare with an empty list, so that a failure prints the messages themselves.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& l : engine.log().lines())
            if (l.level == uw::LogLevel::Error) out.push_back(l.text);
        return out;
    }

    // The clip the body shows, once any fade is over.
    static std::string showing(const uw::AnimationPlayer& body) { return body.current_clip(); }
    // Asks for the instance each time instead of keeping a reference, which forget() would leave
    // dangling.
    GameManager& game() { return GameManager::Instance(); }
    Preferences& profile() { return Preferences::Instance(); }

    // Declared before store because store is initialised from it; members are built in this order
    // and destroyed in reverse.
    uw::Engine engine;
    uw::SettingsStore& store;
    // Set by the builders in street() and owned by the scene. Calling street() again points them
    // at the new scene's objects.
    uw::Camera* camera = nullptr;
    uw::Canvas* canvas = nullptr;
    uw::UiRect* crosshair = nullptr;
    AutoAimScript* auto_aim = nullptr;
    AutoHeadAimScript* head_aim = nullptr;
    GameObject* setup = nullptr;
    GameObject* player = nullptr;
    uw::CharacterHealth* player_health = nullptr;
    uw::ShootableWeapon* gun = nullptr;
    LevelManager* manager = nullptr;
};

}  // namespace combat_test
