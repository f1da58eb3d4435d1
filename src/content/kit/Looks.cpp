#include "content/kit/Looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/view/Look.h"

namespace kit::looks {

namespace {

using uw::Look;
using uw::LookPart;
using uw::Material;
using uw::Primitive;
using uw::Vec3;

constexpr Vec3 kSkin{0.86f, 0.66f, 0.52f};
constexpr Vec3 kTyre{0.07f, 0.07f, 0.08f};
constexpr Vec3 kSteel{0.62f, 0.64f, 0.66f};
constexpr Vec3 kGlass{0.10f, 0.13f, 0.17f};
constexpr Vec3 kGun{0.09f, 0.09f, 0.10f};
constexpr Vec3 kPavement{0.64f, 0.62f, 0.58f};
constexpr Vec3 kAsphalt{0.25f, 0.25f, 0.27f};
// Pavements and yards stand this far above the road: a kerb to see, too
// little for feet on the flat ground of the physics to sink into.
constexpr float kKerb = 0.04f;

Look& look_on(uw::GameObject& o) { return o.add_component<Look>(); }

LookPart& lit(LookPart& p, Vec3 light) {
    p.emissive = light;
    return p;
}

// ---------------------------------------------------------------- figures

struct Dress {
    Vec3 jacket, trousers, hair;
    std::optional<Gun> gun = std::nullopt;
    bool cap = false;
};

Dress dress_of(Figure who) {
    switch (who) {
        case Figure::Player:
            return {colour::kPlayer, {0.20f, 0.20f, 0.26f}, {0.18f, 0.12f, 0.08f}, Gun::Pistol};
        case Figure::Hero:
            return {colour::kPlayer, {0.20f, 0.20f, 0.26f}, {0.18f, 0.12f, 0.08f}};
        case Figure::Gunman:
            return {colour::kGunman, {0.14f, 0.14f, 0.16f}, {0.06f, 0.06f, 0.06f}, Gun::Rifle};
        case Figure::Boss:
            return {{0.42f, 0.05f, 0.08f}, {0.08f, 0.08f, 0.09f}, {0.55f, 0.55f, 0.55f}, Gun::Rifle};
        case Figure::Civilian:
            return {colour::kCivilian, {0.22f, 0.30f, 0.50f}, {0.35f, 0.22f, 0.12f}};
        case Figure::Friend:
            return {{0.16f, 0.48f, 0.22f}, {0.35f, 0.30f, 0.24f}, {0.10f, 0.08f, 0.06f}};
        case Figure::Officer:
            return {colour::kPolice, {0.10f, 0.12f, 0.25f}, {0.10f, 0.12f, 0.25f}, Gun::Pistol, true};
        case Figure::Dealer:
            return {{0.55f, 0.16f, 0.58f}, {0.12f, 0.10f, 0.14f}, {0.08f, 0.07f, 0.06f}};
    }
    return {};
}

constexpr Vec3 kWood{0.40f, 0.24f, 0.12f};

// A gun's pieces as it is aimed (+z ahead, +y up), from the middle of the
// hand on its grip; the first is its body, which tells how long it is.
struct GunPiece {
    Primitive shape;
    Vec3 at, size, colour;
};

std::vector<GunPiece> pieces_of(Gun gun) {
    switch (gun) {
        case Gun::Pistol:
            return {{Primitive::Box, {0, 0.06f, 0.05f}, {0.05f, 0.07f, 0.22f}, kGun},
                    {Primitive::Box, {0, 0, -0.01f}, {0.045f, 0.12f, 0.05f}, kGun}};
        case Gun::Rifle:  // a wooden stock, a curved magazine under it
            return {{Primitive::Box, {0, 0.05f, 0.1f}, {0.06f, 0.08f, 0.34f}, kGun},
                    {Primitive::Box, {0, 0.02f, -0.2f}, {0.05f, 0.11f, 0.26f}, kWood},
                    {Primitive::Box, {0, 0.04f, 0.2f}, {0.065f, 0.06f, 0.16f}, kWood},
                    {Primitive::Cylinder, {0, 0.06f, 0.42f}, {0.03f, 0.03f, 0.3f}, kGun},
                    {Primitive::Box, {0, -0.07f, 0.13f}, {0.035f, 0.16f, 0.05f}, kGun},
                    {Primitive::Box, {0, -0.02f, -0.02f}, {0.04f, 0.1f, 0.05f}, kGun}};
        case Gun::MachineGun:  // longer, its magazine standing on top
            return {{Primitive::Box, {0, 0.05f, 0.12f}, {0.07f, 0.09f, 0.4f}, kGun},
                    {Primitive::Box, {0, 0.02f, -0.2f}, {0.05f, 0.11f, 0.26f}, kWood},
                    {Primitive::Cylinder, {0, 0.06f, 0.52f}, {0.035f, 0.035f, 0.42f}, kGun},
                    {Primitive::Box, {0, 0.16f, 0.14f}, {0.035f, 0.16f, 0.07f}, kGun},
                    {Primitive::Box, {0, -0.02f, -0.02f}, {0.04f, 0.1f, 0.05f}, kGun}};
        case Gun::Shotgun:  // a long barrel over its tube, the wooden pump
            return {{Primitive::Box, {0, 0.05f, 0.06f}, {0.06f, 0.08f, 0.22f}, kGun},
                    {Primitive::Box, {0, 0.02f, -0.2f}, {0.05f, 0.11f, 0.28f}, kWood},
                    {Primitive::Cylinder, {0, 0.07f, 0.46f}, {0.035f, 0.035f, 0.62f}, kGun},
                    {Primitive::Cylinder, {0, 0.035f, 0.4f}, {0.03f, 0.03f, 0.5f}, kGun},
                    {Primitive::Box, {0, 0.03f, 0.24f}, {0.06f, 0.06f, 0.16f}, kWood},
                    {Primitive::Box, {0, -0.02f, -0.02f}, {0.04f, 0.1f, 0.05f}, kGun}};
    }
    return {};
}

// A figure 1.8 m tall: its shoulders' joints either side of the middle,
// and the upper arm's and the forearm's lengths (to the hand's middle).
constexpr float kShoulder = 0.27f, kUpperArm = 0.3f, kForearm = 0.3f;

// The parts of a standing figure 1.8 m tall; `k` scales it. Arms hang from
// their shoulders, legs from the hips; the gun hangs in the right hand,
// pointing down, so that raising the arm points it ahead. A forearm turns
// about the shoulder too, so that a pose that names only the arm moves the
// whole arm straight; a pose that bends the elbow lays the forearm itself.
void body(Look& look, const Dress& d, float k) {
    const auto at = [k](float x, float y, float z) { return Vec3{x, y, z} * k; };
    const Vec3 hip = at(0, 0.88f, 0);
    for (float side : {-1.0f, 1.0f}) {
        const std::string leg = side < 0 ? "leg_left" : "leg_right";
        const Vec3 knee = at(0.11f * side, 0.46f, 0);
        look.add(Primitive::Capsule, knee, at(0.17f, 0.92f, 0.17f), d.trousers, leg).pivot =
            hip - Vec3{0, knee.y, 0};
        look.add(Primitive::Box, at(0.11f * side, 0.05f, 0.05f), at(0.15f, 0.1f, 0.28f), {0.1f, 0.08f, 0.07f},
                 leg)
            .pivot = hip - at(0, 0.05f, 0.05f);
    }
    look.add(Primitive::Box, at(0, 1.18f, 0), at(0.44f, 0.62f, 0.26f), d.jacket, "body").pivot =
        hip - at(0, 1.18f, 0);
    look.add(Primitive::Capsule, at(0, 1.52f, 0), at(0.11f, 0.12f, 0.11f), kSkin, "head").pivot =
        at(0, -0.05f, 0);
    look.add(Primitive::Sphere, at(0, 1.64f, 0.01f), at(0.24f, 0.27f, 0.25f), kSkin, "head").pivot =
        at(0, -0.17f, 0);
    // The hair over the top and down the back of the head.
    look.add(Primitive::Sphere, at(0, 1.7f, -0.035f), at(0.265f, 0.2f, 0.255f), d.hair, "head").pivot =
        at(0, -0.23f, 0.035f);
    if (d.cap)
        look.add(Primitive::Cylinder, at(0, 1.8f, 0), at(0.27f, 0.08f, 0.29f), d.hair, "head").pivot =
            at(0, -0.35f, 0);
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        const Vec3 shoulder = at(kShoulder * side, 1.45f, 0);
        const Vec3 upper = at(kShoulder * side, 1.3f, 0), lower = at(kShoulder * side, 1.01f, 0),
                   hand = at(kShoulder * side, 0.85f, 0);
        look.add(Primitive::Capsule, upper, at(0.12f, 0.34f, 0.12f), d.jacket,
                 left ? "arm_left" : "arm_right")
            .pivot = shoulder - upper;
        const std::string forearm = left ? "forearm_left" : "forearm_right";
        look.add(Primitive::Capsule, lower, at(0.11f, 0.31f, 0.11f), d.jacket, forearm).pivot =
            shoulder - lower;
        look.add(Primitive::Sphere, hand, at(0.1f, 0.1f, 0.1f), kSkin, forearm).pivot = shoulder - hand;
    }
    if (!d.gun) return;
    // Hanging from the hand, its muzzle down: ahead is down, up is ahead.
    const Vec3 shoulder = at(kShoulder, 1.45f, 0), hand = at(kShoulder, 0.85f, 0);
    for (const GunPiece& g : pieces_of(*d.gun)) {
        const Vec3 centre = hand + Vec3{g.at.x, -g.at.z, g.at.y} * k;
        look.add(g.shape, centre, Vec3{g.size.x, g.size.z, g.size.y} * k, g.colour, "gun").pivot =
            shoulder - centre;
    }
}

uw::PosePart moved(const std::string& part, Vec3 rotation, Vec3 swing = {}) {
    return {part, {}, rotation, swing};
}

uw::Pose& pose(Look& look, const std::string& name, std::vector<std::string> clips, float stride = 1) {
    uw::Pose& p = look.add_pose(name, std::move(clips));
    p.stride = stride;
    return p;
}

const LookPart* named_part(const Look& look, const std::string& name) {
    for (const LookPart& p : look.parts)
        if (p.part == name) return &p;
    return nullptr;
}

// The turn that takes a limb hanging straight down to point along `d`:
// lifted forward, then swung aside, never rolled.
Vec3 pointing(Vec3 d) {
    d = d.normalized();
    return {-std::acos(uw::clamp(-d.y, -1.0f, 1.0f)) * uw::kRadToDeg, std::atan2(d.x, d.z) * uw::kRadToDeg,
            0};
}

// Where the elbow goes for the hand to reach `hand` (as near as the arm
// reaches), bent toward `bend`.
Vec3 elbow_for(Vec3 shoulder, Vec3 hand, float upper, float lower, Vec3 bend) {
    const Vec3 to = hand - shoulder;
    const Vec3 u = to.normalized();
    const float d = uw::clamp(to.length(), std::fabs(upper - lower) + 1e-4f, upper + lower - 1e-4f);
    const float along = (upper * upper - lower * lower + d * d) / (2 * d);
    const float aside = std::sqrt(std::max(0.0f, upper * upper - along * along));
    const Vec3 w = (bend - u * uw::dot(bend, u)).normalized();
    return shoulder + u * along + w * aside;
}

// The pose's entry that lays a part (and every part of its name, which
// turns about the same joint) along from `from` toward `toward`, its
// middle `middle` metres along.
uw::PosePart laid(const LookPart& part, Vec3 from, Vec3 toward, float middle) {
    const Vec3 d = (toward - from).normalized();
    const Vec3 turn = pointing(d);
    const Vec3 joint = part.offset + part.pivot;
    const Vec3 placed = joint + uw::Quat::from_euler(turn) * (part.offset - joint);
    return {part.part, from + d * middle - placed, turn, {}};
}

// An arm bent to put its hand at `hand`, the elbow out to its side and
// down, from its shoulder where the pose has put it.
void reach_to(uw::Pose& p, const Look& look, bool left, Vec3 shoulder, Vec3 hand, float k) {
    const LookPart* upper = named_part(look, left ? "arm_left" : "arm_right");
    const LookPart* lower = named_part(look, left ? "forearm_left" : "forearm_right");
    if (!upper || !lower) return;
    const Vec3 elbow = elbow_for(shoulder, hand, kUpperArm * k, kForearm * k, {left ? -1.0f : 1.0f, -1, 0});
    p.parts.push_back(laid(*upper, shoulder, elbow, 0.15f * k));
    p.parts.push_back(laid(*lower, elbow, hand, 0.14f * k));
}

// How long the gun a look holds is, grip to muzzle and stock (0: none).
float gun_length(const Look& look) {
    float lo = 0, hi = 0;
    bool any = false;
    for (const LookPart& p : look.parts) {
        if (p.part != "gun") continue;
        const float a = p.offset.y - p.size.y / 2, b = p.offset.y + p.size.y / 2;
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    return hi - lo;
}

// The figure's height over 1.8 m, from where its right shoulder is.
float scale_of(const Look& look) {
    const LookPart* arm = named_part(look, "arm_right");
    return arm ? (arm->offset + arm->pivot).y / 1.45f : 1;
}

bool holds_long_gun(const Look& look) { return gun_length(look) > 0.5f * scale_of(look); }

// Both hands on the gun: a pistol held out in both hands, level; a long
// gun's stock at the right shoulder, the body turned a little to bring the
// left hand under its barrel, the muzzle `lowered` degrees below level
// (0: aimed).
void holding(uw::Pose& p, const Look& look, float lowered) {
    if (!named_part(look, "arm_right")) return;
    const float k = scale_of(look);
    const float length = gun_length(look);
    const bool long_gun = holds_long_gun(look);
    const uw::Quat pitch = uw::Quat::from_euler({long_gun ? lowered : 0.0f, 0, 0});
    const Vec3 ahead = pitch * Vec3{0, 0, 1};
    // The stock stays at the shoulder as the muzzle goes down.
    const Vec3 right = long_gun ? Vec3{0.17f, 1.4f, 0.34f} * k + (ahead - Vec3{0, 0, 1}) * (0.33f * k)
                                : Vec3{0.05f, 1.27f, 0.5f} * k;
    const Vec3 left = long_gun ? right + pitch * Vec3{0, -0.04f, 0.2f} * k : Vec3{-0.01f, 1.24f, 0.46f} * k;
    const float twist = long_gun ? 35.0f : 0.0f;
    const uw::Quat turn = uw::Quat::from_euler({0, twist, 0});
    if (long_gun) p.parts.push_back(moved("body", {0, twist, 0}));
    const Vec3 shoulder_r = turn * (Vec3{kShoulder, 1.45f, 0} * k),
               shoulder_l = turn * (Vec3{-kShoulder, 1.45f, 0} * k);
    reach_to(p, look, false, shoulder_r, right, k);
    reach_to(p, look, true, shoulder_l, left, k);
    if (length <= 0) return;
    // The grip, where the hanging hand holds it, into the right hand.
    const Vec3 joint = Vec3{kShoulder, 1.45f, 0} * k, grip = Vec3{kShoulder, 0.85f, 0} * k;
    const Vec3 laid_along = pointing(ahead);
    p.parts.push_back(
        {"gun", right - (joint + uw::Quat::from_euler(laid_along) * (grip - joint)), laid_along, {}});
}

void aiming(uw::Pose& p, const Look& look) { holding(p, look, 0); }

// On the move a long gun is carried at the ready in both hands, its muzzle
// down, instead of swinging in one hand; the legs stride as they do.
void carried_at_the_ready(uw::Pose& p, const Look& look) {
    if (!holds_long_gun(look)) return;
    std::erase_if(p.parts, [](const uw::PosePart& q) {
        return q.part.starts_with("arm") || q.part.starts_with("forearm") || q.part == "gun";
    });
    holding(p, look, 35);
}

// A pose that names an arm and not its forearm moves the whole arm.
void straight_arms(uw::Pose& p) {
    for (const char* side : {"_left", "_right"}) {
        const std::string arm = std::string("arm") + side, forearm = std::string("forearm") + side;
        const auto named = [&](const std::string& n) {
            return std::find_if(p.parts.begin(), p.parts.end(),
                                [&](const uw::PosePart& q) { return q.part == n; });
        };
        const auto a = named(arm);
        if (a == p.parts.end() || named(forearm) != p.parts.end()) continue;
        uw::PosePart copy = *a;
        copy.part = forearm;
        p.parts.push_back(copy);
    }
}

}  // namespace

void figure_poses(Look& look) {
    // What the game plays, clip by clip (the gunmen's clip players), state
    // by state (the civilians' and the cutscenes' animators).
    aiming(pose(look, "aim", {"ShootForward", "ShootStand", "ShootPos"}), look);
    uw::Pose& walk = pose(look, "walk", {"Walking", "Walking2", "walk", "Walk"}, 1.1f);
    walk.parts = {moved("leg_left", {}, {28, 0, 0}), moved("leg_right", {}, {-28, 0, 0}),
                  moved("arm_left", {}, {-22, 0, 0}), moved("arm_right", {}, {22, 0, 0}),
                  moved("gun", {}, {22, 0, 0})};
    carried_at_the_ready(walk, look);  // before the next pose moves the poses
    uw::Pose& run = pose(look, "run", {"Run", "Run2", "InjuryRun", "run"}, 0.7f);
    run.rotation = {10, 0, 0};
    run.parts = {moved("leg_left", {-10, 0, 0}, {42, 0, 0}), moved("leg_right", {-10, 0, 0}, {-42, 0, 0}),
                 moved("arm_left", {-20, 0, 0}, {-40, 0, 0}), moved("arm_right", {-20, 0, 0}, {40, 0, 0}),
                 moved("gun", {-20, 0, 0}, {40, 0, 0})};
    carried_at_the_ready(run, look);
    uw::Pose& hit = pose(look, "hit", {"hit", "HittedStand", "HittedShootPos", "Hurt"});
    hit.rotation = {-14, 0, 0};
    hit.parts = {moved("arm_left", {-20, 0, -40}), moved("arm_right", {-20, 0, 40}),
                 moved("gun", {-20, 0, 40}), moved("head", {-15, 0, 0})};
    uw::Pose& sit = pose(look, "sit", {"HittedSitdown", "SitdownLookAround", "IdleSitdownOnce"});
    sit.offset = {0, -0.44f, 0};
    sit.parts = {moved("leg_left", {-88, -8, 0}), moved("leg_right", {-88, 8, 0})};
    aiming(sit, look);
    uw::Pose& down = pose(look, "down",
                          {"DieBackShootStanding", "SlowmotionDieSitting", "SlowmotionDieWalking",
                           "SlowmotionDieShooting", "SlowmotionDieStanding", "Die", "Die2"});
    // On his back, head away from where he faced.
    down.offset = {0, 0.14f, 0};
    down.rotation = {-90, 0, 0};
    down.parts = {moved("arm_left", {0, 0, -25}), moved("arm_right", {0, 0, 25}), moved("gun", {0, 0, 60})};
    uw::Pose& cuffed = pose(look, "cuffed", {"Cuffed"});
    cuffed.parts = {moved("arm_left", {32, 0, -8}), moved("arm_right", {32, 0, 8}),
                    moved("head", {20, 0, 0})};
    uw::Pose& reach = pose(look, "reach", {"Cuff", "Withdraw"});
    reach.parts = {moved("arm_left", {-70, 0, 0}), moved("arm_right", {-70, 0, 0})};
    uw::Pose& talk = pose(look, "talk", {"Talk"}, 2.0f);
    talk.parts = {moved("arm_right", {-45, 0, 10}, {-15, 0, 0}), moved("head", {}, {0, 12, 0})};
    for (uw::Pose& p : look.poses) straight_arms(p);
}

namespace {

// What of the player's figure its gun's look carries: the body that turns
// to hold it, the arms and the gun.
bool held_with_gun(const std::string& part) {
    return part == "body" || part.starts_with("arm") || part.starts_with("forearm") || part == "gun";
}

// The player has no clips of its own: it stands with its gun held ready,
// as the third-person view expects, and on the move the legs stride and
// the arms keep the gun ready.
void hold_ready(Look& look) {
    uw::PoseBlend ready;
    ready.first = look.pose_for("ShootForward");
    for (size_t i = 0; i < look.parts.size(); ++i) {
        const uw::PlacedPart p = look.place(i, ready);
        const uw::PlacedPart rest = look.place(i);
        if (uw::near(p.position, rest.position) && uw::near(p.rotation, rest.rotation)) continue;
        // Kept turned about its pivot, so that other poses still move it
        // about the same joint.
        look.parts[i].pivot = look.parts[i].pivot + look.parts[i].offset - p.position;
        look.parts[i].offset = p.position;
        look.parts[i].rotation = p.rotation.euler_angles();
    }
    for (uw::Pose& p : look.poses)
        if (p.name == "walk" || p.name == "run")
            std::erase_if(p.parts, [](const uw::PosePart& q) { return held_with_gun(q.part); });
    look.refresh();
}

}  // namespace

Look& figure(uw::GameObject& o, Figure who, float height) {
    Look& look = look_on(o);
    const Dress d = dress_of(who);
    body(look, d, height / 1.8f);
    figure_poses(look);
    look.casts_shadow = true;
    if (who == Figure::Player) look.map.kind = on_map::kPlayer;
    if (who == Figure::Gunman || who == Figure::Boss) look.map.kind = on_map::kGunman;
    if (who == Figure::Civilian) look.map.kind = on_map::kCivilian;
    if (who == Figure::Player) {
        // Its body, arms and gun come with the gun in hand (held_gun()).
        std::erase_if(look.parts, [](const LookPart& p) { return held_with_gun(p.part); });
        look.refresh();
    }
    return look;
}

Look& held_gun(uw::GameObject& weapon, Gun gun, float height) {
    Look& look = look_on(weapon);
    Dress d = dress_of(Figure::Player);
    d.gun = gun;
    body(look, d, height / 1.8f);
    figure_poses(look);
    hold_ready(look);
    std::erase_if(look.parts, [](const LookPart& p) { return !held_with_gun(p.part); });
    // Drawn from the weapon's place on the figure: the parts shift back by
    // it, and a pose that turns the whole figure about its feet turns
    // these about the same point.
    const Vec3 at = weapon.transform().local_position();
    for (LookPart& p : look.parts) p.offset = p.offset - at;
    for (uw::Pose& p : look.poses) p.offset = p.offset + uw::Quat::from_euler(p.rotation) * at - at;
    look.refresh();
    return look;
}

Look& cutscene_figure(uw::GameObject& o, Figure who, const std::string& colour) {
    Look& look = figure(o, who);
    look.map = {on_map::kFigure, colour};
    return look;
}

Look& rider(uw::GameObject& o) {
    Look& look = look_on(o);
    body(look, dress_of(Figure::Player), 1);
    // Astride the seat, leaning to the bars.
    uw::Pose& ride = pose(look, "ride", {});
    ride.offset = {0, 0.02f, -0.22f};
    ride.rotation = {14, 0, 0};
    ride.parts = {moved("leg_left", {-62, 0, -12}), moved("leg_right", {-62, 0, 12}),
                  moved("arm_left", {-62, 0, -6}), moved("arm_right", {-62, 0, 6}),
                  moved("gun", {-62, 0, 6})};
    straight_arms(ride);
    uw::PoseBlend seated;
    seated.first = 0;
    std::vector<LookPart> parts;
    for (size_t i = 0; i < look.parts.size(); ++i) {
        const uw::PlacedPart p = look.place(i, seated);
        LookPart part = look.parts[i];
        part.offset = p.position;
        part.rotation = p.rotation.euler_angles();
        part.pivot = {};
        parts.push_back(part);
    }
    look.parts = std::move(parts);
    look.poses.clear();
    look.refresh();
    return look;
}

// ---------------------------------------------------------------- vehicles

Look& car(uw::GameObject& o, Vec3 paint, Vec3 size) {
    Look& look = look_on(o);
    look.map.kind = on_map::kCar;
    const float w = size.x, h = size.y, l = size.z;
    const float body_top = h * 0.6f, wheel = std::min(0.66f, h * 0.45f);
    look.add(Primitive::Box, {0, (wheel * 0.45f + body_top) / 2, 0}, {w, body_top - wheel * 0.45f, l}, paint,
             "body");
    for (float end : {-1.0f, 1.0f})
        look.add(Primitive::Box, {0, wheel * 0.62f, end * (l / 2 + 0.04f)}, {w + 0.02f, 0.18f, 0.1f},
                 {0.18f, 0.18f, 0.19f}, "bumper");
    look.add(Primitive::Box, {0, (body_top + h) / 2 - 0.03f, -0.15f * l / 4.2f},
             {w * 0.88f, h - body_top - 0.06f, l * 0.5f}, kGlass, "cabin");
    look.add(Primitive::Box, {0, h - 0.03f, -0.2f * l / 4.2f}, {w * 0.89f, 0.07f, l * 0.45f}, paint, "roof");
    for (float side : {-1.0f, 1.0f})
        for (float end : {-1.0f, 1.0f}) {
            const Vec3 at{side * (w / 2 - 0.08f), wheel / 2, end * l * 0.32f};
            look.add(Primitive::Cylinder, at, {wheel, 0.26f, wheel}, kTyre, "wheel").rotation = {0, 0, 90};
            look.add(Primitive::Cylinder, at + Vec3{side * 0.02f, 0, 0},
                     {wheel * 0.55f, 0.26f, wheel * 0.55f}, kSteel, "wheel")
                .rotation = {0, 0, 90};
        }
    for (float side : {-1.0f, 1.0f}) {
        lit(look.add(Primitive::Box, {side * w * 0.33f, body_top - 0.14f, l / 2}, {0.32f, 0.12f, 0.04f},
                     {0.95f, 0.95f, 0.85f}, "lights"),
            {0.55f, 0.55f, 0.45f});
        lit(look.add(Primitive::Box, {side * w * 0.34f, body_top - 0.12f, -l / 2}, {0.3f, 0.1f, 0.04f},
                     {0.7f, 0.08f, 0.06f}, "lights"),
            {0.45f, 0.03f, 0.02f});
    }
    look.casts_shadow = true;
    return look;
}

Look& police_car(uw::GameObject& o) {
    Look& look = car(o, {0.93f, 0.93f, 0.95f});
    look.map.kind = on_map::kPolice;
    for (LookPart& p : look.parts)
        if (p.part == "body") p.colour = colour::kPolice;
    look.add(Primitive::Box, {0, 1.46f, -0.2f}, {0.95f, 0.1f, 0.26f}, {0.2f, 0.2f, 0.22f}, "lightbar");
    lit(look.add(Primitive::Box, {-0.25f, 1.53f, -0.2f}, {0.4f, 0.08f, 0.22f}, {0.95f, 0.15f, 0.15f},
                 "lightbar"),
        {1.0f, 0.1f, 0.08f});
    lit(look.add(Primitive::Box, {0.25f, 1.53f, -0.2f}, {0.4f, 0.08f, 0.22f}, {0.2f, 0.35f, 1.0f},
                 "lightbar"),
        {0.1f, 0.25f, 1.0f});
    return look;
}

Vec3 traffic_paint(int n) {
    static constexpr std::array<Vec3, 6> kPaints = {{{0.92f, 0.92f, 0.90f},
                                                     {0.72f, 0.74f, 0.76f},
                                                     {0.86f, 0.80f, 0.66f},
                                                     {0.95f, 0.95f, 0.95f},
                                                     {0.60f, 0.62f, 0.66f},
                                                     {0.82f, 0.84f, 0.86f}}};
    return kPaints[static_cast<size_t>(std::abs(n)) % kPaints.size()];
}

Look& motorbike(uw::GameObject& lean, Vec3 paint) {
    Look& look = look_on(lean);
    look.map.kind = on_map::kMotorbike;
    for (float end : {-1.0f, 1.0f}) {
        const Vec3 at{0, 0.31f, end * 0.68f};
        look.add(Primitive::Cylinder, at, {0.62f, 0.13f, 0.62f}, kTyre, "wheel").rotation = {0, 0, 90};
        look.add(Primitive::Cylinder, at, {0.36f, 0.14f, 0.36f}, kSteel, "wheel").rotation = {0, 0, 90};
    }
    look.add(Primitive::Box, {0, 0.5f, -0.05f}, {0.26f, 0.3f, 0.78f}, {0.24f, 0.24f, 0.26f}, "engine");
    look.add(Primitive::Box, {0, 0.79f, 0.2f}, {0.32f, 0.2f, 0.46f}, paint, "tank");
    look.add(Primitive::Box, {0, 0.8f, -0.32f}, {0.28f, 0.1f, 0.56f}, {0.08f, 0.08f, 0.09f}, "seat");
    look.add(Primitive::Box, {0, 0.66f, -0.72f}, {0.2f, 0.08f, 0.36f}, paint, "fender");
    look.add(Primitive::Box, {0, 0.66f, 0.58f}, {0.07f, 0.62f, 0.07f}, kSteel, "fork").rotation = {-22, 0, 0};
    look.add(Primitive::Box, {0, 0.99f, 0.48f}, {0.72f, 0.05f, 0.05f}, kSteel, "bars");
    lit(look.add(Primitive::Sphere, {0, 0.86f, 0.68f}, {0.15f, 0.15f, 0.1f}, {0.95f, 0.95f, 0.85f}, "lights"),
        {0.6f, 0.6f, 0.5f});
    lit(look.add(Primitive::Box, {0, 0.72f, -0.9f}, {0.14f, 0.06f, 0.04f}, {0.7f, 0.08f, 0.06f}, "lights"),
        {0.45f, 0.03f, 0.02f});
    look.casts_shadow = true;
    return look;
}

// ---------------------------------------------------------------- the city

Look& building(uw::GameObject& o, Vec3 size, int seed) {
    static constexpr std::array<Vec3, 6> kFacades = {{{0.78f, 0.70f, 0.58f},
                                                      {0.62f, 0.34f, 0.26f},
                                                      {0.60f, 0.60f, 0.62f},
                                                      {0.85f, 0.80f, 0.68f},
                                                      {0.46f, 0.51f, 0.58f},
                                                      {0.74f, 0.60f, 0.38f}}};
    const Vec3 facade = kFacades[static_cast<size_t>(std::abs(seed)) % kFacades.size()];
    const Vec3 trim = facade * 0.72f;
    Look& look = look_on(o);
    look.add(Primitive::Box, {}, size, facade, "walls").material = Material::Windows;
    const float top = size.y / 2, parapet = 0.7f, edge = 0.45f;
    look.add(Primitive::Box, {0, top + parapet / 2, (size.z - edge) / 2}, {size.x, parapet, edge}, trim,
             "roof");
    look.add(Primitive::Box, {0, top + parapet / 2, -(size.z - edge) / 2}, {size.x, parapet, edge}, trim,
             "roof");
    look.add(Primitive::Box, {(size.x - edge) / 2, top + parapet / 2, 0}, {edge, parapet, size.z - 2 * edge},
             trim, "roof");
    look.add(Primitive::Box, {-(size.x - edge) / 2, top + parapet / 2, 0}, {edge, parapet, size.z - 2 * edge},
             trim, "roof");
    // A stair head and a water tank on the roof, placed by the seed.
    const float sx = static_cast<float>(seed % 3 - 1) * size.x * 0.22f;
    const float sz = static_cast<float>(seed % 5 - 2) * size.z * 0.12f;
    look.add(Primitive::Box, {sx, top + 1.3f, sz}, {3.5f, 2.6f, 3.5f}, trim, "roof");
    look.add(Primitive::Cylinder, {-sx * 0.6f, top + 1.1f, -sz - size.z * 0.18f}, {2.2f, 2.2f, 2.2f},
             {0.45f, 0.42f, 0.40f}, "roof");
    // The pavement round it, 2 m wide, at its foot.
    pavement(look, {0, -top, 0}, {size.x + 4, 0, size.z + 4}, kPavement);
    return look;
}

Look& ground(uw::GameObject& o, float side) {
    Look& look = look_on(o);
    // The box's own top is the road everywhere between the blocks.
    look.add(Primitive::Box, {}, {side, 1, side}, kAsphalt, "road");
    // Beyond the wall, fields and scrub as far as the fog lets one see.
    // A hand's breadth below the city's top, so that the two never fight
    // over the same depth far off.
    look.add(Primitive::Plane, {0, 0.25f, 0}, {3000, 1, 3000}, {0.42f, 0.48f, 0.32f}, "land");
    return look;
}

void road(Look& look, Vec3 middle, float width, float length, bool east_west) {
    LookPart& p =
        look.add(Primitive::Plane, middle + Vec3{0, 0.02f, 0}, {width, 1, length}, kAsphalt, "road");
    p.material = Material::Road;
    if (east_west) p.rotation = {0, 90, 0};
}

void pavement(Look& look, Vec3 centre, Vec3 size, Vec3 colour) {
    look.add(Primitive::Box, centre + Vec3{0, kKerb / 2, 0}, {size.x, kKerb, size.z}, colour, "pavement");
}

Look& wall(uw::GameObject& o, Vec3 size, Vec3 colour) {
    Look& look = look_on(o);
    look.add(Primitive::Box, {0, -0.1f, 0}, {size.x, size.y - 0.2f, size.z}, colour, "wall");
    look.add(Primitive::Box, {0, size.y / 2 - 0.1f, 0}, {size.x + 0.12f, 0.2f, size.z + 0.12f},
             colour * 0.75f, "coping");
    return look;
}

Look& yard(uw::GameObject& o, const std::string& name, float size) {
    struct Ground {
        const char* yard;
        Vec3 colour;
    };
    static constexpr Ground kGrounds[] = {
        {"StationForecourt", {0.70f, 0.68f, 0.62f}}, {"Park", {0.33f, 0.55f, 0.24f}},
        {"MarketSquare", {0.62f, 0.56f, 0.50f}},     {"GarageLot", {0.42f, 0.42f, 0.43f}},
        {"WarehouseYard", {0.50f, 0.50f, 0.48f}},    {"Quay", {0.56f, 0.54f, 0.50f}},
        {"CompoundYard", {0.56f, 0.51f, 0.43f}},
    };
    Vec3 colour = kPavement;
    for (const Ground& g : kGrounds)
        if (name == g.yard) colour = g.colour;
    Look& look = look_on(o);
    pavement(look, {}, {size, 0, size}, colour);
    if (name == "Park") {
        // Paths across the lawn, crossing at the fountain.
        pavement(look, {0, 0.005f, 0}, {size, 0, 2.5f}, {0.72f, 0.68f, 0.58f});
        pavement(look, {0, 0.006f, 0}, {2.5f, 0, size}, {0.72f, 0.68f, 0.58f});
    }
    return look;
}

Look& prop(uw::GameObject& o, const std::string& name, Vec3 size) {
    const auto named = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (named("Wall") || named("Garage")) {
        // The compound's walls are concrete; the garage is brick.
        Look& look = wall(o, size, named("Garage") ? Vec3{0.60f, 0.34f, 0.27f} : Vec3{0.62f, 0.60f, 0.56f});
        // The gate's posts and the beam over it stand on the walls beside
        // the gap in the compound's south side.
        const bool west = name == "WallSouthWest", east = name == "WallSouthEast";
        if (west || east) {
            const float end = (west ? 1.0f : -1.0f) * size.x / 2;
            look.add(Primitive::Box, {end, 0.3f, 0}, {0.7f, size.y + 0.6f, 0.8f}, {0.28f, 0.28f, 0.30f},
                     "gate");
            if (west)
                look.add(Primitive::Box, {end + 3, size.y / 2 + 0.75f, 0}, {6.6f, 0.5f, 0.5f},
                         {0.28f, 0.28f, 0.30f}, "gate");
        }
        return look;
    }
    Look& look = look_on(o);
    if (named("Crate")) {
        const Vec3 wood{0.62f, 0.44f, 0.24f};
        look.add(Primitive::Box, {}, size, wood, "crate");
        for (float y : {-0.35f, 0.35f})
            look.add(Primitive::Box, {0, y * size.y, 0}, size + Vec3{0.04f, -size.y * 0.82f, 0.04f},
                     wood * 0.7f, "crate");
    } else if (named("Container")) {
        static constexpr std::array<Vec3, 3> kPaints = {
            {{0.70f, 0.20f, 0.14f}, {0.16f, 0.34f, 0.62f}, {0.22f, 0.52f, 0.34f}}};
        const Vec3 paint = kPaints[static_cast<size_t>(name.back() - 'A') % kPaints.size()];
        look.add(Primitive::Box, {}, size, paint, "container");
        // Ribs along its length.
        const bool along_z = size.z >= size.x;
        const float length = along_z ? size.z : size.x;
        for (int i = 0; i < 7; ++i) {
            const float t = (static_cast<float>(i) / 6 - 0.5f) * (length - 0.3f);
            const Vec3 at = along_z ? Vec3{0, 0, t} : Vec3{t, 0, 0};
            const Vec3 rib = along_z ? Vec3{size.x + 0.05f, size.y - 0.1f, 0.12f}
                                     : Vec3{0.12f, size.y - 0.1f, size.z + 0.05f};
            look.add(Primitive::Box, at, rib, paint * 0.75f, "container");
        }
    } else if (named("Stall")) {
        look.add(Primitive::Box, {0, -size.y / 2 + 0.5f, 0}, {size.x, 1.0f, size.z}, {0.55f, 0.40f, 0.25f},
                 "counter");
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                look.add(Primitive::Box, {sx * (size.x / 2 - 0.08f), 0, sz * (size.z / 2 - 0.08f)},
                         {0.08f, size.y, 0.08f}, {0.35f, 0.3f, 0.25f}, "post");
        const Vec3 awning = name == "StallWest" ? Vec3{0.85f, 0.2f, 0.18f} : Vec3{0.2f, 0.45f, 0.8f};
        look.add(Primitive::Box, {0, size.y / 2, 0}, {size.x + 0.4f, 0.12f, size.z + 0.4f}, awning, "awning")
            .rotation = {-6, 0, 0};
        look.add(Primitive::Box, {0, -size.y / 2 + 1.1f, 0}, {size.x * 0.8f, 0.2f, size.z * 0.6f},
                 {0.9f, 0.6f, 0.2f}, "goods");
    } else if (named("Hedge")) {
        look.add(Primitive::Box, {}, size, {0.18f, 0.40f, 0.16f}, "hedge");
        look.add(Primitive::Capsule, {0, size.y / 2 - 0.05f, 0}, {size.z, size.x, size.z},
                 {0.2f, 0.44f, 0.18f}, "hedge")
            .rotation = {0, 0, 90};
    } else if (named("Fountain")) {
        look.add(Primitive::Cylinder, {}, {size.x, size.y, size.z}, {0.70f, 0.68f, 0.64f}, "basin");
        look.add(Primitive::Disc, {0, size.y / 2 + 0.01f, 0}, {size.x * 0.86f, 1, size.z * 0.86f},
                 {0.25f, 0.45f, 0.65f}, "water");
        look.add(Primitive::Cylinder, {0, size.y / 2 + 0.5f, 0}, {0.35f, 1.0f, 0.35f}, {0.70f, 0.68f, 0.64f},
                 "column");
        lit(look.add(Primitive::Sphere, {0, size.y / 2 + 1.05f, 0}, {0.5f, 0.3f, 0.5f}, {0.6f, 0.75f, 0.9f},
                     "water"),
            {0.05f, 0.08f, 0.1f});
    } else if (named("Kiosk")) {
        look.add(Primitive::Box, {0, -0.1f, 0}, size - Vec3{0, 0.2f, 0}, {0.82f, 0.78f, 0.70f}, "kiosk");
        look.add(Primitive::Box, {0, size.y / 2 - 0.05f, 0}, size + Vec3{0.6f, -size.y + 0.15f, 0.6f},
                 {0.7f, 0.15f, 0.12f}, "roof");
        look.add(Primitive::Box, {0, 0.1f, -size.z / 2}, {size.x * 0.7f, 0.9f, 0.05f}, kGlass, "window");
    } else if (named("Platform")) {
        look.add(Primitive::Box, {}, size, {0.68f, 0.66f, 0.62f}, "platform");
        look.add(Primitive::Box, {size.x / 2 - 0.15f, size.y / 2 + 0.005f, 0}, {0.2f, 0.01f, size.z},
                 {0.95f, 0.8f, 0.1f}, "edge");
    } else {
        look.add(Primitive::Box, {}, size, {0.55f, 0.52f, 0.48f}, name);
    }
    return look;
}

// ---------------------------------------------------------------- zones and goods

Look* zone(uw::GameObject& o, const std::string& role, Vec3 size) {
    struct Role {
        const char* role;
        const char* on_map;
        Vec3 colour;
        bool ring = true;
    };
    static constexpr Role kRoles[] = {
        {"FinishPoint", on_map::kFinish, colour::kGoal},   {"shop", on_map::kShop, {0.10f, 0.85f, 0.55f}},
        {"points", on_map::kPickup, colour::kGoal},        {"part1", on_map::kReward, colour::kGoal},
        {"FiringStart", on_map::kGunfight, {}, false},     {"Boss", on_map::kBoss, colour::kStory},
        {"gangsters", on_map::kGangsters, colour::kStory}, {"drop", on_map::kDrop, colour::kStory},
        {"carParked", on_map::kParking, colour::kStory},   {"atm", on_map::kCashMachine, colour::kStory},
    };
    const Role* found = nullptr;
    for (const Role& r : kRoles)
        if (role == r.role) found = &r;
    if (!found) return nullptr;
    Look& look = look_on(o);
    look.map.kind = found->on_map;
    // Nobody is shown where the gunfight starts; a map marks it.
    if (!found->ring) return &look;
    const Vec3 c = found->colour;
    LookPart& ring = look.add(Primitive::Disc, {0, 0.06f, 0}, {size.x, 1, size.z}, c, "ring");
    ring.material = Material::Zone;
    ring.hole = 0.8f;
    ring.alpha = 0.85f;
    ring.emissive = c * 0.3f;
    LookPart& floor = look.add(Primitive::Disc, {0, 0.05f, 0}, {size.x * 0.8f, 1, size.z * 0.8f}, c, "ring");
    floor.material = Material::Zone;
    floor.alpha = 0.18f;
    LookPart& column =
        look.add(Primitive::Cylinder, {0, 1.6f, 0}, {size.x * 0.9f, 3.2f, size.z * 0.9f}, c, "column");
    column.material = Material::Zone;
    column.alpha = 0.32f;
    column.emissive = c * 0.2f;
    return &look;
}

Look& bag(uw::GameObject& o) {
    Look& look = look_on(o);
    look.map.kind = on_map::kBag;
    look.add(Primitive::Capsule, {0, 0.2f, 0}, {0.38f, 0.75f, 0.38f}, colour::kBag * 0.8f, "bag").rotation = {
        0, 0, 90};
    look.add(Primitive::Box, {0, 0.42f, 0}, {0.3f, 0.06f, 0.06f}, {0.25f, 0.18f, 0.1f}, "handle");
    look.casts_shadow = true;
    return look;
}

Look& carried_bag(uw::GameObject& o) {
    Look& look = look_on(o);
    look.add(Primitive::Capsule, {0.05f, 0, 0}, {0.3f, 0.6f, 0.3f}, colour::kBag * 0.8f, "bag").rotation = {
        90, 0, 0};
    return look;
}

Look& cash_machine(uw::GameObject& o) {
    Look& look = look_on(o);
    look.add(Primitive::Box, {0, 0.9f, 0}, {0.8f, 1.8f, 0.6f}, {0.5f, 0.52f, 0.56f}, "machine");
    lit(look.add(Primitive::Box, {0, 1.35f, 0.31f}, {0.5f, 0.32f, 0.02f}, {0.2f, 0.6f, 0.35f}, "screen"),
        {0.15f, 0.55f, 0.3f});
    look.add(Primitive::Box, {0, 0.95f, 0.32f}, {0.45f, 0.06f, 0.04f}, {0.1f, 0.1f, 0.1f}, "slot");
    look.add(Primitive::Box, {0, 1.95f, 0.05f}, {0.85f, 0.22f, 0.7f}, colour::kStory, "sign");
    look.casts_shadow = true;
    return look;
}

void define_effects(uw::LookLibrary& library) {
    LookPart flash;
    flash.shape = Primitive::Sphere;
    flash.material = Material::Glow;
    flash.size = {0.32f, 0.32f, 0.5f};
    flash.offset = {0, 0, 0.12f};
    flash.emissive = {1.0f, 0.62f, 0.18f};
    LookPart core = flash;
    core.size = {0.12f, 0.12f, 0.18f};
    core.emissive = {1.0f, 0.9f, 0.6f};
    library.define("MuzzleFlash", {flash, core});
    LookPart tracer;
    tracer.shape = Primitive::Capsule;
    tracer.material = Material::Glow;
    tracer.size = {0.05f, 1.2f, 0.05f};
    tracer.rotation = {90, 0, 0};  // its length along the way it flies
    tracer.offset = {0, 0, -0.45f};
    tracer.emissive = {1.0f, 0.86f, 0.45f};
    library.define("Projectile", {tracer}, {on_map::kShot, {}});
    LookPart spark = flash;
    spark.offset = {};
    spark.size = {0.12f, 0.12f, 0.12f};
    spark.emissive = {1.0f, 0.9f, 0.6f};
    library.define("HitSpark", {spark});
}

}  // namespace kit::looks
