#pragma once
// A running engine with one scene built by the test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/reflect/Describe.h"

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
    std::vector<std::string> log_texts() const {
        std::vector<std::string> out;
        for (auto& l : engine.log().lines()) out.push_back(l.text);
        return out;
    }
};

}  // namespace uw::testing
