#include "platform/view/Look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/view/ParticleSystem.h"

namespace uw {

Vec3 PlacedPart::reach() const {
    const Vec3 h = size * 0.5f;
    const Vec3 ax = rotation * Vec3{h.x, 0, 0}, ay = rotation * Vec3{0, h.y, 0},
               az = rotation * Vec3{0, 0, h.z};
    return {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
            std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
            std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
}

namespace {

const PosePart* pose_part(const Pose& pose, const std::string& name) {
    if (name.empty()) return nullptr;
    for (const PosePart& p : pose.parts)
        if (p.part == name) return &p;
    return nullptr;
}

// The phases a swing is read at to find how far it reaches: at rest and
// at either end of the stride.
constexpr float kSwingExtremes[] = {0.0f, 0.25f, 0.75f};

}  // namespace

LookPart& Look::add(Primitive shape, Vec3 offset, Vec3 size, Vec3 colour, std::string part) {
    LookPart p;
    p.part = std::move(part);
    p.shape = shape;
    p.offset = offset;
    p.size = size;
    p.colour = colour;
    parts.push_back(std::move(p));
    bounds_kept_ = false;
    return parts.back();
}

Pose& Look::add_pose(std::string name, std::vector<std::string> clips) {
    Pose p;
    p.name = std::move(name);
    p.clips = std::move(clips);
    poses.push_back(std::move(p));
    bounds_kept_ = false;
    return poses.back();
}

int Look::pose_for(std::string_view clip) const {
    for (size_t i = 0; i < poses.size(); ++i)
        for (const std::string& c : poses[i].clips)
            if (c == clip) return static_cast<int>(i);
    return -1;
}

PlacedPart Look::place_in(size_t part_index, int pose, float phase) const {
    const LookPart& part = parts[part_index];
    PlacedPart out{part.offset, Quat::from_euler(part.rotation), part.size};
    if (pose < 0 || static_cast<size_t>(pose) >= poses.size()) return out;
    const Pose& p = poses[static_cast<size_t>(pose)];
    if (const PosePart* moved = pose_part(p, part.part)) {
        const float rock = std::sin(2 * kPi * phase);
        const Quat turn = Quat::from_euler(moved->rotation + moved->swing * rock);
        out.position = part.offset + moved->offset + part.pivot + turn * -part.pivot;
        out.rotation = turn * out.rotation;
    }
    const Quat whole = Quat::from_euler(p.rotation);
    out.position = p.offset + whole * out.position;
    out.rotation = whole * out.rotation;
    return out;
}

PlacedPart Look::place(size_t part, const PoseBlend& blend) const {
    const PlacedPart a = place_in(part, blend.first, blend.first_phase);
    if (blend.second < 0 || blend.second_weight <= 0) return a;
    const PlacedPart b = place_in(part, blend.second, blend.second_phase);
    const float t = clamp01(blend.second_weight);
    return {lerp_unclamped(a.position, b.position, t), slerp(a.rotation, b.rotation, t), a.size};
}

const LookBounds& Look::bounds() const {
    // A part or a pose added since counts as a change.
    if (bounds_kept_ && bounds_of_ == parts.size() + poses.size()) return bounds_;
    struct Ball {
        Vec3 at;
        float r;
    };
    std::vector<Ball> balls;
    for (size_t i = 0; i < parts.size(); ++i)
        for (int pose = -1; pose < static_cast<int>(poses.size()); ++pose)
            for (float phase : kSwingExtremes) {
                const PlacedPart p = place_in(i, pose, phase);
                balls.push_back({p.position, p.size.length() / 2});
            }
    bounds_ = {};
    for (size_t i = 0; i < parts.size(); ++i) {
        const PlacedPart p = place_in(i, -1, 0);
        const Vec3 e = p.reach();
        bounds_.rest_min = i == 0 ? p.position - e : min(bounds_.rest_min, p.position - e);
        bounds_.rest_max = i == 0 ? p.position + e : max(bounds_.rest_max, p.position + e);
    }
    if (!balls.empty()) {
        Vec3 lo = balls.front().at, hi = lo;
        for (const Ball& b : balls) {
            lo = min(lo, b.at - Vec3{b.r, b.r, b.r});
            hi = max(hi, b.at + Vec3{b.r, b.r, b.r});
        }
        bounds_.centre = (lo + hi) * 0.5f;
        for (const Ball& b : balls)
            bounds_.radius = std::max(bounds_.radius, distance(b.at, bounds_.centre) + b.r);
    }
    bounds_kept_ = true;
    bounds_of_ = parts.size() + poses.size();
    return bounds_;
}

void Look::turn_parts(Quat turn) {
    for (LookPart& p : parts) {
        p.offset = turn * p.offset;
        p.pivot = turn * p.pivot;
        p.rotation = (turn * Quat::from_euler(p.rotation)).euler_angles();
    }
    bounds_kept_ = false;
}

void Look::on_enable() { Engine::current().service<Drawables>().add(*this); }
void Look::on_disable() { Engine::current().service<Drawables>().remove(*this); }

// ---------------------------------------------------------------- the drawables

void Drawables::add(Look& look) {
    if (look.slot_ >= 0) return;
    look.slot_ = static_cast<int32_t>(looks_.size());
    looks_.emplace_back(&look);
}

// The last look takes the place of the one that goes: a look coming and
// going (a muzzle flash) costs the same among 5,000 as among 5.
void Drawables::remove(Look& look) {
    const int32_t slot = look.slot_;
    if (slot < 0 || static_cast<size_t>(slot) >= looks_.size()) return;
    look.slot_ = -1;
    looks_[static_cast<size_t>(slot)] = looks_.back();
    looks_.pop_back();
    if (static_cast<size_t>(slot) < looks_.size())
        if (Look* moved = looks_[static_cast<size_t>(slot)].get()) moved->slot_ = slot;
}

void Drawables::add(ParticleSystem& effect) {
    remove(effect);
    effects_.emplace_back(&effect);
}

void Drawables::remove(ParticleSystem& effect) {
    std::erase_if(effects_, [&](const Ref<ParticleSystem>& r) { return r.get() == &effect || r.is_none(); });
}

// ---------------------------------------------------------------- the library

void LookLibrary::define(std::string name, std::vector<LookPart> parts, LookMap map) {
    for (Entry& e : entries_)
        if (e.name == name) {
            e.parts = std::move(parts);
            e.map = std::move(map);
            return;
        }
    entries_.push_back({std::move(name), std::move(parts), std::move(map)});
}

bool LookLibrary::defined(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

Look* LookLibrary::attach(GameObject& object, std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) {
            Look& look = object.add_component<Look>();
            look.parts = e.parts;
            look.map = e.map;
            return &look;
        }
    return nullptr;
}

// ---------------------------------------------------------------- descriptions

UW_DESCRIBE(LookPart, NoBase) {
    d.field("part", &LookPart::part)
        .field("shape", &LookPart::shape)
        .field("material", &LookPart::material)
        .field("offset", &LookPart::offset)
        .field("rotation", &LookPart::rotation)
        .field("size", &LookPart::size)
        .field("colour", &LookPart::colour)
        .field("alpha", &LookPart::alpha)
        .field("emissive", &LookPart::emissive)
        .field("pivot", &LookPart::pivot)
        .field("hole", &LookPart::hole);
}

UW_DESCRIBE(PosePart, NoBase) {
    d.field("part", &PosePart::part)
        .field("offset", &PosePart::offset)
        .field("rotation", &PosePart::rotation)
        .field("swing", &PosePart::swing);
}

UW_DESCRIBE(Pose, NoBase) {
    d.field("name", &Pose::name)
        .field("clips", &Pose::clips)
        .field("offset", &Pose::offset)
        .field("rotation", &Pose::rotation)
        .field("stride", &Pose::stride)
        .field("parts", &Pose::parts);
}

UW_DESCRIBE(LookMap, NoBase) { d.field("kind", &LookMap::kind).field("colour", &LookMap::colour); }

UW_DESCRIBE(Look, Component) {
    d.field("parts", &Look::parts)
        .field("poses", &Look::poses)
        .field("castsShadow", &Look::casts_shadow)
        .field("shadowRadius", &Look::shadow_radius)
        .field("map", &Look::map);
}

}  // namespace uw
