#pragma once
// The analytics integration: design events by name. The engine's default
// is RecordingAnalytics, which sends nothing and records the events.

#include <memory>
#include <string>

#include "platform/core/CallLog.h"
#include "platform/core/Service.h"

namespace uw {

class Engine;

class AnalyticsService : public Service {
public:
    static std::unique_ptr<AnalyticsService> make_default(Engine& e);
    ~AnalyticsService() override = default;
    virtual void design_event(const std::string& name) = 0;
};

class RecordingAnalytics : public AnalyticsService {
public:
    RecordingAnalytics() = default;
    explicit RecordingAnalytics(Engine&) {}
    void design_event(const std::string& name) override { calls_.add(name); }
    // One record per event, the event's name as `what`: the latest events,
    // or every one once asked to.
    const CallLog& calls() const { return calls_; }
    void record_every_call() { calls_.keep_every_call(); }

private:
    CallLog calls_;
};

// Sends a design event to the running engine's analytics service.
void design_event(const std::string& name);

}  // namespace uw
