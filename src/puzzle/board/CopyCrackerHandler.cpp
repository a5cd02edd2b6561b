/*
 * Play starts a coroutine that waits and then recycles the handler's own object, so each spawned
 * crack needs its Play call to get back to the pool.
 */
#include "puzzle/board/CopyCrackerHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

CopyCrackerHandler* CopyCrackerHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<CopyCrackerHandler>(parent, kTemplate);
}

void CopyCrackerHandler::Play() { CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation()); }

engine::Routine CopyCrackerHandler::CoStartAnimation() {
    // Not tied to the animation: a crack longer than 0.8 s would be cut off.
    co_yield CoroutineTool::waitForSeconds_0_8;
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
