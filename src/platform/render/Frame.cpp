#include "platform/render/Frame.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/view/Camera.h"
#include "platform/view/ParticleSystem.h"

namespace uw::render {

namespace {

// The clip player's two heaviest clips, each as the pose that shows it.
PoseBlend from_player(const Look& look, const AnimationPlayer& player) {
    const std::vector<AnimationState>& states = player.states_as_kept();
    const AnimationState* top[2] = {nullptr, nullptr};
    for (const AnimationState& s : states) {
        if (!s.enabled || s.weight <= 0) continue;
        if (!top[0] || s.weight > top[0]->weight) {
            top[1] = top[0];
            top[0] = &s;
        } else if (!top[1] || s.weight > top[1]->weight) {
            top[1] = &s;
        }
    }
    const auto phase = [&](const AnimationState& s, int pose) {
        float length = 0;
        for (const AnimationClip& c : player.clips)
            if (c.name == s.name) length = c.length;
        if (length <= 0 && pose >= 0) length = look.poses[static_cast<size_t>(pose)].stride;
        return length > 0 ? s.time / length : 0.0f;
    };
    PoseBlend out;
    if (!top[0]) return out;
    out.first = look.pose_for(top[0]->name);
    out.first_phase = phase(*top[0], out.first);
    if (top[1]) {
        out.second = look.pose_for(top[1]->name);
        out.second_phase = phase(*top[1], out.second);
        out.second_weight = top[1]->weight / (top[0]->weight + top[1]->weight);
    }
    return out;
}

// What plays on the thing the look belongs to: the nearest clip player or
// animator on its object or above it.
PoseBlend pose_of(const Look& look) {
    if (look.poses.empty()) return {};
    const GameObject& o = look.game_object();
    if (const auto* player = o.get_component_in_parent<AnimationPlayer>()) return from_player(look, *player);
    PoseBlend out;
    if (const auto* animator = o.get_component_in_parent<Animator>()) {
        out.first = animator->current_state().empty() ? -1 : look.pose_for(animator->current_state());
        if (out.first >= 0) {
            const float stride = look.poses[static_cast<size_t>(out.first)].stride;
            out.first_phase = stride > 0 ? static_cast<float>(animator->time_in_state() / stride) : 0.0f;
        }
    }
    return out;
}

Pass pass_of(const LookPart& p) {
    switch (p.material) {
        case Material::Windows:
            return Pass::Windows;
        case Material::Road:
            return Pass::Road;
        case Material::Zone:
            return Pass::Zone;
        case Material::Glow:
            return Pass::Glow;
        case Material::Solid:
            break;
    }
    return p.alpha < 1 ? Pass::Glass : Pass::Solid;
}

float largest(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The camera's numbers, kept to what a projection can take.
void sane_clip(View& v) {
    if (!std::isfinite(v.fov_y)) v.fov_y = 60;
    v.fov_y = clamp(v.fov_y, 1, 170);
    if (!std::isfinite(v.aspect) || v.aspect <= 0) v.aspect = 1;
    if (!std::isfinite(v.near_clip) || v.near_clip < 1e-3f) v.near_clip = 1e-3f;
    if (!std::isfinite(v.far_clip) || v.far_clip < v.near_clip * 1.001f) v.far_clip = v.near_clip * 1.001f;
}

}  // namespace

void Frame::clear() {
    for (auto& pass : batches_)
        for (auto& b : pass) b.clear();
    looks_drawn_ = 0;
    looks_culled_ = 0;
}

size_t Frame::instance_count() const {
    size_t n = 0;
    for (const auto& pass : batches_)
        for (const auto& b : pass) n += b.size();
    return n;
}

bool Frame::gather(const Scene& scene, float aspect) {
    clear();
    bool ok = false;
    set_view(scene, aspect, ok);
    if (!ok) return false;
    Engine* e = Engine::current_or_null();
    const Drawables* drawables = e ? e->find_service<Drawables>() : nullptr;
    if (!drawables) return true;
    for (const Ref<Look>& ref : drawables->looks())
        if (const Look* look = ref.get();
            look && look->is_active_and_enabled() && &look->game_object().scene() == &scene)
            add_look(*look);
    for (const Ref<ParticleSystem>& ref : drawables->effects())
        if (const ParticleSystem* p = ref.get();
            p && p->is_active_and_enabled() && &p->game_object().scene() == &scene)
            add_particles(*p);
    for (Pass p : {Pass::Blob, Pass::Glass, Pass::Zone, Pass::Particle}) sort_far_to_near(p);
    return true;
}

void Frame::set_view(const Scene& scene, float aspect, bool& ok) {
    const Camera* camera = Camera::main();
    if (!camera || &camera->game_object().scene() != &scene) return;
    View& v = view_;
    v.eye = camera->transform().position();
    v.rotation = camera->transform().rotation();
    v.fov_y = camera->field_of_view;
    v.aspect = aspect;
    v.near_clip = camera->near_clip;
    v.far_clip = camera->far_clip;
    sane_clip(v);
    v.view = Mat4::view(v.eye, v.rotation);
    v.projection = Mat4::perspective(v.fov_y, v.aspect, v.near_clip, v.far_clip);
    v.view_projection = v.projection * v.view;
    frustum_ = Frustum::of(v.view_projection);
    ok = true;
}

void Frame::add_look(const Look& look) {
    Vec3 position, scale;
    Quat rotation;
    look.transform().world_pose(position, rotation, scale);
    const LookBounds& b = look.bounds();
    const Vec3 centre = position + rotation * uw::scale(scale, b.centre);
    if (look.parts.empty() || !frustum_.holds(centre, b.radius * largest(scale))) {
        ++looks_culled_;
        return;
    }
    ++looks_drawn_;
    const Mat4 world = Mat4::pose(position, rotation, scale);
    const PoseBlend blend = pose_of(look);
    for (size_t i = 0; i < look.parts.size(); ++i) add_part(look, i, world, blend);
    if (look.casts_shadow) add_shadow(look, world);
}

void Frame::add_part(const Look& look, size_t index, const Mat4& world, const PoseBlend& blend) {
    const LookPart& part = look.parts[index];
    const PlacedPart p = look.place(index, blend);
    const Pass pass = pass_of(part);
    const auto put = [&](Mesh mesh, Vec3 at, Vec3 size) {
        push(pass, mesh, world * Mat4::pose(at, p.rotation, size), part.colour, part.alpha, part.emissive,
             part.hole);
    };
    switch (part.shape) {
        case Primitive::Box:
            put(Mesh::Box, p.position, p.size);
            break;
        case Primitive::Sphere:
            put(Mesh::Sphere, p.position, p.size);
            break;
        case Primitive::Cylinder:
            put(Mesh::Cylinder, p.position, p.size);
            break;
        case Primitive::Plane:
            put(Mesh::Plane, p.position, p.size);
            break;
        case Primitive::Disc:
            put(Mesh::Disc, p.position, p.size);
            break;
        case Primitive::Capsule: {
            // A cylinder between two half-spheres: drawn as the three, so
            // that its ends stay round however long it is.
            const float r = 0.5f * std::min(std::fabs(p.size.x), std::fabs(p.size.z));
            const float body = std::fabs(p.size.y) - 2 * r;
            if (body <= 0) {
                put(Mesh::Sphere, p.position, p.size);
                break;
            }
            const Vec3 up = p.rotation * Vec3{0, body / 2, 0};
            const Vec3 cap{p.size.x, 2 * r, p.size.z};
            put(Mesh::Cylinder, p.position, {p.size.x, body, p.size.z});
            put(Mesh::Sphere, p.position + up, cap);
            put(Mesh::Sphere, p.position - up, cap);
            break;
        }
    }
}

// A soft dark ellipse on the ground under the look, as wide and as long as
// its parts, turned with the thing's heading only.
void Frame::add_shadow(const Look& look, const Mat4& world) {
    const LookBounds& b = look.bounds();
    const Vec3 mid = (b.rest_min + b.rest_max) * 0.5f;
    const Vec3 extent = b.rest_max - b.rest_min;
    Vec3 size{extent.x * 1.1f + 0.3f, 1, extent.z * 1.1f + 0.3f};
    if (look.shadow_radius > 0) size = {2 * look.shadow_radius, 1, 2 * look.shadow_radius};
    const Vec3 ahead = world.column(2);
    const Quat heading =
        std::fabs(ahead.x) + std::fabs(ahead.z) > 1e-6f ? Quat::look_rotation({ahead.x, 0, ahead.z}) : Quat{};
    const Vec3 origin = world.transform_point({0, 0, 0});
    const Vec3 centre = world.transform_point({mid.x, 0, mid.z});
    // Over a pavement's kerb, under a zone's ring.
    const Vec3 at{centre.x, origin.y + 0.055f, centre.z};
    const float grow = std::max(world.column(0).length(), world.column(2).length());
    push(Pass::Blob, Mesh::Disc, Mat4::pose(at, heading, size * grow), {0, 0, 0}, 0.5f, {}, 0);
}

void Frame::add_particles(const ParticleSystem& effect) {
    const ParticleSettings& s = effect.settings;
    const float life = s.lifetime > 0 ? s.lifetime : 1;
    for (const Particle& p : effect.particles()) {
        const float age = clamp01(p.age / life);
        const float size = s.size * (1 + 0.6f * age);
        if (!frustum_.holds(p.position, size)) continue;
        push(Pass::Particle, Mesh::Quad, Mat4::pose(p.position, view_.rotation, {size, size, size}), s.colour,
             1 - age, {}, 0);
    }
}

void Frame::push(Pass pass, Mesh mesh, const Mat4& model, Vec3 colour, float alpha, Vec3 emissive,
                 float extra) {
    at(pass, mesh)
        .push_back({model.m,
                    {colour.x, colour.y, colour.z, clamp01(alpha)},
                    {emissive.x, emissive.y, emissive.z, extra}});
}

// What is seen through is drawn farthest first, so that nearer layers lie
// over farther ones.
void Frame::sort_far_to_near(Pass pass) {
    const Vec3 eye = view_.eye, ahead = view_.rotation * Vec3::forward();
    const auto depth = [&](const Instance& i) {
        return dot(Vec3{i.model[12], i.model[13], i.model[14]} - eye, ahead);
    };
    for (auto& batch : batches_[static_cast<size_t>(pass)])
        std::stable_sort(batch.begin(), batch.end(),
                         [&](const Instance& a, const Instance& b) { return depth(a) > depth(b); });
}

}  // namespace uw::render
