/*
 * Owns the rule sets in the order added; returned references survive list growth.
 */
#include "platform/packages/motorbike/MotorbikeRules.h"

namespace uw {

MotorbikeRules& MotorbikeRulebook::add(std::unique_ptr<MotorbikeRules> rules) {
    rules_.push_back(std::move(rules));
    return *rules_.back();
}

}  // namespace uw
