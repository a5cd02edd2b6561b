#include "ui/TouchInputProvider.h"

namespace quillon {

void TouchInputProvider::Init() {}

}  // namespace quillon
