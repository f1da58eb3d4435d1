#pragma once
// A running engine with an empty scene that tests fill with objects.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : scene(engine.run_scene(std::make_unique<uw::Scene>(0, "Test"))) {}

    uw::GameObject& object(const char* name, uw::GameObject* parent = nullptr) {
        return scene.create_object(name, parent);
    }
    bool logged(std::string_view text) { return engine.log().contains(text); }

    uw::Engine engine;
    uw::Scene& scene;
};
