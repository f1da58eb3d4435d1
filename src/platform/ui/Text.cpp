#include "platform/ui/Text.h"

namespace uw {

UW_DESCRIBE(Text, Component) {
    d.field("text", &Text::text)
        .field("richText", &Text::rich_text)
        .display("text")
        .op("SetText", &Text::set_text);
}

}  // namespace uw
