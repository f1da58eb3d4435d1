/*
 * Binds the ad interface to the engine: the default service is the recording model, and ads()
 * looks the service up in the current engine at each call.
 */
#include "platform/services/AdService.h"

#include "platform/core/Engine.h"

#include "platform/services/RecordingAdService.h"

namespace uw {

std::unique_ptr<AdService> AdService::make_default(Engine& e) {
    return std::make_unique<RecordingAdService>(e);
}

std::string AdService::feedback_subject(std::string_view product, std::string_view platform) {
    return "Issues With: " + std::string(product) + " Platform: " + std::string(platform);
}

AdService& ads() { return Engine::current().service<AdService>(); }

}  // namespace uw
