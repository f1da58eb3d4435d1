#include "platform/ui/Canvas.h"

namespace uw {

UW_DESCRIBE(Canvas, UiRect) {}

}  // namespace uw
