/*
 * Makes RecordingAnalytics the default analytics service, owned by the caller.
 */
#include "platform/Analytics.h"

namespace uw {

std::unique_ptr<AnalyticsService> AnalyticsService::make_default(Engine& e) {
    return std::make_unique<RecordingAnalytics>(e);
}

}  // namespace uw
