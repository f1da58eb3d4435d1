#pragma once
// How the things of a mission look: the one place the game's looks are
// authored, so that every view (the 3D renderer, and the terminal's map
// as far as it can) reads the same. Each helper puts a Look on the object
// it is given and returns it; the builders call them where each thing is
// made.
//
// The colours are the terminal map's legend, as a phone game shows them:
// the player yellow, gunmen red, civilians green, drivable vehicles cyan,
// police blue, traffic white; the player's zones green rings and columns,
// the story's magenta, the bag yellow.
//
// A figure's poses follow the clips and animator states the game plays on
// it, from one table (figure_poses()): walking, running, aiming and
// firing, hit, sitting, down on the ground, and a few of the cutscenes'.
//
// Each look also says what the thing stands for on a map, in the words of
// on_map below, beside its parts: a map draws what the looks say and asks
// the game only for what a look cannot know (a gunman hit or down, a
// civilian running, the motorbike ridden). A thing a map should show and
// the world should not (where the gunfight starts) has a look with no
// parts, only its map reading.

#include <string>

#include "platform/math/Math.h"

namespace uw {
class GameObject;
class Look;
class LookLibrary;
}  // namespace uw

namespace kit::looks {

namespace colour {
inline constexpr uw::Vec3 kPlayer{0.95f, 0.76f, 0.14f};
inline constexpr uw::Vec3 kGunman{0.74f, 0.12f, 0.10f};
inline constexpr uw::Vec3 kCivilian{0.24f, 0.62f, 0.30f};
inline constexpr uw::Vec3 kPolice{0.12f, 0.22f, 0.62f};
inline constexpr uw::Vec3 kVehicle{0.10f, 0.68f, 0.80f};
inline constexpr uw::Vec3 kTraffic{0.90f, 0.90f, 0.88f};
inline constexpr uw::Vec3 kGoal{0.20f, 0.90f, 0.35f};   // the player's zones
inline constexpr uw::Vec3 kStory{0.90f, 0.25f, 0.90f};  // the story's zones
inline constexpr uw::Vec3 kBag{0.95f, 0.80f, 0.15f};
}  // namespace colour

// What the looks stand for on a map: the words of the map's legend.
namespace on_map {
inline constexpr char kPlayer[] = "player";  // the screen marks the player itself
inline constexpr char kGunman[] = "gunman";
inline constexpr char kCivilian[] = "civilian";
inline constexpr char kPasserBy[] = "passer-by";  // someone walking by whom nothing touches
inline constexpr char kFigure[] = "figure";       // a figure of a cutscene, in the colour it is given
inline constexpr char kCar[] = "car";
inline constexpr char kPolice[] = "police";  // a police car of a cutscene
inline constexpr char kMotorbike[] = "motorbike";
inline constexpr char kTraffic[] = "traffic";
inline constexpr char kBag[] = "bag";
inline constexpr char kItem[] = "item";  // something lying in the world to pick up
inline constexpr char kShot[] = "shot";
// The player's zones.
inline constexpr char kShop[] = "shop";
inline constexpr char kFinish[] = "finish";
inline constexpr char kGunfight[] = "gunfight";  // where the gunfight starts
inline constexpr char kPickup[] = "pickup";
inline constexpr char kReward[] = "reward";  // the friend's
// The story's zones.
inline constexpr char kBoss[] = "boss";
inline constexpr char kGangsters[] = "gangsters";
inline constexpr char kDrop[] = "drop";
inline constexpr char kParking[] = "parking";
inline constexpr char kCashMachine[] = "cash machine";
}  // namespace on_map

// The guns a figure holds, each held as its kind is: a pistol out in both
// hands, the others at the shoulder with the left hand under the barrel.
enum class Gun { Pistol, Rifle, MachineGun, Shotgun };

enum class Figure {
    Player,    // yellow, its gun held ready: legs and head here, the rest with the gun
    Hero,      // the player in a story's scene: yellow, unarmed, free to take every pose
    Gunman,    // red, a rifle
    Boss,      // the gunmen's boss: taller, dark red
    Civilian,  // green, unarmed
    Friend,    // the player's old friend, green
    Officer,   // police blue
    Dealer,    // the story's men of business (the boss of a story zone): magenta
};

// A figure standing on its origin, `height` metres tall, facing +z, with
// the poses of figure_poses(); a shadow under it. On a map: the player, a
// gunman (the boss too) or a civilian; the others are shown by the zones
// they stand in, or as the figures of their cutscene.
uw::Look& figure(uw::GameObject& o, Figure who, float height = 1.8f);
// The player's gun in hand on the weapon's object (a child of the player's
// figure of `height`): the gun, and the body and arms that hold it ready,
// so that the figure shows whichever gun is in hand.
uw::Look& held_gun(uw::GameObject& weapon, Gun gun, float height = 1.8f);
// A figure of a cutscene: on a map, a figure in `colour` (a map's colour
// name: "red", "green", ...).
uw::Look& cutscene_figure(uw::GameObject& o, Figure who, const std::string& colour);
// The player seated on a motorbike: a rider figure under the bike.
uw::Look& rider(uw::GameObject& o);
// The standard poses of a figure by the clips and states that show them.
void figure_poses(uw::Look& look);

// A car of `size` (width, height, length), its origin on the road at its
// middle, facing +z: body, cabin, wheels, lights. On a map, a car.
uw::Look& car(uw::GameObject& o, uw::Vec3 paint, uw::Vec3 size = {1.8f, 1.4f, 4.2f});
// A police car of a cutscene: blue and white with its lights on the roof.
uw::Look& police_car(uw::GameObject& o);
// The paint of traffic car `n`: white and the light colours of a street.
uw::Vec3 traffic_paint(int n);
// A motorbike on `lean` (the part of it that leans in a turn), facing +z.
uw::Look& motorbike(uw::GameObject& lean, uw::Vec3 paint = colour::kVehicle);

// A building of `size` on its block, centred on the object, with rows of
// windows, a parapet round its roof and the pavement round its foot.
uw::Look& building(uw::GameObject& o, uw::Vec3 size, int seed);
// The ground under the city (`side` metres square, its top at y = 0) and
// the land beyond the city's wall.
uw::Look& ground(uw::GameObject& o, float side);
// A stretch of road with its lane markings on `look`, `length` metres
// from `from` toward +z, or toward +x when it runs east and west.
void road(uw::Look& look, uw::Vec3 middle, float width, float length, bool east_west);
// A flat slab of pavement or yard on `look`, its top just above the road.
void pavement(uw::Look& look, uw::Vec3 centre, uw::Vec3 size, uw::Vec3 colour);
// A wall of `size` centred on the object, with a coping along its top.
uw::Look& wall(uw::GameObject& o, uw::Vec3 size, uw::Vec3 colour = {0.60f, 0.58f, 0.55f});
// The ground of an open yard (by its name), `size` metres square.
uw::Look& yard(uw::GameObject& o, const std::string& name, float size);
// A prop of a yard by its name (crates, containers, stalls, hedges, the
// kiosk, the fountain, the garage's and the compound's walls), `size`
// centred on the object.
uw::Look& prop(uw::GameObject& o, const std::string& name, uw::Vec3 size);

// A zone's ring and column by its role (its tag, or the friend's zone's
// name): the player's zones green, the story's magenta, each on a map by
// its role. The gunfight's start has a map reading and no ring; a zone of
// no role (a story's mechanism) has no look.
uw::Look* zone(uw::GameObject& o, const std::string& role, uw::Vec3 size);
// The bag, lying on the ground at the object.
uw::Look& bag(uw::GameObject& o);
// The bag carried at the player's side.
uw::Look& carried_bag(uw::GameObject& o);
// The cash machine, its screen lit, facing +z.
uw::Look& cash_machine(uw::GameObject& o);

// The looks of what the fights make on the fly: "MuzzleFlash" (a gun's
// flash), "Projectile" (a shot's tracer along its +z), "HitSpark" (where a
// shot lands).
void define_effects(uw::LookLibrary& library);

}  // namespace kit::looks
