#pragma once
// The effects a scene spawns by name (a muzzle flash, smoke, blood, a hit
// spark): each name stands for particle settings the game defines once;
// a spawned effect plays once at its pose and removes itself when it is
// over.

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Service.h"
#include "platform/view/ParticleSystem.h"

namespace uw {

class Engine;

class ParticleEffects : public Service {
public:
    ParticleEffects() = default;
    explicit ParticleEffects(Engine&) {}

    void define(std::string name, const ParticleSettings& settings);
    bool defined(std::string_view name) const;
    const ParticleSettings* settings(std::string_view name) const;
    // The effect's object, or none for a name nobody defined or without a
    // running scene.
    GameObject* spawn(std::string_view name, Vec3 position, Quat rotation = {}) const;

private:
    std::map<std::string, ParticleSettings, std::less<>> effects_;
};

}  // namespace uw
