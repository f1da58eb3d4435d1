// The story zones of a mission on a small mission scene: what each zone's
// tag makes it do when the player (on foot, or in the car they drive)
// reaches it, and how one story's end advances every live zone at once.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/ParticleSystem.h"
#include "story/CheckTriggers.h"
#include "story/StoryFixture.h"
#include "vehicles/VehicleExit.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

// Builds scenes in which a player object is placed in, or drives into, trigger zones. Order
// matters in a builder: story_panel has to come before zone, because a zone is linked to the panel
// only if one exists by then. Tests that don't need a story leave the panel out.
class Zones : public StoryTest {
protected:
    void ground(Scene& s) {
        GameObject& g = s.create_object("Ground");
        // The box is 1 thick and centred at -0.5, so its top lies at height 0, where the zones and
        // the walkers are placed.
        g.transform().set_position({0, -0.5f, 0});
        g.add_component<uw::BoxCollider>().size = {1000, 1, 1000};
    }
    // The tag is what the zones judge by, so a test can send in someone who isn't the player with
    // an otherwise identical object.
    GameObject& walker(Scene& s, const std::string& tag = "Player") {
        GameObject& o = s.create_object("Walker");
        o.set_tag(tag);
        o.add_component<uw::CharacterController>();
        return o;
    }
    // A zone tagged `tag`, with its trigger volume, its map icon and the
    // story panel.
    CheckTriggers& zone(Scene& s, const std::string& name, const std::string& tag, Vec3 at,
                        GameObject* parent = nullptr) {
        GameObject& o = s.create_object(name, parent);
        o.set_tag(tag);
        o.transform().set_position(at);
        auto& box = o.add_component<uw::BoxCollider>();
        // A trigger reports who enters without blocking them, so walkers and cars can get inside.
        // At 2 wide, zones placed 10 apart don't overlap, and entering one leaves its neighbours
        // alone.
        box.is_trigger = true;
        box.size = {2, 3, 2};
        o.add_component<uw::MapItem>().icon = "goal";
        auto& z = o.add_component<CheckTriggers>();
        // With no panel in the scene the link stays unset, as in the parking, ATM and driving
        // tests.
        if (dialog) z.Dilaogsystem = dialog->game_object();
        return z;
    }
    void story_panel(Scene& s) {
        // The place in this list is the story's number: the "Boss" zone opens 1 and the
        // "gangsters" zone 2. The panel starts inactive, so finding it active later shows that a
        // zone opened it.
        dialog = &panel(s, "StoryPanel", {{"Closing."}, {"The boss."}, {"The gangsters."}}, nullptr, false);
    }
    // Puts the walker in the middle of `where` and lets physics see it.
    void walk_into(GameObject& who, const GameObject& where) {
        // The walker is set down in the zone and not walked there. Three frames, 0.03 s, give
        // physics the chance to notice the overlap and the zone to react.
        who.transform().set_position(where.transform().position());
        engine.run_frames(3);
    }
    // A story told to its end on the scene's panel.
    void end_a_story(int32_t number) {
        // The panel may be inactive, either because no story has opened it yet or because an
        // earlier one closed it. The call returns at the moment of the end, before the panel's
        // closing second, so callers can time what follows from there.
        dialog->game_object().set_active(true);
        dialog->StoryToShow(number);
        run_until(engine.time() + 0.5);
        while (!dialog->storyEnded) dialog->btnNext();
    }
    bool won() { return game().GameStatus == "Win"; }

    // Null until story_panel runs. Each new scene that uses it needs its own call.
    myDialogSystem* dialog = nullptr;
};

