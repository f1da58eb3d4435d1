/*
 * Holds five preset views and copies the chosen one into the chase camera. change_view() moves the
 * index and then calls apply_view(), which on_start() also calls so that the camera begins in the
 * current view. An edit to a view reaches the camera only at the next apply_view().
 */
#include "platform/packages/car/CarCameraManager.h"

#include "platform/packages/car/CarCamera.h"

namespace uw {

UW_DESCRIBE(CarCameraView, NoBase) {
    d.field("offset", &CarCameraView::offset)
        .field("look_offset", &CarCameraView::look_offset)
        .field("follow", &CarCameraView::follow)
        .field("turn_follow", &CarCameraView::turn_follow);
}

UW_DESCRIBE(CarCameraManager, Component) {
    d.field("views", &CarCameraManager::views)
        .field("current_view", &CarCameraManager::current_view)
        .field("camera", &CarCameraManager::camera)
        .op("ChangeView", &CarCameraManager::change_view);
}

namespace {
CarCameraView view(Vec3 offset, Vec3 look, float follow, float turn) {
    CarCameraView v;
    v.offset = offset;
    v.look_offset = look;
    v.follow = follow;
    v.turn_follow = turn;
    return v;
}
}  // namespace

// The bonnet view has both rates at 0, which fixes it rigidly to the car.
CarCameraManager::CarCameraManager()
    : views{view({0, 2.2f, -6.5f}, {0, 1.0f, 0}, 6, 4),      // behind
            view({0, 3.5f, -10.0f}, {0, 1.0f, 2.0f}, 5, 3),  // far behind
            view({0, 1.6f, -4.0f}, {0, 1.0f, 0}, 10, 8),     // close behind
            view({0, 1.3f, 0.6f}, {0, 1.2f, 20.0f}, 0, 0),   // on the bonnet
            view({0, 14.0f, -6.0f}, {0, 0, 2.0f}, 4, 2)} {}  // high above

CarCamera* CarCameraManager::chase_camera() const {
    if (camera) return camera.get();
    return game_object().get_component<CarCamera>();
}

void CarCameraManager::change_view() {
    // Wide, so the largest counter moves on instead of overflowing.
    const int64_t next = int64_t{current_view} + 1;
    const auto count = static_cast<int64_t>(views.size());
    // With five views, 4 goes to 0 and so does -3. An empty list also gives 0, which apply_view()
    // then ignores.
    current_view = next < 0 || next >= count ? 0 : static_cast<int32_t>(next);
    apply_view();
}

void CarCameraManager::apply_view() {
    // An index outside the list leaves the camera as it was.
    if (current_view < 0 || current_view >= static_cast<int32_t>(views.size())) return;
    CarCamera* cam = chase_camera();
    if (!cam) return;
    const CarCameraView& v = views[static_cast<size_t>(current_view)];
    cam->offset = v.offset;
    cam->look_offset = v.look_offset;
    cam->follow = v.follow;
    cam->turn_follow = v.turn_follow;
    // Without the cut the camera would glide from the old view to the new one.
    cam->snap();
}

void CarCameraManager::on_start() { apply_view(); }

}  // namespace uw
