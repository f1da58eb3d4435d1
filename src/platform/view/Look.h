#pragma once
// How a thing looks: a few primitives under one object, each with its own
// place, turn, size and colour, in the object's space (metres, degrees).
// The engine draws looks, not colliders: a trigger has no look unless the
// scene gives it one, and a road painted on the ground has a look and no
// collider. Nothing of the look is drawn state: a renderer reads it, and
// every view reads the same look.
//
// A part may have a name ("head", "arm_left") so that a pose can move it.
// A pose stands for the clips (or animator states) that show it: while a
// clip plays on the thing, its parts take the pose's offsets and turns,
// each about the part's pivot, and the whole figure the pose's own (lying
// on the ground is a turn of the whole). A pose's swing rocks a part to
// and fro once a stride: legs and arms walking. With no pose for what
// plays, the parts stand as authored.
//
// A look also says what the thing stands for on a map (`map`), in the
// words of a map's legend: a view that draws no shapes (a map of
// characters) reads that where a renderer reads the parts. A look may
// have a map reading and no parts at all: a place a map marks and the
// world does not show.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/core/Object.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Engine;
class ParticleSystem;

enum class Primitive : int32_t {
    Box = 0,       // size: the full extents
    Sphere = 1,    // size: the diameters
    Capsule = 2,   // size.y the whole height, caps included; x the diameter
    Cylinder = 3,  // upright: size.y the height, x and z the diameters
    Plane = 4,     // flat, facing up: size.x by size.z
    Disc = 5,      // flat, facing up: the diameters x and z; `hole` makes it a ring
};

enum class Material : int32_t {
    Solid = 0,    // lit by the sun and the sky
    Windows = 1,  // a wall with rows of windows on its upright faces, its roof plain
    Road = 2,     // asphalt with a dashed line along its middle (the part's z axis) and its edges
    Zone = 3,     // translucent and unlit: a ring on the ground, a column fading upward
    Glow = 4,     // adds its emissive light, soft at the edges: flashes, tracers
};

struct LookPart {
    UW_RECORD(LookPart)
    std::string part;  // the name poses move it by; may be empty
    Primitive shape = Primitive::Box;
    Material material = Material::Solid;
    Vec3 offset{};         // of its centre, metres
    Vec3 rotation{};       // euler degrees
    Vec3 size{1, 1, 1};    // metres (see Primitive)
    Vec3 colour{1, 1, 1};  // 0..1
    float alpha = 1;       // 0..1; below 1 it is drawn see-through
    Vec3 emissive{};       // light of its own, added unlit; 0: none
    Vec3 pivot{};          // where a pose turns it about, from its centre (metres)
    float hole = 0;        // a disc's hole, a fraction of its diameter (0..1)
};

struct PosePart {
    UW_RECORD(PosePart)
    std::string part;
    Vec3 offset{};    // metres, added to the part's place
    Vec3 rotation{};  // euler degrees, about the part's pivot, before its own turn
    Vec3 swing{};     // euler degrees: the rotation rocks by this much once a stride
};

struct Pose {
    UW_RECORD(Pose)
    std::string name;
    std::vector<std::string> clips;  // the clips and animator states that show it
    Vec3 offset{};                   // of the whole figure, metres
    Vec3 rotation{};                 // of the whole figure about its origin, euler degrees
    float stride = 1;                // seconds of a swing, where the clip gives no length
    std::vector<PosePart> parts;
};

// What a thing stands for on a map: a kind a map's legend knows ("gunman",
// "finish") and, where the kind leaves its colour to the thing, a colour by
// name ("red"). The engine knows none of the words; a map draws nothing
// for a kind its legend does not have. No kind: a map shows nothing of it.
struct LookMap {
    UW_RECORD(LookMap)
    std::string kind;
    std::string colour;
    bool empty() const { return kind.empty(); }
};

// What plays on a thing, as a view reads it: up to two poses (a
// cross-fade), each with how far it is into its stride (0..1, repeating).
struct PoseBlend {
    int first = -1;  // a pose's index, or -1: the parts as authored
    float first_phase = 0;
    int second = -1;
    float second_phase = 0;
    float second_weight = 0;  // 0..1
};

// A part placed for drawing, in the look's own space: where its centre is,
// how it is turned, its size.
struct PlacedPart {
    Vec3 position{};
    Quat rotation{};
    Vec3 size{1, 1, 1};

    // The half extents, along the look's axes, of the box the part fills
    // however it is turned.
    Vec3 reach() const;
};

// In the look's own space: a sphere holding every part in any of its
// poses, and the box the parts fill as authored (where a shadow falls).
struct LookBounds {
    Vec3 centre{};
    float radius = 0;
    Vec3 rest_min{}, rest_max{};
};

class Look : public Component {
    UW_COMPONENT(Look)
public:
    std::vector<LookPart> parts;
    std::vector<Pose> poses;
    bool casts_shadow = false;  // a soft dark blob on the ground below it
    float shadow_radius = 0;    // metres; 0: from the parts' size
    LookMap map;                // what it stands for on a map

    LookPart& add(Primitive shape, Vec3 offset, Vec3 size, Vec3 colour, std::string part = {});
    Pose& add_pose(std::string name, std::vector<std::string> clips);

    // The pose that shows a clip, or -1.
    int pose_for(std::string_view clip) const;
    // A part under the blend of poses.
    PlacedPart place(size_t part, const PoseBlend& blend = {}) const;
    // Kept from the first read; call refresh() after changing the parts
    // or poses of a look already drawn.
    const LookBounds& bounds() const;
    void refresh() { bounds_kept_ = false; }
    // Every part turned by `turn` about the look's origin (a shot's tracer
    // along the way it flies).
    void turn_parts(Quat turn);

    void on_enable() override;
    void on_disable() override;

private:
    friend class Drawables;
    PlacedPart place_in(size_t part_index, int pose, float phase) const;
    mutable LookBounds bounds_{};
    mutable bool bounds_kept_ = false;
    mutable size_t bounds_of_ = 0;  // parts and poses when the bounds were kept
    int32_t slot_ = -1;             // in the drawables' list
};

// The looks and particle effects a view may draw: those enabled on active
// objects, in the order they came on. A view walks these instead of the
// scene.
class Drawables : public Service {
public:
    Drawables() = default;
    explicit Drawables(Engine&) {}

    void add(Look& look);
    void remove(Look& look);
    void add(ParticleSystem& effect);
    void remove(ParticleSystem& effect);
    const std::vector<Ref<Look>>& looks() const { return looks_; }
    const std::vector<Ref<ParticleSystem>>& effects() const { return effects_; }

private:
    std::vector<Ref<Look>> looks_;
    std::vector<Ref<ParticleSystem>> effects_;
};

// Looks a scene attaches by name to what it makes on the fly (a muzzle
// flash, a shot in flight): each name stands for parts, and what they
// stand for on a map, that the game defines once.
class LookLibrary : public Service {
public:
    LookLibrary() = default;
    explicit LookLibrary(Engine&) {}

    void define(std::string name, std::vector<LookPart> parts, LookMap map = {});
    bool defined(std::string_view name) const;
    // The look of that name on `object`, or none for a name nobody defined.
    Look* attach(GameObject& object, std::string_view name) const;

private:
    struct Entry {
        std::string name;
        std::vector<LookPart> parts;
        LookMap map;
    };
    std::vector<Entry> entries_;
};

}  // namespace uw
