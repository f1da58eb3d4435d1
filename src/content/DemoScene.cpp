/*
 * Builds one object whose component logs a repeating tick until a waiting sequence, started
 * alongside it, cancels the tick.
 */
#include "content/DemoScene.h"

#include "platform/Describe.h"
#include "platform/Engine.h"

namespace {

class DemoClock : public uw::Component {
    UW_COMPONENT(DemoClock)
public:
    int32_t ticks = 0;
    float seconds = 3;

    void on_start() override {
        uw::debug_log("demo: the runtime is up");
        start_sequence(Countdown());
        // Ticks fall due at 1, 2 and 3 s; with seconds at 3 the last coincides with the cancel.
        // The string must match the op name described below.
        invoke_repeating("Tick", 1.0, 1.0);
    }
    void Tick() { uw::debug_log("demo: tick " + std::to_string(++ticks)); }
    uw::Sequence Countdown() {
        co_await uw::wait_seconds(seconds);
        uw::debug_log("demo: " + uw::format_float(seconds) + " s of game time have passed");
        cancel_invoke("Tick");
    }
};

UW_DESCRIBE(DemoClock, uw::Component) {
    d.field("ticks", &DemoClock::ticks).field("seconds", &DemoClock::seconds).op("Tick", &DemoClock::Tick);
}

}  // namespace

void build_demo_scene(uw::Scene& scene) {
    auto& root = scene.create_object("Demo");
    root.add_component<DemoClock>();
}