// Every case gets a fresh scene with one zone and one walker. The last three send someone without
// the player's tag into zones that do act on the player, and expect nothing to happen.
TEST_F(Zones, EachTagGivesItsZoneItsRoleAndOnlyThePlayerCounts) {
    const struct {
        const char* zone_tag;
        const char* walker_tag;
        int32_t story;  // opened by the zone; -1 none
        bool completes;
        bool shows_parking;
    } cases[] = {
        {"Boss", "Player", 1, false, false},      {"gangsters", "Player", 2, false, false},
        {"drop", "Player", -1, true, false},      {"carParked", "Player", -1, true, false},
        {"Vehicle", "Player", -1, false, true},   {"shop", "Player", -1, false, false},
        {"Untagged", "Player", -1, false, false}, {"drop", "Untagged", -1, false, false},
        {"Boss", "Enemy", -1, false, false},      {"Vehicle", "Civilian", -1, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.walker_tag) + " into a \"" + c.zone_tag + "\" zone";
        CheckTriggers* z = nullptr;
        GameObject *who = nullptr, *parking = nullptr;
        start([&](Scene& s) {
            ground(s);
            story_panel(s);
            z = &zone(s, "Zone", c.zone_tag, {10, 0, 0});
            parking = &hidden(s, "ParkingPoint");
            z->CarParkingPoint = parking;
            who = &walker(s, c.walker_tag);
        });
        walk_into(*who, z->game_object());
        EXPECT_EQ(dialog->game_object().active_self(), c.story >= 0) << what;
        // Stories 1 and 2 are opened by the first two cases, yet the third expects -1: the number
        // must be back at "none" whenever a new mission scene starts.
        EXPECT_EQ(game().storyNo, c.story) << what;
        EXPECT_EQ(!z->game_object().get_component<uw::MapItem>()->shown, c.story >= 0)
            << what << ": a story zone's icon goes";
        EXPECT_EQ(won(), c.completes) << what;
        // The fixture gives each mission one objective, so completing it takes the count from 1 to
        // 0.
        EXPECT_EQ(game().Objectives, c.completes ? 0 : 1) << what;
        // This car zone has no exit component at all, and still shows its parking point without
        // logging an error.
        EXPECT_EQ(parking->active_self(), c.shows_parking) << what;
        EXPECT_TRUE(errors().empty()) << what << ": " << errors().front();
    }
}

