#include "puzzle/board/BurningBigHandler.h"

#include "app/CoroutineTool.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

BurningBigHandler* BurningBigHandler::CreateBurningCat(engine::GameObject* parent) {
    return KindViews::Spawn<BurningBigHandler>(parent, kTemplate);
}

void BurningBigHandler::Play() {
    PlaceholderLog::Add(this, "Play");
    StopCoroutine("CoRecycle");
    StartCoroutine("CoRecycle", CoRecycle());
}

engine::Routine BurningBigHandler::CoRecycle() {
    co_yield CoroutineTool::waitForSeconds_1;
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
