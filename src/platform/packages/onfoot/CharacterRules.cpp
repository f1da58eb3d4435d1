/*
 * Holds each rule set in its own unique_ptr, so the raw pointers current_rules() copies out stay
 * valid when a hook adds a set and the vector grows.
 */
#include "platform/packages/onfoot/CharacterRules.h"

#include "platform/core/Engine.h"

namespace uw {

CharacterRules& CharacterRulebook::add(std::unique_ptr<CharacterRules> rules) {
    rules_.push_back(std::move(rules));
    return *rules_.back();
}

CharacterRulebook& CharacterRulebook::get() { return engine().service<CharacterRulebook>(); }

std::vector<CharacterRules*> current_rules() {
    std::vector<CharacterRules*> out;
    for (auto& r : CharacterRulebook::get().all()) out.push_back(r.get());
    return out;
}

}  // namespace uw
