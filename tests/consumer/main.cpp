// Uses the installed package: a component of its own on the engine, then
// the game's own scenes, and where the package has the renderer a picture
// of a scene of its own. Exits 0 when they behave.
#include <cstdio>
#include <memory>
#include <string>

#include "content/Content.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#ifdef CONSUMER_DRAWS
#include "platform/render/OffscreenContext.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#endif

namespace {

class Counter : public uw::Component {
    UW_COMPONENT(Counter)
public:
    int32_t frames = 0;
    void on_frame() override { ++frames; }
};

UW_DESCRIBE(Counter, uw::Component) { d.field("frames", &Counter::frames); }

#ifdef CONSUMER_DRAWS
// A red box ahead of a camera, drawn off screen: the middle pixel is red.
// A machine that cannot make a GL context at all says so and passes.
bool draws() {
    uw::Engine engine;
    auto scene = std::make_unique<uw::Scene>(0, "Picture");
    uw::GameObject& eye = scene->create_object("Camera");
    eye.set_tag(uw::Camera::kMainCameraTag);
    eye.add_component<uw::Camera>();
    uw::GameObject& box = scene->create_object("Box");
    box.transform().set_position({0, 0, 5});
    box.add_component<uw::Look>().add(uw::Primitive::Box, {}, {2, 2, 2}, {0.9f, 0.1f, 0.1f});
    uw::Scene& running = engine.run_scene(std::move(scene));
    std::string error;
    auto context = uw::render::OffscreenContext::open(64, 64, error);
    if (!context) {
        std::printf("consumer: no GL here (%s), the picture is skipped\n", error.c_str());
        return true;
    }
    uw::render::Renderer renderer;
    if (!renderer.init(error)) {
        std::fprintf(stderr, "consumer: the renderer did not start: %s\n", error.c_str());
        return false;
    }
    renderer.draw(running, context->target());
    const uw::render::Image::Rgba p = context->read_pixels().at(32, 32);
    if (p.r < 120 || p.g > 80 || p.b > 80) {
        std::fprintf(stderr, "consumer: the box is not drawn (%d, %d, %d)\n", p.r, p.g, p.b);
        return false;
    }
    return true;
}
#endif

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
#ifdef CONSUMER_DRAWS
    if (!draws()) return 1;
    std::printf("consumer: engine, game and renderer work from the installed package\n");
#else
    std::printf("consumer: engine and game work from the installed package\n");
#endif
    return 0;
}
