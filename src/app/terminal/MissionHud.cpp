#include "app/terminal/MissionHud.h"

#include <algorithm>
#include <cmath>

#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/car/CarDashboard.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "vehicles/VehicleEnter.h"

namespace terminal {

namespace {

// The mission manager's bare numbers and what they count.
struct TextLabel {
    uw::Ref<uw::Text> LevelManager::*field;
    const char* label;
};
constexpr TextLabel kTextLabels[] = {
    {&LevelManager::Timer, "Time"},
    {&LevelManager::TotalBucks, "Coins"},
    {&LevelManager::Headshhot, "Auto head-shot"},
    {&LevelManager::AutoAim, "Auto-aim"},
    {&LevelManager::Reload, "Auto-reload"},
    {&LevelManager::totalrevive, "Revive potions"},
};

const LevelManager* manager_of(const uw::Scene* scene) {
    if (!scene) return nullptr;
    const LevelManager* m = LevelManager::Instance.get();
    if (m && &m->game_object().scene() == scene) return m;
    return scene->find_first<LevelManager>();
}

// The direct child of a canvas that holds `o`.
uw::GameObject* top_panel(uw::GameObject* o) {
    for (uw::GameObject* p = o; p; p = p->parent())
        if (p->parent() && p->parent()->get_component<uw::Canvas>()) return p;
    return nullptr;
}

uw::GameObject* find_tagged(uw::GameObject& o, std::string_view tag) {
    if (!o.active_in_hierarchy()) return nullptr;
    if (o.compare_tag(tag)) return &o;
    for (uw::GameObject* child : o.children())
        if (uw::GameObject* found = find_tagged(*child, tag)) return found;
    return nullptr;
}

uw::GameObject* find_tagged(const uw::Scene& scene, std::string_view tag) {
    for (uw::GameObject* root : scene.roots())
        if (uw::GameObject* found = find_tagged(*root, tag)) return found;
    return nullptr;
}

// The scene's car dashboard: the one the last read found, while it is
// there, or else looked for (the whole scene is walked for it).
uw::CarDashboard* dashboard_of(const uw::Scene& scene, const MissionHud* last) {
    if (uw::CarDashboard* known = last ? last->dashboard.get() : nullptr;
        known && &known->game_object().scene() == &scene)
        return known;
    return uw::CarDashboard::find(scene);
}

std::string whole_kmh(float metres_a_second) {
    const float kmh = std::fabs(metres_a_second) * 3.6f;
    return std::to_string(std::isfinite(kmh) ? std::lround(std::min(kmh, 1e6f)) : 0L);
}

// The vehicle the player drives or rides, by the object its tag is on.
void read_driving(const uw::Scene& scene, MissionHud& hud, const MissionHud* last) {
    hud.dashboard = dashboard_of(scene, last);
    const uw::GameObject* o = hud.followed.get();
    if (!o) return;
    if (const auto* car = o->get_component_in_parent<uw::CarController>();
        car && car->player_control() && car->is_active_and_enabled()) {
        hud.at_wheel = true;
        const uw::CarDashboard* dash = hud.dashboard.get();
        const uw::Text* speed = dash ? dash->speed_text.get() : nullptr;
        const uw::Text* gear = dash ? dash->gear_text.get() : nullptr;
        if (speed && gear && dash->game_object().active_in_hierarchy()) {
            hud.speed = speed->text;
            hud.gear = gear->text;
            hud.speed_text = const_cast<uw::GameObject*>(&speed->game_object());
            hud.gear_text = const_cast<uw::GameObject*>(&gear->game_object());
        } else {
            hud.speed = whole_kmh(car->speed());
            hud.gear = car->gear();
        }
        return;
    }
    if (const auto* bike = o->get_component_in_parent<uw::MotorbikeController>();
        bike && bike->is_active_and_enabled()) {
        hud.at_wheel = true;
        hud.speed = whole_kmh(bike->speed());
    }
}

uw::Character* player_character(const LevelManager& m) {
    uw::GameObject* setup = m.Player_Main.get();
    if (!setup) return nullptr;
    for (uw::Character* c : setup->get_components_in_children<uw::Character>(true))
        if (c->player_controlled) return c;
    return nullptr;
}

}  // namespace

Labels mission_labels(const uw::Scene* scene, const MissionHud* last) {
    Labels labels;
    const LevelManager* m = manager_of(scene);
    if (!m) return labels;
    for (const TextLabel& l : kTextLabels)
        if (const uw::Text* t = (m->*l.field).get()) labels.add(&t->game_object(), l.label);
    if (const uw::Slider* s = m->helth.get()) labels.add(&s->game_object(), "Health");
    if (const uw::CarDashboard* dash = dashboard_of(*scene, last)) {
        if (const uw::Text* t = dash->speed_text.get()) labels.add(&t->game_object(), "Speed");
        if (const uw::Text* t = dash->gear_text.get()) labels.add(&t->game_object(), "Gear");
    }
    return labels;
}

MissionHud read_mission_hud(const uw::Scene* scene, const MissionHud* last) {
    MissionHud hud;
    const LevelManager* m = manager_of(scene);
    if (!m) return hud;
    hud.in_mission = true;
    const GameManager& state = GameManager::Instance();
    hud.mission = m->Current;
    hud.objectives = state.Objectives;
    hud.auto_aim = state.isAutoAim;
    hud.auto_head_shot = state.isAutoHeadShoot;
    hud.auto_reload = state.isAutoReload;
    if (const uw::Engine* e = uw::Engine::current_or_null()) hud.time_stopped = e->time_scale() == 0;
    if (const uw::Text* t = m->Timer.get()) hud.hud_panel = top_panel(&t->game_object());
    for (const TextLabel& l : kTextLabels)
        if (const uw::Text* t = (m->*l.field).get())
            if (t->game_object().active_in_hierarchy() && hud.hud_panel &&
                top_panel(&t->game_object()) == hud.hud_panel.get())
                hud.numbers.push_back({l.label, t->text, &t->game_object()});
    hud.instruction_panel = m->Instruction_Panel;
    hud.hints_panel = m->HelpingIns;

    // The map follows whatever carries the player's tag: the character on
    // foot, the vehicle while it drives.
    // Whatever carried the tag last time most often still does.
    constexpr std::string_view kPlayer = "Player";
    if (last && last->followed && last->followed->active_in_hierarchy() &&
        last->followed->compare_tag(kPlayer) && &last->followed->scene() == scene)
        hud.followed = last->followed;
    else
        hud.followed = find_tagged(*scene, kPlayer);
    uw::Character* character = player_character(*m);
    hud.character = character;
    if (!hud.followed && character && character->game_object().active_in_hierarchy())
        hud.followed = &character->game_object();
    read_driving(*scene, hud, last);
    if (!character) return hud;

    if (const auto* h = character->game_object().get_component<uw::CharacterHealth>()) {
        hud.has_health = true;
        hud.health = h->health();
        hud.max_health = h->max_health;
        hud.shield = h->shield();
        hud.max_shield = h->max_shield;
        hud.dead = h->is_dead();
    }
    if (const auto* enter = character->game_object().get_component<VehicleEnter>();
        enter && character->game_object().active_in_hierarchy())
        hud.takeover = enter->traffic_car();
    if (const auto* inv = character->game_object().get_component<uw::Inventory>())
        if (const uw::ShootableWeapon* w = inv->equipped.get()) {
            // By the name the player knows it by (the shop's), which is its
            // object's; the item type is the store's.
            hud.weapon = w->game_object().name();
            hud.weapon_reach = w->hitscan_range;
            const uw::AmmoCounts counts = inv->ammo_counts(*w);
            hud.loaded = counts.loaded;
            hud.spare = counts.spare;
            hud.clip = w->clip_size;
            hud.unlimited_clip = w->has_unlimited_clip();
            hud.reloading = w->is_reloading();
        }

    if (character->game_object().active_in_hierarchy() &&
        character->aim_ray(hud.aim_origin, hud.aim_direction))
        hud.aiming = true;
    return hud;
}

void find_target(MissionHud& hud, const RayTest& ray) {
    hud.target.clear();
    if (!hud.aiming) return;
    const uw::Character* c = hud.character.get();
    // As far as the weapon in hand carries.
    const float reach =
        hud.weapon.empty() || !(hud.weapon_reach > 0) ? 100 : std::min(hud.weapon_reach, 1000.0f);
    const uw::GameObject* hit = nullptr;
    if (!ray(hud.aim_origin, hud.aim_direction, reach, c ? &c->game_object() : nullptr, hud.aim_point, hit)) {
        hud.aim_point = hud.aim_origin + hud.aim_direction.normalized() * reach;
        return;
    }
    if (hit)
        if (const auto* h = hit->get_component_in_parent<uw::CharacterHealth>())
            hud.target = h->game_object().name() + (h->is_dead() ? " (down)" : "");
}

}  // namespace terminal
