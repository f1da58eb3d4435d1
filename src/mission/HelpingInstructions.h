#pragma once
// The rolling hints of a mission: once its panel opens, a hint bubble
// shows the next hint 2 s later and then every 10 s; after the last hint
// the panel closes itself. Hints are never shown twice.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/ui/Text.h"

class HelpingInstructions : public uw::Component {
    UW_COMPONENT(HelpingInstructions)
public:
    std::vector<std::string> instructions;  // in the order shown
    uw::Ref<uw::Text> instructionText;
    int32_t index = 0;  // the next hint

    void ShowInstructions();

    void on_enable() override;
};
