/*
 * Builds the default analytics service, and lets game code log an event without holding a
 * reference to the engine.
 */
#include "platform/services/Analytics.h"

#include "platform/core/Engine.h"

namespace uw {

std::unique_ptr<AnalyticsService> AnalyticsService::make_default(Engine& e) {
    return std::make_unique<RecordingAnalytics>(e);
}

void design_event(const std::string& name) {
    Engine::current().service<AnalyticsService>().design_event(name);
}

}  // namespace uw
