/*
 * Aims the object at the main camera each frame; without one, its rotation stays.
 */
#include "combat/CamLookAt.h"

#include "platform/view/Camera.h"

UW_DESCRIBE(CamLookAt, uw::Component) {}

void CamLookAt::on_frame() {
    if (const uw::Camera* camera = uw::Camera::main())
        transform().look_at(camera->transform().position(), uw::Vec3::up());
}
