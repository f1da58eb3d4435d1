#include "content/kit/Zones.h"

#include "content/SceneKit.h"
#include "content/kit/Looks.h"
#include "platform/anim/Animator.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/view/ParticleSystem.h"
#include "story/CheckTriggers.h"
#include "vehicles/VehicleEnter.h"

namespace kit {

namespace {

// A figure of a cutscene: an animation with one state, facing `heading`
// degrees from the cutscene's north; on a map, a figure in `colour`.
void figure(uw::Scene& s, uw::GameObject& parent, const std::string& name, uw::Vec3 local,
            const std::string& state, looks::Figure who, const std::string& colour, float heading = 0) {
    uw::GameObject& o = object(s, &parent, name, local);
    o.transform().set_local_rotation(uw::Quat::from_euler(0, heading, 0));
    o.add_component<uw::Animator>().add_state(state);
    looks::cutscene_figure(o, who, colour);
}

}  // namespace

uw::GameObject& zone(uw::Scene& s, uw::GameObject* parent, const std::string& name, const std::string& tag,
                     uw::Vec3 at, const ZoneOptions& o) {
    uw::GameObject& z = placed(s, parent, name, {at}, tag, o.active);
    auto& volume = z.add_component<uw::BoxCollider>();
    volume.is_trigger = true;
    volume.size = o.size;
    volume.center = {0, o.size.y / 2, 0};
    if (!o.icon.empty()) z.add_component<uw::MapItem>().icon = o.icon;
    looks::zone(z, tag.empty() ? name : tag, o.size);
    return z;
}

uw::GameObject& finish_point(uw::Scene& s, uw::GameObject* parent, uw::Vec3 at, bool active) {
    return zone(s, parent, "FinishPoint", "FinishPoint", at, {{3, 3, 3}, "goal", active});
}

uw::GameObject& firing_start(uw::Scene& s, uw::GameObject* parent, uw::Vec3 at, uw::Vec3 size) {
    // The empty icon means no MapItem is added, so this zone does not appear on the minimap.
    return zone(s, parent, "FiringStart", "FiringStart", at, {size, {}, true});
}

uw::GameObject& shop_zone(uw::Scene& s, uw::GameObject* parent, uw::Vec3 at) {
    return zone(s, parent, "Shop", "shop", at, {{3, 3, 3}, "shop", true});
}

uw::GameObject& friend_zone(uw::Scene& s, uw::GameObject* parent, Stage& stage, uw::Vec3 at,
                            uw::GameObject* current, uw::GameObject* next) {
    if (stage.enters.empty())
        require(nullptr, "the friend's zone", "the players' VehicleEnter (wire_players())");
    for (VehicleEnter* e : stage.enters) {
        e->currentpart = current;
        e->nextpart = next;
    }
    // VehicleEnter knows it by its name alone.
    uw::GameObject& z = zone(s, parent, "part1", {}, at, {{3, 3, 3}, "goal", true});
    // The friend waits in it, facing the way the player comes.
    uw::GameObject& waiting = object(s, &z, "Friend", {0, 0, 0.6f});
    waiting.transform().set_local_euler_angles({0, 180, 0});
    looks::figure(waiting, looks::Figure::Friend);
    return z;
}

Pickups points(uw::Scene& s, uw::GameObject* parent, Stage& stage, const std::vector<uw::Vec3>& at,
               bool chained) {
    if (stage.enters.empty()) require(nullptr, "the pickups", "the players' VehicleEnter (wire_players())");
    Pickups out;
    // There is one more stage than there are points: three points give Stage0 to Stage3, and only
    // Stage0 starts on. The extra one is what remains to show after the last pickup.
    for (size_t n = 0; n <= at.size(); ++n)
        out.stages.push_back(&object(s, parent, "Stage" + std::to_string(n), {}, {}, n == 0));
    for (size_t n = 0; n < at.size(); ++n) {
        // Chained, "Points1" lies in Stage0, "Points2" in Stage1 and so on, so a pickup appears
        // only with its stage. Otherwise they all lie under the parent and are there from the
        // start.
        uw::GameObject* holder = chained ? out.stages[n] : parent;
        out.pickups.push_back(
            &zone(s, holder, "Points" + std::to_string(n + 1), "points", at[n], {{2, 3, 2}, "pickup", true}));
    }
    std::vector<uw::Ref<uw::GameObject>> levels(out.stages.begin(), out.stages.end());
    // The list is replaced, not extended, so a second set of pickups takes over from the first for
    // all players.
    for (VehicleEnter* e : stage.enters) e->levels = levels;
    return out;
}

CheckTriggers& story_zone(uw::Scene& s, uw::GameObject* parent, const Stage& stage,
                          const StoryZoneOptions& o) {
    uw::GameObject& z = zone(s, parent, o.name, o.tag, o.at, o.zone);
    auto& t = z.add_component<CheckTriggers>();
    t.DrugsBagPlayer = o.DrugsBagPlayer;
    t.DrugsBag = o.DrugsBag;
    // A panel named in the options wins; otherwise the stage's is used. It may stay null, except
    // for the two tags checked next, whose zones open a story.
    t.Dilaogsystem = o.Dilaogsystem ? o.Dilaogsystem : stage.story_panel;
    if ((o.tag == "Boss" || o.tag == "gangsters") && !t.Dilaogsystem)
        require(nullptr, "story zone \"" + o.name + "\"", "a story panel");
    t.dropPos = o.dropPos;
    t.ATMCutScene = o.ATMCutScene;
    t.GangstersCutscene = o.GangstersCutscene;
    t.Gangsters = o.Gangsters;
    t.CarParkingPoint = o.CarParkingPoint;
    return t;
}

Atm atm(uw::Scene& s, uw::GameObject* parent, const Stage& stage, uw::Vec3 at) {
    Atm a;
    uw::GameObject& cutscene = object(s, parent, "ATMCutscene", {}, {}, false);
    cutscene.transform().set_position(at);
    // At the machine, reaching for its keys.
    figure(s, cutscene, "Withdrawal", {-0.15f, 0, 0}, "Withdraw", looks::Figure::Hero, "yellow", 90);
    a.cutscene = &cutscene;
    StoryZoneOptions z;
    z.name = "ATM";
    z.tag = "atm";
    z.at = at;
    z.zone = {{2, 3, 2}, "goal", false};
    z.ATMCutScene = &cutscene;
    CheckTriggers& t = story_zone(s, parent, stage, z);
    a.zone = &t.game_object();
    // The machine stands in the wall behind its zone, facing the street.
    uw::GameObject& machine = object(s, parent, "CashMachine");
    machine.transform().set_position(at + uw::Vec3{0.6f, 0, 0});
    machine.transform().set_euler_angles({0, 270, 0});
    looks::cash_machine(machine);
    // Its glow goes out when the player reaches it.
    auto& glow = object(s, a.zone, "Glow").add_component<uw::ParticleSystem>();
    glow.settings.looping = true;
    glow.settings.rate = 8;
    glow.settings.lifetime = 1.5f;
    glow.settings.start_speed = 0.5f;
    glow.settings.colour = looks::colour::kStory;
    glow.settings.size = 0.3f;
    glow.game_object().transform().set_local_rotation(uw::Quat::from_euler(-90, 0, 0));
    return a;
}

Gangsters gangsters(uw::Scene& s, uw::GameObject* parent, const Stage& stage, uw::Vec3 at) {
    Gangsters g;
    // Outside the meeting place, which goes once they are out.
    g.cutscene = &object(s, parent, "GangstersCutscene", {}, {}, false);
    g.cutscene->transform().set_position(at);
    figure(s, *g.cutscene, "Boss", {0, 0, 3}, "Talk", looks::Figure::Dealer, "magenta");
    figure(s, *g.cutscene, "Guard", {2, 0, 3}, "Stand", looks::Figure::Gunman, "red");
    g.group = &object(s, parent, "GangsterCrew", {}, {}, false);
    g.meeting = &object(s, parent, "GangstersMeeting");
    StoryZoneOptions z;
    z.name = "Gangsters";
    z.tag = "gangsters";
    z.at = at;
    z.GangstersCutscene = g.cutscene;
    z.Gangsters = g.group;
    g.zone = &story_zone(s, g.meeting, stage, z).game_object();
    return g;
}

uw::GameObject& marker(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec3 at,
                       const std::string& icon, bool active) {
    uw::GameObject& m = placed(s, parent, name, {at}, {}, active);
    // A marker has no collider, so walking into it triggers nothing. Unlike zone(), it gets its
    // MapItem even when the icon is empty.
    m.add_component<uw::MapItem>().icon = icon;
    return m;
}

}  // namespace kit
