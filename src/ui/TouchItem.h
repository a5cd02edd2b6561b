// One receiver's claim on one finger. It stays in the finger's list after the finger's
// end and is reused at the finger's next touch; only unregistering the receiver removes it.
#pragma once

#include "ui/ITouchEvent.h"

namespace quillon {

struct TouchItem {
    bool bDel = false;    // set as the item is removed because its receiver was unregistered
    bool bStart = false;  // the receiver holds the finger's current touch and has not had its end
    TouchEventRef ev;
};

}  // namespace quillon
