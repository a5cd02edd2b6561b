/*
 * Wraps a routine in BoostCoroutine and starts it on a component; with a null component the
 * routine is dropped unstarted.
 */
#include "app/CoroutineToolX.h"

#include "app/CoroutineTool.h"

namespace quillon {

void CoroutineToolX::X_StartBoostCoroutine(engine::Behaviour* obj, std::string_view name, engine::Routine fn) {
    if (!obj) return;
    obj->StartCoroutine(CoroutineTool::BoostCoroutine(name, std::move(fn)));
}

}  // namespace quillon