TEST_F(Zones, WalkingUpToACarZoneShowsTheCarsEnterButtonAndTheParkingPoint) {
    for (const bool has_door : {true, false}) {
        CheckTriggers* z = nullptr;
        GameObject *who = nullptr, *door = nullptr;
        start([&](Scene& s) {
            ground(s);
            door = &hidden(s, "CarDoor");
            z = &zone(s, "Car", "Vehicle", {10, 0, 0});
            z->CarParkingPoint = hidden(s, "ParkingPoint");
            // The car's enter and exit, asleep: the zone needs only its door.
            auto& exit = z->game_object().add_component<VehicleExit>();
            exit.set_enabled(false);
            if (has_door) exit.cardoor = door;
            who = &walker(s);
        });
        walk_into(*who, z->game_object());
        EXPECT_EQ(door->active_self(), has_door) << "door set: " << has_door;
        EXPECT_TRUE(z->CarParkingPoint->active_self()) << "door set: " << has_door;
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

// The boss zone opens the story; the others react to its end through their own fields, whatever
// their tag. Each has a different set of fields filled, so that the bag, the drop point and both
// together are covered.
TEST_F(Zones, OneStorysEndAdvancesEveryLiveZoneAtOnce) {
    CheckTriggers *boss = nullptr, *bag = nullptr, *drop_shower = nullptr, *both = nullptr, *asleep = nullptr;
    GameObject *who = nullptr, *drop_point = nullptr;
    start([&](Scene& s) {
        ground(s);
        story_panel(s);
        boss = &zone(s, "Boss", "Boss", {10, 0, 0});
        bag = &zone(s, "BagZone", "Untagged", {20, 0, 0});
        bag->DrugsBag = s.create_object("BagOnGround");
        bag->DrugsBagPlayer = hidden(s, "BagOnPlayer");
        drop_shower = &zone(s, "DropShower", "Untagged", {30, 0, 0});
        // The drop point is itself the zone that completes the mission.
        drop_point = &zone(s, "DropPoint", "drop", {40, 0, 0}).game_object();
        // Off at first, so reaching it can't complete the mission until the end of a story has
        // switched it on.
        drop_point->set_active(false);
        drop_shower->dropPos = drop_point;
        both = &zone(s, "BagAndDrop", "Untagged", {50, 0, 0});
        both->DrugsBag = s.create_object("OtherBag");
        both->dropPos = hidden(s, "OtherDropPoint");
        asleep = &zone(s, "Asleep", "Untagged", {60, 0, 0});
        asleep->dropPos = hidden(s, "NeverShown");
        who = &walker(s);
    });
    // Disabled only after the scene has started, so this checks that a zone which was live stops
    // hearing of story ends.
    asleep->set_enabled(false);  // a disabled zone is not live

    walk_into(*who, boss->game_object());
    EXPECT_EQ(game().storyNo, 1);
    // Entering the zone opened the story; its first line comes 0.5 s later. After that a single
    // Next ends it, so everything checked below happens inside that call.
    run_until(engine.time() + 0.5);
    dialog->btnNext();  // the boss's story has one line
    // All in that one call:
    EXPECT_FALSE(bag->DrugsBag->active_self());
    EXPECT_TRUE(bag->DrugsBagPlayer->active_self()) << "the bag is the player's";
    EXPECT_FALSE(bag->game_object().active_self());
    EXPECT_TRUE(drop_point->active_self()) << "the drop point shows";
    EXPECT_FALSE(drop_shower->game_object().active_self());
    EXPECT_FALSE(both->DrugsBag->active_self());
    EXPECT_TRUE(both->dropPos->active_self());
    EXPECT_FALSE(both->game_object().active_self());
    EXPECT_FALSE(asleep->dropPos->active_self());
    EXPECT_TRUE(boss->game_object().active_self()) << "a zone with nothing to advance stays";

    // Gone from the story with their objects: a later end leaves them be.
    run_real(1);
    // The bag is put back as a marker. Were its zone still listening, the second end would hide it
    // again.
    bag->DrugsBag->set_active(true);
    end_a_story(0);
    EXPECT_TRUE(bag->DrugsBag->active_self());

    // Neither story end completes the mission by itself. Only the walk into the drop point, now
    // active, does.
    EXPECT_FALSE(won());
    walk_into(*who, *drop_point);
    EXPECT_TRUE(won()) << "reaching the drop point completes the mission";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Entry sets off everything at once: the cutscene shows, the player is hidden and the glow stops.
// Only the completion waits for 2 s.
TEST_F(Zones, TheATMZoneHidesThePlayerAndCompletesTheMission2SecondsAfterEntry) {
    CheckTriggers* atm = nullptr;
    GameObject* who = nullptr;
    std::vector<uw::ParticleSystem*> glow;
    start([&](Scene& s) {
        ground(s);
        atm = &zone(s, "ATM", "atm", {10, 0, 0});
        atm->ATMCutScene = hidden(s, "ATMCutscene");
        GameObject& sparks = s.create_object("Sparks", &atm->game_object());
        // One particle system sits on the zone and one on a child, so stopping just the zone's own
        // wouldn't be enough.
        for (GameObject* o : {&atm->game_object(), &sparks}) {
            auto& p = o->add_component<uw::ParticleSystem>();
            // A looping system goes on emitting by itself, so finding it silent means that the
            // zone stopped it.
            p.settings.looping = true;
            glow.push_back(&p);
        }
        who = &walker(s);
    });
    // Stepped frame by frame in place of walk_into, because the 2 s count from the very frame of
    // entry. The player's vanishing marks that frame.
    who->transform().set_position(atm->transform().position());
    while (who->active_self()) engine.step();
    const double entered = engine.time();
    EXPECT_TRUE(atm->ATMCutScene->active_self());
    for (uw::ParticleSystem* p : glow) EXPECT_FALSE(p->is_emitting()) << p->game_object().name();

    run_until(entered + 1.99);
    EXPECT_FALSE(won());
    run_until(entered + 2);
    EXPECT_TRUE(won());
    EXPECT_EQ(game().Objectives, 0);
    EXPECT_FALSE(who->active_self()) << "the player stays hidden";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// No walker is needed, since the end of a story sets this off. In mission 4 the cutscene shows at
// once and gives way to the gangsters after 3 s; in the others the same zone hears the same end
// and changes nothing.
TEST_F(Zones, TheGangstersCutscenePlaysOnlyInMission4) {
    for (const int32_t mission : {4, 3, 1}) {
        const bool plays = mission == 4;
        CheckTriggers* z = nullptr;
        GameObject* area = nullptr;
        start(
            [&](Scene& s) {
                story_panel(s);
                // Outside every mission's content: live whatever the mission.
                area = &s.create_object("GangArea");
                z = &zone(s, "GangZone", "Untagged", {0, 0, 30}, area);
                // Cutscene and gangsters are made without a parent, outside the area, so they
                // don't disappear with it when it is switched off.
                z->GangstersCutscene = hidden(s, "GangCutscene");
                z->Gangsters = hidden(s, "Gang");
            },
            mission);
        end_a_story(1);
        const double ended = engine.time();
        EXPECT_EQ(z->GangstersCutscene->active_self(), plays) << "mission " << mission;
        run_until(ended + 2.99);
        EXPECT_EQ(z->GangstersCutscene->active_self(), plays) << "mission " << mission;
        EXPECT_FALSE(z->Gangsters->active_self()) << "mission " << mission;
        run_until(ended + 3);
        // False for two reasons: in mission 4 the cutscene has just finished, in the others it was
        // not shown.
        EXPECT_FALSE(z->GangstersCutscene->active_self()) << "mission " << mission;
        EXPECT_EQ(z->Gangsters->active_self(), plays) << "mission " << mission << ": the gangsters come out";
        EXPECT_EQ(area->active_self(), !plays) << "mission " << mission << ": the zone's parent goes";
        EXPECT_TRUE(errors().empty()) << "mission " << mission << ": " << errors().front();
    }
}

// The zones only look at the tag, so a car carrying the player's counts like the player on foot.
// No story panel is built here, and completing the mission doesn't depend on one.
TEST_F(Zones, ACarThePlayerDrivesCompletesADropOrAParking) {
    for (const char* tag : {"drop", "carParked"}) {
        GameObject* car = nullptr;
        start([&](Scene& s) {
            ground(s);
            zone(s, "Finish", tag, {0, 0, 20});
            car = &s.create_object("Car");
            car->set_tag("Player");  // the tag a car carries while the player drives it
            car->add_component<uw::Rigidbody>().mass = 1200;
            auto& body = car->add_component<uw::BoxCollider>();
            body.size = {1.8f, 1.4f, 4.2f};
            // At 1.4 high and centred at 0.7, the body reaches down to height 0 and so rests on
            // the ground from the start.
            body.center = {0, 0.7f, 0};
            car->add_component<uw::CarController>().set_player_control(true);
        });
        engine.service<uw::Input>().set_axis(uw::Input::kVertical, 1);
        // The drive gets at most 20 s of game time, so a car that doesn't arrive fails the check
        // below and doesn't hang the test.
        const double set_off = engine.time();
        while (!won() && engine.time() < set_off + 20) engine.step();
        // The engine and its input serve both passes, so the throttle is released before the next
        // car is built.
        engine.service<uw::Input>().set_axis(uw::Input::kVertical, 0);
        EXPECT_TRUE(won()) << tag;
        // The zone spans 19 to 21 and the car's nose is 2.1 ahead of its centre, so they meet with
        // the car at about 16.9. Having passed 15 shows that it drove there from 0.
        EXPECT_GT(car->transform().position().z, 15) << tag << ": it got there by driving";
    }
}

}  // namespace
