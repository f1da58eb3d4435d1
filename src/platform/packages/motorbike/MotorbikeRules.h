#pragma once
// Hook points of the motorbike package, where a game adds its own rules.
//
// A game derives from MotorbikeRules, overrides the hooks it needs and adds
// an instance to the engine's rulebook:
//
//   engine.service<uw::MotorbikeRulebook>().add(std::make_unique<MyRules>());
//
// Every hook is asked of every rule set, in the order they were added.

#include <memory>
#include <vector>

#include "platform/core/Service.h"

namespace uw {

class Engine;
class MotorbikeCamera;

class MotorbikeRules {
public:
    virtual ~MotorbikeRules() = default;

    // Each time a motorbike camera is enabled, before it first moves: the
    // game picks what it follows, typically by writing one of the camera's
    // targets into its first target (the one it follows).
    virtual void choose_camera_target(MotorbikeCamera&) {}
};

class MotorbikeRulebook : public Service {
public:
    MotorbikeRulebook() = default;
    explicit MotorbikeRulebook(Engine&) {}

    MotorbikeRules& add(std::unique_ptr<MotorbikeRules> rules);
    const std::vector<std::unique_ptr<MotorbikeRules>>& all() const { return rules_; }

private:
    std::vector<std::unique_ptr<MotorbikeRules>> rules_;
};

}  // namespace uw
