#pragma once
// Types one fixed text into the text element of its own object, a
// character every 0.03 s of game time, each time the component is enabled.

#include <string>

#include "platform/core/Describe.h"
#include "platform/ui/Text.h"

class TypeWriterEffect : public uw::Component {
    UW_COMPONENT(TypeWriterEffect)
public:
    std::string mystring;  // the text to type
    uw::Ref<uw::Text> text;

    // Types `mystring` again from its first character.
    void ShowText();
    uw::Sequence AutoType();

    void on_enable() override;
};
