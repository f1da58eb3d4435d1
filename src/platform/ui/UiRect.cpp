/*
 * Exposes a rectangle's size and anchored position by name.
 */
#include "platform/ui/UiRect.h"

namespace uw {

UW_DESCRIBE(UiRect, Component) {
    d.field("size", &UiRect::size).field("anchoredPosition", &UiRect::anchored_position);
}

}  // namespace uw
