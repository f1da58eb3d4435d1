#include "platform/Canvas.h"

namespace uw {

UW_DESCRIBE(Canvas, UiRect) {}

}  // namespace uw
