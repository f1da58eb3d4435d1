// Uses the installed package: a component of its own on the engine, then
// the game's own scenes. Exits 0 when both behave.
#include <cstdio>
#include <memory>

#include "content/Content.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

namespace {

class Counter : public uw::Component {
    UW_COMPONENT(Counter)
public:
    int32_t frames = 0;
    void on_frame() override { ++frames; }
};

UW_DESCRIBE(Counter, uw::Component) { d.field("frames", &Counter::frames); }

}  // namespace

int main() {
    uw::Engine engine;
    auto scene = std::make_unique<uw::Scene>(0, "Consumer");
    Counter& counter = scene->create_object("Counter").add_component<Counter>();
    engine.run_scene(std::move(scene));
    engine.run_frames(3);
    if (counter.frames != 3) {
        std::fprintf(stderr, "consumer: %d frames stepped, expected 3\n", counter.frames);
        return 1;
    }

    uw::Engine game;
    register_content(game);
    game.load_scene(0);
    game.step();
    if (game.active_scene_index() != 0) {
        std::fprintf(stderr, "consumer: the loading scene did not start\n");
        return 1;
    }
    std::printf("consumer: engine and game work from the installed package\n");
    return 0;
}
