#include "app/autoplay/Skills.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "app/autoplay/PlayerInput.h"
#include "platform/core/Engine.h"
#include "platform/drive/DriveController.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualButton.h"
#include "platform/math/Geometry.h"
#include "platform/nav/Navigation.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"
#include "story/myDialogSystem.h"

namespace autoplay {

namespace {

using uw::Vec3;

// Metres past a walk's radius within which a player who vanishes has
// stepped into what it walked to: about a zone's half-width and a stride.
constexpr float kTakenInAt = 2;

float flat_distance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

std::string where(Vec3 p) {
    return "(" + uw::format_float(std::round(p.x * 10) / 10) + ", " +
           uw::format_float(std::round(p.z * 10) / 10) + ")";
}

// Degrees from `from` to `to` on the ground, positive to the right.
float signed_angle(Vec3 from, Vec3 to) {
    from = flat(from);
    to = flat(to);
    const float right = uw::cross(from, to).y;
    return std::atan2(right, uw::dot(from, to)) * uw::kRadToDeg;
}

// The nearest point to `p` on the segment a-b, on the ground: its share of
// the way along and its distance.
float project(Vec3 p, Vec3 a, Vec3 b, float& distance) {
    const Vec3 ab = flat(b - a);
    const float len2 = ab.sqr_length();
    const float t = len2 > 0 ? std::clamp(uw::dot(flat(p - a), ab) / len2, 0.0f, 1.0f) : 0.0f;
    distance = flat_distance(p, a + (b - a) * t);
    return t;
}

bool is_below(const uw::GameObject* o, const uw::GameObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

uw::CharacterHealth* health_of(const uw::GameObject& o) {
    if (auto* h = o.get_component<uw::CharacterHealth>()) return h;
    return o.get_component_in_children<uw::CharacterHealth>();
}

// The HUD's reload button: the one a touch reloads the weapon with.
uw::Button* reload_button(const uw::Scene& scene) {
    for (uw::Button* b : scene.find_all<uw::Button>())
        for (const uw::ButtonBinding& on : b->on_click)
            if (on.operation == "Reload" && b->can_click()) return b;
    return nullptr;
}

// The player's shots leave from the camera behind it: this much farther
// than the player stands from its target.
constexpr float kShotFromBehind = 5;

// What a gun puts out against a target `distance` metres from the player:
// its damage a second if it reaches that far with bullets left, else none.
// The gun in hand keeps a couple of metres' grace, so that walking up to a
// target at the edge of a gun's reach does not change guns back and forth.
float firepower(const uw::Inventory& inv, const uw::ShootableWeapon& gun, float distance, bool in_hand) {
    const uw::AmmoCounts ammo = inv.ammo_counts(gun);
    if (!gun.ammo_type.empty() && ammo.loaded + ammo.spare <= 0) return 0;
    const float grace = in_hand ? 2.0f : 0.0f;
    if (gun.hitscan_range + grace < distance + kShotFromBehind) return 0;
    return gun.hitscan_damage * std::max(gun.fire_rate, 0.0f);
}

// The best gun the player carries against a target that far: the most
// damage a second within its reach, the gun in hand on a tie; the gun in
// hand when none reaches.
const uw::ShootableWeapon* best_gun(const uw::Inventory& inv, float distance) {
    const uw::ShootableWeapon* in_hand = inv.equipped.get();
    const uw::ShootableWeapon* best = in_hand;
    float most = in_hand ? firepower(inv, *in_hand, distance, true) : 0;
    for (const uw::ShootableWeapon* w : inv.held_weapons())
        if (const float f = firepower(inv, *w, distance, w == in_hand); f > most) {
            best = w;
            most = f;
        }
    return best;
}

// Nearer than this (metres) to its target, a walker that does not have it
// in the crosshair steps away rather than closer.
constexpr float kPointBlank = 1.5f;

// Whether the player's shot, standing at `spot` facing the target, would
// meet it.
bool shot_from(const uw::Character& player, Vec3 spot, const uw::GameObject& target, Vec3 aim, float reach) {
    const uw::GameObject* seen = player_input::in_sights_from(player, spot, aim, reach);
    return seen && is_below(seen, target);
}

float path_length(const std::vector<Vec3>& corners) {
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += flat_distance(corners[i - 1], corners[i]);
    return length;
}

// The nearest place to walk to from which the shot at `target` gets
// through, standing there facing it; false when there is none. Looked for
// on rings round the target, from point-blank out to the gun's reach, each
// starting on the player's side; the nearest few are measured by the walk
// there, since round a crate the nearest as the crow flies may be the
// longest way.
bool firing_spot(const uw::Character& player, const uw::GameObject& target, Vec3 aim, float reach,
                 Vec3& out) {
    auto& nav = uw::engine().service<uw::Navigation>();
    const bool mesh = nav.has_mesh();
    const Vec3 from = player.transform().position();
    const uw::Camera* cam = player.view();
    const float behind = cam ? flat_distance(cam->transform().position(), from) : 0;
    Vec3 middle = target.transform().position();
    middle.y = from.y;
    const Vec3 away = flat(from - middle);
    const float bearing = away.sqr_length() > 1e-6f ? std::atan2(away.x, away.z) : 0.0f;
    struct Spot {
        Vec3 at;
        float crow = 0;
    };
    std::vector<Spot> found;
    constexpr float kRings[] = {2, 3.5f, 5, 7, 10, 14, 20, 28, 40};
    constexpr int kRound = 24;
    constexpr float kStep = 2 * 3.14159265f / kRound;
    for (const float r : kRings) {
        if (r + behind > reach) break;
        for (int k = 0; k < kRound; ++k) {
            // Out from the player's bearing, a step to one side, then the other.
            const int side = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
            const float a = bearing + static_cast<float>(side) * kStep;
            const Vec3 at = middle + Vec3{std::sin(a), 0, std::cos(a)} * r;
            Vec3 on = at;
            // Standing room: a place the mesh moves away is by a wall or in a crate.
            if (mesh && (!nav.sample_position(at, on) || flat_distance(on, at) > 0.3f)) continue;
            if (flat_distance(on, from) < 0.75f || !shot_from(player, on, target, aim, reach)) continue;
            found.push_back({on, flat_distance(on, from)});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Spot& a, const Spot& b) { return a.crow < b.crow; });
    if (!mesh && !found.empty()) {
        out = found.front().at;
        return true;
    }
    constexpr size_t kMeasured = 4;
    float shortest = std::numeric_limits<float>::infinity();
    std::vector<Vec3> corners;
    for (size_t i = 0; i < found.size() && i < kMeasured; ++i) {
        if (nav.find_path(from, found[i].at, corners) != uw::Navigation::PathStatus::Found) continue;
        if (const float walk = path_length(corners); walk < shortest) {
            shortest = walk;
            out = found[i].at;
        }
    }
    return shortest < std::numeric_limits<float>::infinity();
}

}  // namespace

// ---------------------------------------------------------------- the bot

uw::Scene* Bot::scene() const { return engine_.active_scene(); }
int Bot::scene_index() const { return engine_.active_scene_index(); }
double Bot::time() const { return engine_.time(); }

uw::Character* Bot::player() const {
    if (uw::Character* c = player_.get(); c && c->player_controlled && c->is_active_and_enabled()) return c;
    // Nobody on foot (at the wheel, say): look again a few times a second.
    const uint64_t frame = engine_.frame();
    if (looked_ && frame < looked_at_frame_ + 8) return nullptr;
    looked_ = true;
    looked_at_frame_ = frame;
    uw::Scene* s = scene();
    player_ = uw::Ref<uw::Character>(s ? player_input::find_player(*s) : nullptr);
    return player_.get();
}

uw::GameObject* Bot::find(std::string_view path) const {
    uw::Scene* s = scene();
    return s ? s->find_path(path) : nullptr;
}

bool Bot::showing(std::string_view path) const {
    const uw::GameObject* o = find(path);
    return o && o->active_in_hierarchy();
}

std::string Bot::text(std::string_view path) const {
    const uw::GameObject* o = find(path);
    if (!o || !o->active_in_hierarchy()) return {};
    const auto* t = o->get_component<uw::Text>();
    return t ? t->text : std::string();
}

void Bot::stick(uw::Vec2 at) {
    auto& input = engine_.service<uw::Input>();
    input.set_axis(uw::Input::kHorizontal, at.x);
    input.set_axis(uw::Input::kVertical, at.y);
}

uw::Vec2 Bot::stick() const { return engine_.service<uw::Input>().movement(); }

void Bot::press(std::string_view button) {
    if (std::find(held_.begin(), held_.end(), button) != held_.end()) return;
    engine_.service<uw::Input>().press(button);
    held_.emplace_back(button);
}

void Bot::release(std::string_view button) {
    auto it = std::find(held_.begin(), held_.end(), button);
    if (it == held_.end()) return;
    engine_.service<uw::Input>().release(button);
    held_.erase(it);
}

void Bot::tap(std::string_view button) {
    auto& input = engine_.service<uw::Input>();
    input.press(button);
    input.release(button);
}

std::string Bot::click(std::string_view path) {
    uw::GameObject* o = find(path);
    if (!o) return "there is no " + std::string(path);
    if (!o->active_in_hierarchy()) return std::string(path) + " is not on show";
    auto* b = o->get_component<uw::Button>();
    if (!b) return std::string(path) + " is no button";
    return b->click();
}

void Bot::let_go() {
    stick({});
    while (!held_.empty()) release(held_.back());
}

void Bot::frame() {
    engine_.step();
    if (after_frame_) after_frame_();
}

Progress run(Bot& bot, Skill& skill, double seconds, const std::function<bool()>& stop) {
    // Real time, so that a game stopped by a panel still lets it end.
    const double end = bot.engine().real_time() + seconds;
    Progress p = Progress::Going;
    for (;;) {
        if (stop && stop()) {
            p = Progress::Done;
            break;
        }
        p = skill.step(bot);
        if (p != Progress::Going) break;
        // As the engine's own waits end: a frame that reaches the end,
        // give or take the rounding of frame times, has used the time up.
        if (bot.engine().real_time() >= end - uw::kTimeEpsilon) {
            skill.time_out(seconds);
            p = Progress::Failed;
            break;
        }
        bot.frame();
    }
    bot.let_go();
    return p;
}

void Skill::time_out(double seconds) {
    why_ = "out of time after " + uw::format_float(static_cast<float>(seconds)) + " s";
    if (const std::string got = so_far(); !got.empty()) why_ += ", " + got;
}

// ---------------------------------------------------------------- walking

namespace {

// How far a point on the ground is from a box, seen from above.
float flat_distance_to(const uw::geom::Aabb& box, Vec3 p) {
    const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
    const float dz = std::max({box.min.z - p.z, 0.0f, p.z - box.max.z});
    return std::hypot(dx, dz);
}

}  // namespace

WalkTo::WalkTo(const uw::geom::Aabb& solid, float radius)
    : point_((solid.min + solid.max) * 0.5f), radius_(radius), solid_(solid) {
    point_.y = solid.min.y;
}

float WalkTo::left_to_go(Vec3 at) const {
    return solid_ ? flat_distance_to(*solid_, at) : flat_distance(at, point_);
}

bool WalkTo::place_beside(Vec3 from, Vec3& out) const {
    auto& nav = uw::engine().service<uw::Navigation>();
    // Half the reach out from the side: clear of the wall for a walker's
    // shoulders, and well within reach once there.
    const float out_by = std::max(radius_ * 0.5f, 0.45f);
    const uw::geom::Aabb ring = solid_->expanded(out_by);
    // Round the box, a point every metre, tried nearest to the walker first.
    std::vector<Vec3> around;
    const float w = ring.max.x - ring.min.x, d = ring.max.z - ring.min.z;
    const int across = std::max(1, static_cast<int>(std::ceil(w))),
              deep = std::max(1, static_cast<int>(std::ceil(d)));
    for (int i = 0; i <= across; ++i) {
        const float x = ring.min.x + w * static_cast<float>(i) / static_cast<float>(across);
        around.push_back({x, from.y, ring.min.z});
        around.push_back({x, from.y, ring.max.z});
    }
    for (int j = 1; j < deep; ++j) {
        const float z = ring.min.z + d * static_cast<float>(j) / static_cast<float>(deep);
        around.push_back({ring.min.x, from.y, z});
        around.push_back({ring.max.x, from.y, z});
    }
    std::stable_sort(around.begin(), around.end(),
                     [&](Vec3 a, Vec3 b) { return flat_distance(a, from) < flat_distance(b, from); });
    for (const Vec3& p : around) {
        Vec3 on;
        if (nav.sample_position(p, on) && flat_distance_to(*solid_, on) <= radius_) {
            out = on;
            return true;
        }
    }
    return false;
}

std::string WalkTo::what() const { return "walk to " + (goal_.empty() ? "" : goal_ + " ") + where(point_); }

std::string WalkTo::so_far() const {
    if (!seen_) return {};
    return uw::format_float(std::round(left_to_go(at_) * 10) / 10) + " m short at " + where(at_);
}

bool WalkTo::plan(const uw::Character& player) {
    ++plans_;
    planned_ = true;
    partial_ = false;
    corners_.clear();
    next_ = 0;
    const Vec3 from = player.transform().position();
    auto& nav = uw::engine().service<uw::Navigation>();
    if (!nav.has_mesh()) {
        corners_ = {point_};
        return true;
    }
    // Beside something solid: the nearest place by it that a walk reaches.
    if (solid_ && !place_beside(from, point_)) {
        fail("no place beside it within reach on foot, from " + where(from));
        return false;
    }
    switch (nav.find_path(from, point_, corners_)) {
        case uw::Navigation::PathStatus::Found:
            break;
        case uw::Navigation::PathStatus::Partial:
            partial_ = true;
            break;
        case uw::Navigation::PathStatus::OffMesh:
            fail("nowhere to walk from " + where(from));
            return false;
        default:
            fail("no way on foot from " + where(from) + " to " + where(point_));
            return false;
    }
    // The first corner is where it stands.
    next_ = corners_.size() > 1 ? 1 : 0;
    return true;
}

Progress WalkTo::step(Bot& bot) {
    uw::Character* p = bot.player();
    if (!p) {
        // A place that takes the player out of the picture as it steps in
        // (the cash machine) is reached.
        if (seen_ && left_to_go(at_) <= radius_ + kTakenInAt) {
            bot.stick({});
            return Progress::Done;
        }
        return fail("the player is not on foot");
    }
    const Vec3 at = p->transform().position();
    seen_ = true;
    at_ = at;
    if (left_to_go(at) <= radius_) {
        bot.stick({});
        return Progress::Done;
    }
    if (!planned_) {
        if (!plan(*p)) return Progress::Failed;
        check_at_ = bot.time() + 1.5;
        checked_from_ = at;
    }
    // Corners are passed once near; the last of a short path asks for more.
    constexpr float kPassed = 0.5f;
    while (next_ + 1 < corners_.size() && flat_distance(at, corners_[next_]) < kPassed) ++next_;
    if (next_ + 1 == corners_.size() && partial_ && flat_distance(at, corners_[next_]) < kPassed && !plan(*p))
        return Progress::Failed;
    // A walk that has not got on for a while has hit something: plan anew
    // from where it stands.
    if (bot.time() >= check_at_) {
        if (flat_distance(at, checked_from_) < 0.75f) {
            if (plans_ > 6) return fail("stuck at " + where(at) + " on the way to " + where(point_));
            if (!plan(*p)) return Progress::Failed;
            // Aside toward where it is going in the end; the other way
            // when that is straight on, or that way stalled too.
            const Vec3 on = (corners_.empty() ? point_ : corners_[next_]) - at;
            const Vec3 goal = point_ - at;
            const float leans = on.z * goal.x - on.x * goal.z;  // > 0: the goal lies to the right
            aside_ = std::fabs(leans) > 0.5f && plans_ % 2 == 0 ? (leans > 0 ? 1.0f : -1.0f) : -aside_;
            aside_until_ = bot.time() + 1.2;
        }
        check_at_ = bot.time() + 1.5;
        checked_from_ = at;
    }
    const Vec3 corner = corners_.empty() ? point_ : corners_[next_];
    Vec3 way = corner - at;
    if (bot.time() < aside_until_) way = Vec3{way.z, 0, -way.x} * aside_ + way * 0.3f;
    bot.stick(player_input::stick_toward(*p, way));
    return Progress::Going;
}

// ---------------------------------------------------------------- facing

std::string Face::what() const { return "face " + (target_ ? target_->name() : where(point_)); }

Progress Face::step(Bot& bot) {
    uw::Character* p = bot.player();
    if (!p) return fail("the player is not on foot");
    if (at_object_ && !target_) return fail("what it was to face is gone");
    const Vec3 point = target_ ? player_input::aim_point(*target_) : point_;
    const Vec3 to = point - p->transform().position();
    if (flat(to).length() < 0.3f || player_input::heading_error(*p, point) <= 1) {
        bot.stick({});
        return Progress::Done;
    }
    bot.stick(player_input::stick_toward(*p, player_input::aim_facing(*p, p->transform().position(), point),
                                         player_input::kTurningPush));
    return Progress::Going;
}

// ---------------------------------------------------------------- shooting

std::string Shoot::what() const { return "shoot " + name_; }

Progress Shoot::step(Bot& bot) {
    if (name_.empty() && target_) name_ = target_->name();
    uw::Character* p = bot.player();
    auto* inventory = p ? p->game_object().get_component<uw::Inventory>() : nullptr;
    uw::ShootableWeapon* gun = inventory ? inventory->equipped.get() : nullptr;
    // Shots that left the gun since last frame, while the target was in
    // the sights, are hits.
    const uw::AmmoCounts ammo = gun ? inventory->ammo_counts(*gun) : uw::AmmoCounts{};
    const int bullets = ammo.loaded + ammo.spare;
    if (firing_ && fired_seen_ > bullets) hits_ += fired_seen_ - bullets;
    fired_seen_ = bullets;
    firing_ = false;

    uw::GameObject* target = target_.get();
    if (!target || !target->active_in_hierarchy()) return Progress::Done;
    const uw::CharacterHealth* health = health_of(*target);
    if (health && health->is_dead()) return Progress::Done;
    if (!health && hits_ > 0) return Progress::Done;
    if (!p) return fail("the player is not on foot");
    if (!gun) return fail("no weapon in hand");

    auto hold_fire = [&](bool on) {
        if (on)
            bot.press(uw::Input::kFire);
        else
            bot.release(uw::Input::kFire);
    };
    // The best gun it carries against this target, taken up a press of the
    // weapon change at a time (a press takes a frame to come and one to go).
    const Vec3 aim = player_input::aim_point(*target);
    const Vec3 from = p->transform().position();
    if (changing_ > 0) {
        --changing_;
        return Progress::Going;
    }
    if (best_gun(*inventory, flat_distance(from, aim)) != gun) {
        hold_fire(false);
        bot.tap(uw::Input::kNextWeapon);
        changing_ = 2;
        return Progress::Going;
    }
    if (!gun->has_unlimited_clip() && !gun->ammo_type.empty() && ammo.loaded <= 0) {
        hold_fire(false);
        if (gun->is_reloading()) return Progress::Going;
        if (ammo.spare <= 0) return fail("out of bullets");
        if (gun->auto_reload) {
            // The auto-reload aid reloads at the next pull of the trigger.
            hold_fire(true);
            return Progress::Going;
        }
        uw::Button* reload = reload_button(*bot.scene());
        if (!reload) return fail("the clip is empty and the HUD has no reload button");
        reload->click();
        return Progress::Going;
    }

    const float reach = gun->hitscan_range;
    if (const Progress walking = to_spot(bot, *p, aim, reach); walking != Progress::Done) {
        hold_fire(false);
        return walking;
    }
    if (player_input::heading_error(*p, aim) > 1.5f) {
        hold_fire(false);
        bot.stick(player_input::stick_toward(*p, player_input::aim_facing(*p, from, aim),
                                             player_input::kTurningPush));
        return Progress::Going;
    }
    const uw::GameObject* seen = player_input::in_sights(*p, reach);
    if (seen && is_below(seen, *target)) {
        bot.stick({});
        hold_fire(true);
        firing_ = true;
        return Progress::Going;
    }
    // The crosshair's ray misses it: too far for the rested crosshair (the
    // ray meets the ground first), the camera behind looks into cover, or
    // something stands between them.
    hold_fire(false);
    const Vec3 eye = from + Vec3{0, 1.6f, 0};
    uw::RaycastHit hit;
    const uw::GameObject* shooter = &p->game_object();
    if (bot.engine().service<uw::PhysicsWorld>().linecast(
            eye, aim, hit, {uw::kAllLayers, uw::QueryTriggers::Ignore, shooter}) &&
        !is_below(hit.game_object(), *target))
        return fail((hit.game_object() ? hit.game_object()->name() : std::string("something")) +
                    " stands between the player and " + name_);
    // Facing it from here should do, give or take the turn: a step closer.
    if (flat_distance(from, aim) >= kPointBlank && shot_from(*p, from, *target, aim, reach)) {
        bot.stick(player_input::stick_toward(*p, aim - from));
        return Progress::Going;
    }
    return choose_spot(bot, *p, aim, reach);
}

Progress Shoot::to_spot(Bot& bot, const uw::Character& player, Vec3 aim, float reach) {
    const uw::GameObject* target = target_.get();
    if (!to_spot_ || !target) return Progress::Done;
    // Moved on, it may be seen from elsewhere; seen from here, no need to go
    // on (but at point-blank, where the view was chosen away from, it goes).
    constexpr float kMovedOn = 1.5f;
    const Vec3 at = player.transform().position();
    if (flat_distance(target->transform().position(), spot_for_) > kMovedOn ||
        (flat_distance(at, aim) >= kPointBlank && shot_from(player, at, *target, aim, reach))) {
        to_spot_.reset();
        return Progress::Done;
    }
    const Progress walked = to_spot_->step(bot);
    if (walked == Progress::Failed) {
        const std::string why = to_spot_->why();
        to_spot_.reset();
        return fail("on the way to a place to shoot " + name_ + " from, " + why);
    }
    if (walked == Progress::Done) to_spot_.reset();
    return walked;
}

Progress Shoot::choose_spot(Bot& bot, const uw::Character& player, Vec3 aim, float reach) {
    Vec3 spot;
    if (!firing_spot(player, *target_, aim, reach, spot))
        return fail("no place within reach on foot gives a shot at " + name_);
    to_spot_ = std::make_unique<WalkTo>(spot, 0.4f);
    spot_for_ = target_->transform().position();
    const Progress walked = to_spot_->step(bot);
    if (walked == Progress::Failed)
        return fail("on the way to a place to shoot " + name_ + " from, " + to_spot_->why());
    return Progress::Going;
}

// ---------------------------------------------------------------- buttons

Progress TapButton::step(Bot& bot) {
    if (tapped_) return Progress::Done;
    bot.tap(button_);
    tapped_ = true;
    return Progress::Going;
}

// ---------------------------------------------------------------- vehicles

uw::GameObject* ridden_vehicle(const uw::Scene& scene) {
    for (uw::CarController* c : scene.find_all<uw::CarController>())
        if (at_wheel(c->game_object())) return &c->game_object();
    for (uw::MotorbikeController* b : scene.find_all<uw::MotorbikeController>())
        if (at_wheel(b->game_object())) return &b->game_object();
    return nullptr;
}

bool at_wheel(const uw::GameObject& vehicle) {
    if (!vehicle.active_in_hierarchy()) return false;
    if (const auto* car = vehicle.get_component<uw::CarController>())
        return car->is_active_and_enabled() && car->player_control();
    // The motorbike's controller is its rider: on while it is ridden.
    const auto* bike = vehicle.get_component<uw::MotorbikeController>();
    return bike && bike->is_active_and_enabled();
}

namespace {

// The virtual button a player gets into the vehicle with, and out of it.
const char* enter_button(const uw::GameObject& vehicle) {
    if (vehicle.get_component<uw::CarController>() || vehicle.get_component<uw::TrafficCar>()) return "Enter";
    if (vehicle.get_component<uw::MotorbikeController>()) return "BEnter";
    return nullptr;
}

const char* exit_button(const uw::GameObject& vehicle) {
    return vehicle.get_component<uw::CarController>() ? "Exit" : "BExit";
}

// The HUD shows a touch button that feeds the virtual button `name`.
bool on_screen(const uw::Scene& scene, std::string_view name) {
    for (const uw::VirtualButton* v : scene.find_all<uw::VirtualButton>()) {
        if (v->button != name) continue;
        const auto* b = v->game_object().get_component<uw::Button>();
        if (b && b->can_click()) return true;
    }
    return false;
}

// The ground box of what the player walks into at a vehicle, a metre
// wider all round: the player stands at its door there.
bool at_door(const uw::GameObject& vehicle, Vec3 at) {
    bool any = false;
    uw::geom::Aabb box;
    for (const uw::Collider* c : vehicle.get_components_in_children<uw::Collider>()) {
        if (!c->is_active_and_enabled()) continue;
        box = any ? box.merged(c->bounds()) : c->bounds();
        any = true;
    }
    if (!any) return flat_distance(at, vehicle.transform().position()) < 4;
    constexpr float kSpare = 1;
    return at.x >= box.min.x - kSpare && at.x <= box.max.x + kSpare && at.z >= box.min.z - kSpare &&
           at.z <= box.max.z + kSpare;
}

// A point beyond the vehicle's zone on the player's side of it: a few
// metres past all it holds, solid or not.
Vec3 out_of_zone(const uw::GameObject& vehicle, Vec3 at) {
    const Vec3 middle = vehicle.transform().position();
    Vec3 away = flat(at - middle);
    away = away.length() > 0.01f ? away * (1 / away.length()) : Vec3{1, 0, 0};
    float reach = 0;
    for (const uw::Collider* c : vehicle.get_components_in_children<uw::Collider>()) {
        const uw::geom::Aabb b = c->bounds();
        reach =
            std::max({reach, b.max.x - middle.x, middle.x - b.min.x, b.max.z - middle.z, middle.z - b.min.z});
    }
    return middle + away * (reach * 1.5f + 3);
}

float speed_of(const uw::GameObject& vehicle) {
    const auto* v = vehicle.get_component<uw::DriveController>();
    return v ? v->speed() : 0.0f;
}

}  // namespace

GetIn::GetIn(uw::GameObject& vehicle)
    : vehicle_(&vehicle),
      name_(vehicle.name()),
      traffic_(vehicle.get_component<uw::TrafficCar>() != nullptr) {}

std::string GetIn::so_far() const {
    if (tapped_at_ >= 0) return "tapped " + std::string(vehicle_ ? enter_button(*vehicle_) : "its button");
    return walk_ ? walk_->so_far() : std::string();
}

Progress GetIn::step(Bot& bot) {
    uw::GameObject* vehicle = vehicle_.get();
    const char* button = vehicle ? enter_button(*vehicle) : nullptr;
    if (tapped_at_ >= 0) return seated(bot, button);
    if (!vehicle || !vehicle->active_in_hierarchy()) return fail(name_ + " is gone");
    if (at_wheel(*vehicle)) {
        bot.stick({});
        return Progress::Done;
    }
    if (!button) return fail(name_ + " is neither a car nor a motorbike");
    if (!bot.player()) return fail("the player is not on foot");
    return traffic_ ? follow(bot, *vehicle) : walk_up(bot, *vehicle, button);
}

// After the tap: getting in takes a moment behind the cover.
Progress GetIn::seated(Bot& bot, const char* button) {
    uw::GameObject* vehicle = vehicle_.get();
    // A traffic car leaves the road as the player's car takes its place.
    uw::GameObject* in = traffic_ ? ridden_vehicle(*bot.scene()) : vehicle;
    if (in && at_wheel(*in)) {
        bot.stick({});
        return Progress::Done;
    }
    constexpr double kGettingIn = 3;
    if (bot.engine().real_time() - tapped_at_ < kGettingIn) return Progress::Going;
    return fail("tapped " + std::string(button ? button : "its button") + " and the player is still not in " +
                name_);
}

Progress GetIn::walk_up(Bot& bot, uw::GameObject& vehicle, const char* button) {
    const double now = bot.engine().real_time();
    const Vec3 at = bot.player()->transform().position();
    if (!stepping_out_ && on_screen(*bot.scene(), button) && at_door(vehicle, at)) {
        bot.stick({});
        bot.tap(button);
        tapped_at_ = now;
        return Progress::Going;
    }
    if (arrived_at_ >= 0) {
        // Up against it and no button: a moment for the HUD to catch up.
        if (now - arrived_at_ < 1) return Progress::Going;
        if (stepped_out_) return fail("at " + name_ + " and its " + button + " button does not show");
        // The zone took no notice of a player who got out inside it: out
        // of it and back.
        walk_ = std::make_unique<WalkTo>(out_of_zone(vehicle, at), 0.5f);
        stepping_out_ = stepped_out_ = true;
        arrived_at_ = -1;
    }
    if (!walk_) walk_ = std::make_unique<WalkTo>(vehicle.transform().position(), 1.5f);
    switch (walk_->step(bot)) {
        case Progress::Going:
            return Progress::Going;
        case Progress::Done:
            if (stepping_out_) {
                // Out of the zone: back to the door.
                stepping_out_ = false;
                walk_.reset();
                return Progress::Going;
            }
            arrived_at_ = now;
            return Progress::Going;
        case Progress::Failed:
            // Pressed against its side, it has come as near as it can.
            if (!stepping_out_ && at_door(vehicle, at)) {
                bot.stick({});
                arrived_at_ = now;
                return Progress::Going;
            }
            return fail(walk_->why());
    }
    return Progress::Going;
}

// A traffic car drives on: walk toward where it is now, a few steps at a
// time, until its door shows within reach, and take it.
Progress GetIn::follow(Bot& bot, uw::GameObject& car) {
    constexpr float kAtHand = 4;  // metres
    const double now = bot.engine().real_time();
    const Vec3 at = bot.player()->transform().position();
    if (on_screen(*bot.scene(), "Enter") && flat_distance(car.transform().position(), at) < kAtHand) {
        bot.stick({});
        bot.tap("Enter");
        tapped_at_ = now;
        return Progress::Going;
    }
    if (!walk_ || now - walked_at_ >= 0.5) {
        walk_ = std::make_unique<WalkTo>(car.transform().position(), 1.5f);
        walked_at_ = now;
    }
    // Arrived or stalled where the car was: it has moved on, plan again.
    if (walk_->step(bot) != Progress::Going) walk_.reset();
    return Progress::Going;
}

Progress GetOut::step(Bot& bot) {
    uw::GameObject* vehicle = vehicle_.get();
    if (!vehicle && tapped_at_ < 0) {
        vehicle = ridden_vehicle(*bot.scene());
        if (!vehicle) return fail("the player is at no vehicle's wheel");
        vehicle_ = uw::Ref<uw::GameObject>(vehicle);
        name_ = vehicle->name();
    }
    const bool riding = vehicle && at_wheel(*vehicle);
    if (!riding && tapped_at_ >= 0 && bot.player()) return Progress::Done;
    if (!riding) return Progress::Going;  // stepping out behind the cover
    // Stop before stepping out.
    const float v = speed_of(*vehicle);
    if (std::fabs(v) > 0.5f) {
        bot.stick({0, v > 0 ? -1.0f : 1.0f});
        return Progress::Going;
    }
    bot.stick({});
    // The vehicle ignores the button for a moment after getting in: try
    // again until it lets the player out.
    const double now = bot.engine().real_time();
    if (tapped_at_ < 0 || now - tapped_at_ >= 0.5) {
        bot.tap(exit_button(*vehicle));
        tapped_at_ = now;
    }
    return Progress::Going;
}

// ---------------------------------------------------------------- gunmen

std::vector<uw::GameObject*> standing_gunmen(Bot& bot, const uw::GameObject& root) {
    std::vector<uw::GameObject*> out;
    uw::Character* player = bot.player();
    for (uw::CharacterHealth* h : root.get_components_in_children<uw::CharacterHealth>()) {
        if (h->is_dead() || (player && &h->game_object() == &player->game_object())) continue;
        out.push_back(&h->game_object());
    }
    if (player) {
        const Vec3 at = player->transform().position();
        std::stable_sort(out.begin(), out.end(), [&](const uw::GameObject* a, const uw::GameObject* b) {
            return flat_distance(a->transform().position(), at) <
                   flat_distance(b->transform().position(), at);
        });
    }
    return out;
}

Clear::Clear(uw::GameObject& root) : root_(&root), name_(root.name()) {}

std::string Clear::so_far() const {
    if (left_ == 0) return {};
    return std::to_string(left_) + (left_ == 1 ? " gunman" : " gunmen") + " still standing";
}

Progress Clear::step(Bot& bot) {
    uw::GameObject* root = root_.get();
    // Gone with everything under it: nobody is left standing there.
    if (!root || !root->active_in_hierarchy()) return Progress::Done;
    left_ = standing_gunmen(bot, *root).size();
    if (closer_) {
        switch (closer_->step(bot)) {
            case Progress::Going:
                return Progress::Going;
            case Progress::Failed:
                return fail(closer_->what() + ": " + closer_->why());
            case Progress::Done:
                closer_.reset();
                walked_ = true;
                hits_ += shoot_->shots_hit();
                shoot_.reset();
                // Gone on the way there, it needs no more shooting.
                if (uw::GameObject* target = target_.get()) {
                    shoot_ = std::make_unique<Shoot>(*target);
                    return Progress::Going;
                }
                break;
        }
    }
    if (shoot_) {
        // The shot skill sees its own target down, and counts the last hit.
        switch (shoot_->step(bot)) {
            case Progress::Going:
                return Progress::Going;
            case Progress::Done:
                hits_ += shoot_->shots_hit();
                shoot_.reset();
                target_.reset();
                bot.release(uw::Input::kFire);
                break;
            case Progress::Failed:
                bot.release(uw::Input::kFire);
                if (walked_ || !target_) return fail(shoot_->what() + ": " + shoot_->why());
                // Out of sight from here: walk up to it and try again.
                closer_ = std::make_unique<WalkTo>(target_->transform().position(), 4);
                closer_->called(target_->name());
                return Progress::Going;
        }
    }
    const auto left = standing_gunmen(bot, *root);
    left_ = left.size();
    if (left.empty()) return Progress::Done;
    if (!bot.player()) return fail("the player is not on foot");
    target_ = uw::Ref<uw::GameObject>(left.front());
    shoot_ = std::make_unique<Shoot>(*left.front());
    walked_ = false;
    return Progress::Going;
}

// ---------------------------------------------------------------- stories

namespace {

// The Next of a dialog panel: the button on it that moves the story on.
uw::Button* next_of(const uw::GameObject& panel) {
    for (uw::Button* b : panel.get_components_in_children<uw::Button>())
        for (const uw::ButtonBinding& on : b->on_click)
            if (on.operation == "btnNext") return b;
    return nullptr;
}

}  // namespace

std::string ReadStory::so_far() const {
    if (!panel_ && name_.empty()) return "no story dialog came on show";
    if (ended_) return "the story has passed and " + name_ + " is still on show";
    return refused_.empty() ? std::string() : "its Next: " + refused_;
}

Progress ReadStory::step(Bot& bot) {
    if (name_.empty()) {
        for (myDialogSystem* d : bot.scene()->find_all<myDialogSystem>())
            if (d->game_object().active_in_hierarchy() && !d->storyEnded) {
                panel_ = uw::Ref<myDialogSystem>(d);
                name_ = d->game_object().name();
                break;
            }
        if (name_.empty()) return Progress::Going;  // none on show yet
    }
    myDialogSystem* panel = panel_.get();
    if (!panel || !panel->game_object().active_in_hierarchy()) return Progress::Done;
    if (panel->storyEnded) {
        ended_ = true;
        return Progress::Going;  // it closes itself a moment later
    }
    // A new story on the panel once this one has passed is the next read's.
    if (ended_) return Progress::Done;
    uw::Button* next = next_of(panel->game_object());
    if (!next) return fail(name_ + " has no Next");
    // A line is read once it starts to show; a panel with no line to type
    // (a message) is read after a moment.
    const uw::Text* line = panel->DialogText.get();
    const bool showing = line && !line->text.empty();
    const double now = bot.engine().real_time();
    if (!showing && touched_at_ >= 0 && now - touched_at_ < 1) return Progress::Going;
    if (!showing && touched_at_ < 0) {
        touched_at_ = now;
        return Progress::Going;
    }
    refused_ = next->click();
    touched_at_ = now;
    return Progress::Going;
}

// ---------------------------------------------------------------- roads

RoadMap::RoadMap(const uw::Scene& scene) {
    for (const uw::TrafficLane* lane : scene.find_all<uw::TrafficLane>()) {
        if (!lane->is_active_and_enabled() || lane->points.size() < 2) continue;
        std::vector<float> at = {0};
        lane->waypoints_between(0, lane->length(), at);
        at.push_back(lane->length());
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            const Vec3 a = lane->position_at(at[i]), b = lane->position_at(at[i + 1]);
            if (flat_distance(a, b) < 0.5f) continue;
            segments_.push_back({a, b, {}});
        }
    }
    // Where lanes cross or one runs into another, a driver may turn from
    // one to the other.
    constexpr float kEnd = 1e-3f, kMeets = 0.6f;
    for (Segment& s : segments_) {
        s.stops.emplace_back(0.0f, node_at(s.a));
        s.stops.emplace_back(1.0f, node_at(s.b));
    }
    for (size_t i = 0; i < segments_.size(); ++i)
        for (size_t j = i + 1; j < segments_.size(); ++j) {
            Segment& s = segments_[i];
            Segment& o = segments_[j];
            const Vec3 r = flat(s.b - s.a), q = flat(o.b - o.a);
            const float denom = r.x * q.z - r.z * q.x;
            if (std::fabs(denom) > 1e-6f) {
                const Vec3 d = flat(o.a - s.a);
                const float t = (d.x * q.z - d.z * q.x) / denom, u = (d.x * r.z - d.z * r.x) / denom;
                if (t > kEnd && t < 1 - kEnd && u > kEnd && u < 1 - kEnd) {
                    const int n = node_at(s.a + (s.b - s.a) * t);
                    s.stops.emplace_back(t, n);
                    o.stops.emplace_back(u, n);
                }
            }
            for (auto [from, into] : {std::pair{&s, &o}, std::pair{&o, &s}})
                for (Vec3 end : {from->a, from->b}) {
                    float off = 0;
                    const float t = project(end, into->a, into->b, off);
                    if (off < kMeets && t > kEnd && t < 1 - kEnd) into->stops.emplace_back(t, node_at(end));
                }
        }
    for (Segment& s : segments_) std::sort(s.stops.begin(), s.stops.end());
}

// The node standing within half a metre of `p`, made there if none does.
int RoadMap::node_at(Vec3 p) {
    auto cell = [](float x, float z) {
        return (static_cast<int64_t>(std::floor(x)) << 32) ^
               (static_cast<int64_t>(std::floor(z)) & 0xffffffff);
    };
    for (float dx : {-1.0f, 0.0f, 1.0f})
        for (float dz : {-1.0f, 0.0f, 1.0f}) {
            auto it = cells_.find(cell(p.x + dx, p.z + dz));
            if (it == cells_.end()) continue;
            for (int i : it->second)
                if (flat_distance(nodes_[static_cast<size_t>(i)], p) < 0.5f) return i;
        }
    nodes_.push_back(p);
    const int made = static_cast<int>(nodes_.size()) - 1;
    cells_[cell(p.x, p.z)].push_back(made);
    return made;
}

std::vector<Vec3> RoadMap::route(Vec3 from, Vec3 heading, Vec3 to) const {
    if (segments_.empty()) return {from, to};
    const int n = static_cast<int>(nodes_.size());
    const int start = n, goal = n + 1;
    struct Edge {
        int to;
        float cost;
    };
    std::vector<std::vector<Edge>> next(static_cast<size_t>(n) + 2);
    for (const Segment& s : segments_)
        for (size_t k = 0; k + 1 < s.stops.size(); ++k) {
            const int a = s.stops[k].second, b = s.stops[k + 1].second;
            if (a != b) next[static_cast<size_t>(a)].push_back({b, flat_distance(nodes_[a], nodes_[b])});
        }
    // On at the nearest lane going its way; off at the nearest lane either way.
    float best_on = std::numeric_limits<float>::infinity(), best_off = best_on;
    for (const Segment& s : segments_) {
        float d = 0;
        project(from, s.a, s.b, d);
        if (uw::dot(flat(s.b - s.a), flat(heading)) < 0) d += 30;
        best_on = std::min(best_on, d);
        project(to, s.a, s.b, d);
        best_off = std::min(best_off, d);
    }
    struct Via {
        Vec3 point{};
        int node = -1;
    };
    std::vector<Via> on_at(static_cast<size_t>(n) + 2), off_at(static_cast<size_t>(n) + 2);
    for (const Segment& s : segments_) {
        float d = 0;
        const float t_on = project(from, s.a, s.b, d);
        const float penalty = uw::dot(flat(s.b - s.a), flat(heading)) < 0 ? 30.0f : 0.0f;
        if (d + penalty <= best_on + 1e-3f)
            for (const auto& [t, node] : s.stops)
                if (t > t_on) {
                    const Vec3 q = s.a + (s.b - s.a) * t_on;
                    next[static_cast<size_t>(start)].push_back({node, d + flat_distance(q, nodes_[node])});
                    on_at[static_cast<size_t>(node)] = {q, start};
                    break;
                }
        const float t_off = project(to, s.a, s.b, d);
        if (d <= best_off + 3)
            for (auto it = s.stops.rbegin(); it != s.stops.rend(); ++it)
                if (it->first < t_off) {
                    const Vec3 q = s.a + (s.b - s.a) * t_off;
                    next[static_cast<size_t>(it->second)].push_back(
                        {goal, flat_distance(nodes_[it->second], q) + d});
                    off_at[static_cast<size_t>(it->second)] = {q, goal};
                    break;
                }
    }
    // Shortest way through the network.
    std::vector<float> cost(next.size(), std::numeric_limits<float>::infinity());
    std::vector<int> came(next.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    cost[static_cast<size_t>(start)] = 0;
    open.push({0, start});
    while (!open.empty()) {
        const auto [c, at] = open.top();
        open.pop();
        if (c > cost[static_cast<size_t>(at)]) continue;
        if (at == goal) break;
        for (const Edge& e : next[static_cast<size_t>(at)]) {
            const float nc = c + e.cost;
            if (nc >= cost[static_cast<size_t>(e.to)]) continue;
            cost[static_cast<size_t>(e.to)] = nc;
            came[static_cast<size_t>(e.to)] = at;
            open.push({nc, e.to});
        }
    }
    if (came[static_cast<size_t>(goal)] < 0) return {from, to};
    std::vector<int> nodes;
    for (int at = came[static_cast<size_t>(goal)]; at != start; at = came[static_cast<size_t>(at)])
        nodes.push_back(at);
    std::reverse(nodes.begin(), nodes.end());
    std::vector<Vec3> out = {from};
    if (!nodes.empty()) out.push_back(on_at[static_cast<size_t>(nodes.front())].point);
    for (int node : nodes) out.push_back(nodes_[static_cast<size_t>(node)]);
    if (!nodes.empty()) out.push_back(off_at[static_cast<size_t>(nodes.back())].point);
    out.push_back(to);
    // Getting on or off where it stands already adds nothing.
    out.erase(std::unique(out.begin(), out.end(), [](Vec3 a, Vec3 b) { return flat_distance(a, b) < 0.05f; }),
              out.end());
    return out;
}

// ---------------------------------------------------------------- driving

DriveTo::DriveTo(uw::CarController& car, Vec3 point, float radius)
    : vehicle_(&car), point_(point), radius_(radius) {}

DriveTo::DriveTo(uw::MotorbikeController& bike, Vec3 point, float radius)
    : vehicle_(&bike), riding_(true), point_(point), radius_(radius) {}

DriveTo::Wheels DriveTo::wheels() const {
    Wheels w;
    w.vehicle = vehicle_.get();
    if (!w.vehicle) return w;
    if (!riding_) {
        const auto* car = static_cast<const uw::CarController*>(w.vehicle);
        w.at_the_wheel = car->player_control();
        w.engine_running = car->engine_running();
        w.engine_starting = car->engine_starting();
    } else {
        w.at_the_wheel = w.vehicle->enabled();
        w.engine_running = true;
    }
    return w;
}

namespace {
// Slower than this (metres per second) a vehicle counts as standing: the
// brake reverses it.
constexpr float kStandstillSpeed = 0.3f;
}  // namespace

void DriveTo::work(Bot& bot, float steer, float pedal, bool stopping) {
    if (hands_ == Hands::Keys)
        work_keys(bot, steer, pedal, stopping);
    else
        bot.stick({steer, pedal});
}

void DriveTo::work_keys(Bot& bot, float steer, float pedal, bool stopping) {
    const uw::DriveController* v = vehicle_.get();
    if (!v) return;
    // The terminal holds a key half a second after its press; a press
    // comes a moment after the last, as from a finger.
    constexpr double kPress = 0.5, kBetween = 0.03;
    constexpr float kSteerAbove = 0.35f, kPedalAbove = 0.25f;
    // Half a second of the brake takes off about 6 m/s, and on a standing
    // vehicle it reverses: slower than this, let it roll out instead; but
    // a stop at the end brakes from a roll, and lets it roll out of what
    // it reverses.
    const float brake_above = stopping ? 1.0f : 6.0f;
    const double now = bot.time();
    if (!steer_key_.empty() && now >= steer_until_) {
        bot.release(steer_key_);
        steer_key_.clear();
        steer_until_ = now + kBetween;
    }
    if (steer_key_.empty() && now >= steer_until_ && std::fabs(steer) > kSteerAbove) {
        steer_key_ = steer > 0 ? v->right_button : v->left_button;
        steer_until_ = now + kPress;
        bot.press(steer_key_);
    }
    const float speed = v->speed();
    std::string want;
    if (pedal > kPedalAbove && !stopping)
        want = v->throttle_button;
    else if (pedal < -kPedalAbove && (speed > brake_above || (!stopping && speed < kStandstillSpeed)))
        want = v->brake_button;
    if (want == pedal_key_) return;
    if (!pedal_key_.empty() && now < pedal_until_) return;
    if (!pedal_key_.empty()) bot.release(pedal_key_);
    pedal_key_ = want;
    if (want.empty()) return;
    pedal_until_ = now + kPress;
    bot.press(want);
}

std::string DriveTo::what() const {
    const uw::DriveController* v = vehicle_.get();
    const std::string name = v ? v->game_object().name() : std::string(riding_ ? "the motorbike" : "the car");
    return (riding_ ? "ride " : "drive ") + name + " to " + (goal_.empty() ? "" : goal_ + " ") +
           where(point_);
}

std::string DriveTo::so_far() const {
    if (!planned_) return {};
    return uw::format_float(std::round(flat_distance(at_, point_) * 10) / 10) + " m short at " + where(at_);
}

void DriveTo::plan(const uw::Component& vehicle) {
    planned_ = true;
    const uw::Transform& t = vehicle.transform();
    route_ = RoadMap(vehicle.game_object().scene()).route(t.position(), t.forward(), point_);
    along_.assign(route_.size(), 0);
    for (size_t i = 1; i < route_.size(); ++i)
        along_[i] = along_[i - 1] + flat_distance(route_[i - 1], route_[i]);
    progress_ = 0;
}

// Metres of free road ahead of the vehicle, up to `reach`: up to the first
// thing on the road that moves (a car, a person). What stands still the
// route keeps clear of; a vehicle pressed against it backs off.
float DriveTo::ahead_clear(const uw::Component& vehicle, float reach) const {
    const uw::Transform& t = vehicle.transform();
    const Vec3 forward = flat(t.forward()).normalized();
    const float nose = riding_ ? 1.2f : 2.4f;
    const Vec3 from = t.position() + Vec3{0, 0.8f, 0} + forward * nose;
    const auto hits = uw::engine().service<uw::PhysicsWorld>().raycast_all(
        from, forward, reach, {uw::kAllLayers, uw::QueryTriggers::Ignore, &vehicle.game_object()});
    for (const uw::RaycastHit& hit : hits) {
        const uw::Collider* c = hit.collider.get();
        if (c && (c->attached_rigidbody() || dynamic_cast<const uw::CharacterController*>(c)))
            return hit.distance;
    }
    return reach;
}

Progress DriveTo::step(Bot& bot) {
    const Wheels w = wheels();
    const uw::DriveController* car = w.vehicle;
    if (!car || !car->game_object().active_in_hierarchy())
        return fail(riding_ ? "the motorbike is gone" : "the car is gone");
    if (!w.at_the_wheel) return fail("nobody is at the wheel of " + car->game_object().name());
    if (!w.engine_running) {
        // Getting in starts the engine: it takes a moment.
        work(bot, 0, 0);
        if (engine_off_since_ < 0) engine_off_since_ = bot.time();
        if (w.engine_starting || bot.time() - engine_off_since_ < kEngineWait) return Progress::Going;
        return fail("the engine of " + car->game_object().name() + " is off");
    }
    if (!planned_) plan(*car);
    const uw::Transform& t = car->transform();
    const Vec3 at = t.position();
    at_ = at;
    const Vec3 forward = flat(t.forward()).normalized();
    const float v = car->speed();
    const double now = bot.time();

    if (flat_distance(at, point_) <= radius_) {
        if (std::fabs(v) < 0.3f) {
            work(bot, 0, 0);
            return Progress::Done;
        }
        work(bot, 0, v > 0 ? -1.0f : 1.0f, true);
        return Progress::Going;
    }

    // Where along the route it is: the nearest point a little ahead of
    // where it was.
    float best = std::numeric_limits<float>::infinity();
    float came = progress_;
    for (size_t i = 0; i + 1 < route_.size(); ++i) {
        if (along_[i + 1] < progress_ - 5 || along_[i] > progress_ + 30) continue;
        float d = 0;
        const float share = project(at, route_[i], route_[i + 1], d);
        if (d < best) {
            best = d;
            came = along_[i] + share * (along_[i + 1] - along_[i]);
        }
    }
    progress_ = std::max(progress_, came);
    const float total = along_.back();
    auto point_at = [&](float s) {
        s = std::clamp(s, 0.0f, total);
        for (size_t i = 0; i + 1 < route_.size(); ++i)
            if (s <= along_[i + 1]) {
                const float span = along_[i + 1] - along_[i];
                return span > 0 ? route_[i] + (route_[i + 1] - route_[i]) * ((s - along_[i]) / span)
                                : route_[i];
            }
        return route_.back();
    };

    // Steer for a point ahead on the route (the further, the faster).
    const float look = std::clamp(4 + 0.5f * std::fabs(v), 5.0f, 12.0f);
    const Vec3 aim = point_at(progress_ + look);
    const float off = signed_angle(forward, aim - at);
    const float reach = std::max(1.0f, flat_distance(aim, at));
    const float wanted =
        std::atan(2 * car->wheelbase * std::sin(off * uw::kDegToRad) / reach) * uw::kRadToDeg;
    const float share = car->max_speed > 0 ? std::clamp(std::fabs(v) / car->max_speed, 0.0f, 1.0f) : 0.0f;
    const float lock = car->max_steer_angle + (car->top_speed_steer_angle - car->max_steer_angle) * share;
    float steer = lock > 0 ? std::clamp(wanted / lock, -1.0f, 1.0f) : 0.0f;

    // Slow for the turns ahead, the end of the route and whatever stands
    // in the way.
    float target = 11;
    float sharpest = std::fabs(off);
    for (float s = progress_; s < progress_ + 25 && s < total; s += 4) {
        const Vec3 a = point_at(s), b = point_at(s + 4), c = point_at(s + 8);
        if (flat_distance(a, b) > 0.1f && flat_distance(b, c) > 0.1f)
            sharpest = std::max(sharpest, std::fabs(signed_angle(b - a, c - b)));
    }
    if (sharpest > 30) target = 5;
    if (std::fabs(off) > 40) target = 3.5f;
    const float left = std::max(0.0f, total - progress_ - radius_ * 0.5f);
    target = std::min(target, std::sqrt(2 * 4 * left) + 0.5f);
    const float stopping = v * v / (2 * 6) + 6;
    const float clear = ahead_clear(*car, stopping);
    if (clear < stopping) target = std::min(target, std::max(0.0f, (clear - 4) * 0.8f));

    // Stuck against something: back off a little, wheel the other way.
    if (now < backing_until_) {
        work(bot, backing_steer_, -0.6f);
        return Progress::Going;
    }
    if (target > 1 && std::fabs(v) < 0.3f) {
        if (stuck_since_ < 0) stuck_since_ = now;
        if (now - stuck_since_ > 1.5) {
            stuck_since_ = -1;
            backing_until_ = now + 1.2;
            backing_steer_ = -steer;
        }
    } else {
        stuck_since_ = -1;
    }

    const float gap = target - v;
    float pedal = 0;
    if (gap > 0.3f)
        pedal = std::clamp(gap / 2, 0.2f, 1.0f);
    else if (gap < -0.3f && v > 0.3f)
        pedal = std::clamp(gap / 3, -1.0f, -0.2f);
    if (target <= 0 && v <= 0.3f) pedal = 0;
    if (v < -0.3f) steer = -steer;  // rolling back, the wheel works the other way
    work(bot, steer, pedal);
    return Progress::Going;
}

}  // namespace autoplay
