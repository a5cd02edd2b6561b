#include "puzzle/loop/PuzzleClasses.h"

#include "engine/ComponentFactory.h"
#include "meta/BubbleStoreHandler.h"
#include "meta/BubbleStoreItem.h"
#include "meta/CrossBoardWidget.h"
#include "meta/DoraraDezozidScene.h"
#include "meta/LuckySpinPopupHandler.h"
#include "puzzle/board/BoardClasses.h"
#include "puzzle/loop/BubbleProgress.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/FingerChangeShine.h"
#include "puzzle/loop/FingerTutorial.h"
#include "puzzle/loop/GuideAreaHandler.h"
#include "puzzle/loop/ItemStateHandler.h"

namespace quillon {

void PuzzleClasses::Register() {
    BoardClasses::Register();
    // The puzzle controller of the playing screen.
    engine::ComponentFactory::Register<BubblePuzzle>();
    engine::ComponentFactory::Register<ItemStateHandler>();
    // The star gauge and the bobbing goods icon of the playing screen.
    engine::ComponentFactory::Register<BubbleProgress>();
    engine::ComponentFactory::Register<GameGoodsHandler>();
    // The booster area preview's markers; the tutorial's finger overlay and its arrow.
    engine::ComponentFactory::Register<GuideAreaHandler>();
    engine::ComponentFactory::Register<FingerTutorial>();
    engine::ComponentFactory::Register<FingerChangeShine>();
    // The store popup's list and its rows.
    engine::ComponentFactory::Register<BubbleStoreHandler>();
    engine::ComponentFactory::Register<BubbleStoreItem>();
    // The lucky-spin popup.
    engine::ComponentFactory::Register<LuckySpinPopupHandler>();
    // The level editor's scene controller and its cell markers.
    engine::ComponentFactory::Register<DoraraDezozidScene>();
    engine::ComponentFactory::Register<CrossBoardWidget>();
}

}  // namespace quillon
