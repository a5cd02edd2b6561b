/*
 * Spawns the pink spike's view, passes picture and depth changes on to its single sprite, and
 * hands out random pauses from a table of shared wait objects.
 */
#include "puzzle/board/SpikePinkHandler.h"

#include "app/CoroutineTool.h"
#include "engine/Random.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

const std::array<const engine::WaitForSeconds*, 5>& SpikePinkHandler::ArrayYieldWait() {
    // Filled at the first call, so the CoroutineTool pointers are read then and not while globals
    // are still being set up. The 2 s wait stands in it twice, so an even draw gives it 2 chances
    // in 5.
    static const std::array<const engine::WaitForSeconds*, 5> waits{
        CoroutineTool::waitForSeconds_2, CoroutineTool::waitForSeconds_0_8, CoroutineTool::waitForSeconds_1,
        CoroutineTool::waitForSeconds_3, CoroutineTool::waitForSeconds_2};
    return waits;
}

const engine::WaitForSeconds* SpikePinkHandler::RandomWait() {
    const auto& waits = ArrayYieldWait();
    return waits[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(waits.size())))];
}

SpikePinkHandler* SpikePinkHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<SpikePinkHandler>(parent, kTemplate);
}

void SpikePinkHandler::Awake() {
    mTrans = transform();
    mSpike = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
}

void SpikePinkHandler::SetSprite(std::string_view file) { KindViews::SetNaturalSprite(mSpike.get(), file); }

void SpikePinkHandler::SetSpriteDepth(int32_t value) {
    if (toolkit::Sprite* spike = mSpike.get()) spike->set_depth(value);
}

}  // namespace quillon
