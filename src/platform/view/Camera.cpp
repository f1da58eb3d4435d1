/*
 * Projects world points to viewport coordinates and keeps the list of enabled cameras from which
 * the main one is picked. Cameras join and leave the Cameras service in on_enable and on_disable.
 * The list holds handles, so a lookup skips a camera that no longer exists.
 */
#include "platform/view/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace uw {

// Null when there is no engine, no Cameras service or no fitting camera, so callers have to test
// the result.
Camera* Camera::main() {
    Engine* e = Engine::current_or_null();
    if (!e) return nullptr;
    Cameras* cams = e->find_service<Cameras>();
    return cams ? cams->main() : nullptr;
}

Vec3 Camera::world_to_viewport(Vec3 world) const {
    const Transform& t = transform();
    // Undoing the camera's rotation on the offset from its position leaves x to the side, y up and
    // z as the depth ahead.
    const Vec3 local = t.rotation().inverse() * (world - t.position());
    const float depth = local.z;
    const float half_h = std::tan(field_of_view * 0.5f * kDegToRad);
    const float half_w = half_h * aspect;
    // Straight through the camera's own position there is no direction to
    // project; put it in the centre rather than dividing by zero.
    if (std::fabs(depth) < 1e-6f) return {0.5f, 0.5f, depth};
    // With a 90 degree field of view and aspect 1 both half extents are 1, so local (5, 0, 10)
    // gives x = 0.5 + 5 / 20 = 0.75 and y = 0.5.
    return {0.5f + local.x / (2 * depth * half_w), 0.5f + local.y / (2 * depth * half_h), depth};
}

bool Camera::in_view(Vec3 v) const {
    // Expects a result of world_to_viewport. The depth test matters beside the x and y tests: a
    // point behind the camera can still project into 0..1, but its z is negative, which a positive
    // near_clip rejects.
    return v.z >= near_clip && v.z <= far_clip && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

void Camera::on_enable() { Engine::current().service<Cameras>().add(*this); }
void Camera::on_disable() { Engine::current().service<Cameras>().remove(*this); }

void Cameras::add(Camera& c) {
    // Removing first avoids duplicates and puts a camera that is added again at the end of the
    // list.
    remove(c);
    list_.push_back(Ref<Camera>(c));
}

void Cameras::remove(Camera& c) {
    std::erase_if(list_, [&c](const Ref<Camera>& r) { return r.get() == &c || r.is_none(); });
}

// With several tagged cameras active, the one enabled earliest wins.
Camera* Cameras::main() const {
    for (const Ref<Camera>& r : list_) {
        Camera* c = r.get();
        if (c && c->is_active_and_enabled() && c->compare_tag(Camera::kMainCameraTag)) return c;
    }
    return nullptr;
}

std::vector<Camera*> Cameras::all() const {
    std::vector<Camera*> out;
    for (const Ref<Camera>& r : list_)
        if (Camera* c = r.get(); c && c->is_active_and_enabled()) out.push_back(c);
    return out;
}

UW_DESCRIBE(Camera, Component) {
    d.field("fieldOfView", &Camera::field_of_view)
        .field("aspect", &Camera::aspect)
        .field("nearClipPlane", &Camera::near_clip)
        .field("farClipPlane", &Camera::far_clip);
}

}  // namespace uw
