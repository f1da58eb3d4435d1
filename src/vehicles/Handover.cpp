#include "vehicles/Handover.h"

#include <algorithm>

#include "combat/EnemyBehaviour.h"
#include "mission/MissionRules.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/ControlGroup.h"
#include "profile/GameManager.h"

namespace handover {

namespace {
constexpr float kCover = 0.2f;  // seconds the screen takes to go dark before a switch
}  // namespace

// This is a coroutine that resumes after waitTime, so the Guard must outlive the wait. `handed`
// and `get_in` are taken by value and live in the coroutine frame, while `player` is touched only
// before the wait.
uw::Sequence Guard::act(uw::Ref<uw::GameObject>& player, uw::Ref<uw::GameObject> handed,
                        std::function<void()> get_in) {
    player = handed;
    if (opened || temp) co_return;
    get_in();
    temp = true;
    opened = true;
    co_await uw::wait_seconds(waitTime);
    temp = false;
}

// A release during the wait is dropped, not queued: the button has to be released again once
// `temp` is false.
void Guard::exit_check(std::string_view button, const std::function<void()>& get_out) {
    if (!uw::engine().service<uw::Input>().button_released(button) || !opened || temp) return;
    get_out();
    temp = false;
    opened = false;
}

void behind_fade(uw::Component& owner, const char* sequence, float uncover) {
    uw::ScreenFade* fade = uw::ScreenFade::instance();
    if (!fade) {
        owner.start_sequence(sequence);
        return;
    }
    fade->fade_in(kCover);
    fade->run(owner, sequence);
    fade->fade_out(uncover);
}

Arrivals::Inside* Arrivals::find(const uw::GameObject& zone) {
    for (Inside& i : inside_)
        if (i.zone == &zone) return &i;
    return nullptr;
}

bool Arrivals::arrive(uw::GameObject& zone) {
    // Zones gone since are forgotten, so the list stays as short as the
    // zones the vehicle stands in.
    std::erase_if(inside_, [](const Inside& i) { return !i.zone; });
    // A stored entry counts at least 1, because leave erases it at 0, so this test is false for a
    // known zone. With two colliders, arrive gives true (1) then false (2), and leave gives false
    // (1) then true (0, erased).
    if (Inside* i = find(zone)) return ++i->colliders == 1;
    inside_.push_back({uw::Ref<uw::GameObject>(zone), 1});
    return true;
}

bool Arrivals::leave(const uw::GameObject& zone) {
    Inside* i = find(zone);
    if (!i) return true;
    if (--i->colliders > 0) return false;
    inside_.erase(inside_.begin() + (i - inside_.data()));
    return true;
}

void reach_finish(uw::GameObject& mover) {
    GameManager& game = GameManager::Instance();
    if (uw::Rigidbody* body = mover.get_component<uw::Rigidbody>()) body->is_kinematic = true;
    game.Objectives -= 1;
    const bool story_drive = mission_rules::of(game.CurrentLevel).finish_is_a_delivery && game.car;
    if (!story_drive) game.LevelCheck();
}

void run_over(const uw::Collision& contact) {
    const uw::Collider* struck = contact.collider.get();
    if (!struck || struck->game_object().name() != "Collider") return;
    uw::GameObject* person = &struck->game_object();
    // A chain with fewer than three parents ends in null, and the check below then leaves without
    // a kill.
    for (int level = 0; level < 3 && person; ++level) person = person->parent();
    if (!person || !person->compare_tag("Civilian")) return;
    EnemyBehaviour* civilian = person->get_component<EnemyBehaviour>();
    // Struck again while lying there, it has died once already.
    if (!civilian || civilian->isDead) return;
    civilian->isDead = true;
    civilian->isOnce = true;
}

void carry_traffic(uw::GameObject& spawner, uw::GameObject& camera) {
    spawner.set_parent(&camera);
    spawner.transform().set_local_position({});
}

void show_on_foot_controls(uw::GameObject& controls, bool shown) {
    uw::ControlGroup* group = controls.get_component<uw::ControlGroup>();
    if (!group) uw::throw_missing_reference("ControlGroup");
    group->set_alpha(shown ? 1.0f : 0.0f);
    group->interactable = shown;
}

void show_map_item(uw::GameObject& vehicle, bool shown) {
    if (uw::MapItem* item = vehicle.get_component_in_children<uw::MapItem>(true)) item->shown = shown;
}

}  // namespace handover
