#pragma once
// A text element of the interface. Rich text marks parts of the text with
// tags such as <b>...</b>; the tags stay in the text as written.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class Text : public Component {
    UW_COMPONENT(Text)
public:
    std::string text;
    bool rich_text = true;

    // For scene wiring: a zone or a button that changes what a text says.
    void set_text(const std::string& t) { text = t; }
};

}  // namespace uw
