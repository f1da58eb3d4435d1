#pragma once
// The one engine fixture: a running engine, the scene under test and what
// the engine logged.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace uw::testing {

class EngineTest : public ::testing::Test {
public:
    Engine engine;

    // Builds a scene with `build` and makes it the running one.
    Scene& run(const std::function<void(Scene&)>& build, int index = 0) {
        auto scene = std::make_unique<Scene>(index, "Test");
        build(*scene);
        return engine.run_scene(std::move(scene));
    }
    // The running scene; an empty one when the test has run none.
    Scene& scene() {
        if (Scene* s = engine.active_scene()) return *s;
        return engine.run_scene(std::make_unique<Scene>(0, "Test"));
    }
    // An object of the running scene, which is created and enabled at once.
    GameObject& object(const std::string& name, GameObject* parent = nullptr) {
        return scene().create_object(name, parent);
    }
    // Steps whole frames until game time reaches `t`.
    void run_until(double t) {
        while (engine.time() < t - 1e-9) engine.step();
    }
    bool logged(std::string_view text) const { return engine.log().contains(text); }
    std::vector<std::string> log_texts() const {
        std::vector<std::string> out;
        for (const auto& l : engine.log().lines()) out.push_back(l.text);
        return out;
    }
};

}  // namespace uw::testing
