#pragma once
// A slider of the interface: a value within its range (0..1 unless the
// scene says otherwise), used for health bars and loading bars.

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class Slider : public Component {
    UW_COMPONENT(Slider)
public:
    bool interactable = true;

    float value() const { return value_; }
    void set_value(float v);
    float min_value() const { return min_; }
    float max_value() const { return max_; }
    // A range given backwards is taken the right way round; the value is
    // pulled into the new range.
    void set_range(float lo, float hi);
    // Where the value sits in the range, 0..1.
    float normalized_value() const;

private:
    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
};

}  // namespace uw
