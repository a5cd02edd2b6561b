/*
 * Runs Init before CallOnLoadFunction, so the script is told last.
 */
#include "ui/InternalSurface.h"

namespace quillon {

void InternalSurface::Awake() {
    Init();
    CallOnLoadFunction();
}

}  // namespace quillon
