/*
 * Keeps a map from name to particle settings and starts effects from it, spawn() looking the name
 * up and leaving the rest to ParticleSystem::spawn().
 */
#include "platform/view/ParticleEffects.h"

namespace uw {

void ParticleEffects::define(std::string name, const ParticleSettings& settings) {
    // Defining a name again replaces its settings; effects already spawned keep their own copy.
    effects_[std::move(name)] = settings;
}

bool ParticleEffects::defined(std::string_view name) const { return effects_.find(name) != effects_.end(); }

const ParticleSettings* ParticleEffects::settings(std::string_view name) const {
    auto it = effects_.find(name);
    return it == effects_.end() ? nullptr : &it->second;
}

GameObject* ParticleEffects::spawn(std::string_view name, Vec3 position, Quat rotation) const {
    const ParticleSettings* s = settings(name);
    return s ? ParticleSystem::spawn(*s, std::string(name), position, rotation) : nullptr;
}

}  // namespace uw
