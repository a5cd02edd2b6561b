/*
 * Fills up to three portrait slots from the monsters on the running board. Awake caches the slots
 * by name, and BossAIArrange then gathers the distinct kinds, picks a layout for their number and
 * sets or hides each slot. Every call starts from an empty list, so calling it again after the
 * board has changed replaces the earlier arrangement.
 */
#include "puzzle/board/BossAIFaceHandler.h"

#include <span>
#include <string>

#include "app/GCOptimize.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Sprite.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// The span only views one of the class's constexpr arrays, which live for the whole program, so a
// Layout can be returned by value without dangling.
struct Layout {
    int32_t width;
    std::span<const engine::Vector3> positions;
};

Layout LayoutFor(int32_t n) {
    if (n == 2) return {170, BossAIFaceHandler::FacePosition2};
    if (n == 3) return {130, BossAIFaceHandler::FacePosition3};
    // Serves one kind and also none; with none, every slot is hidden before a position is read.
    return {200, BossAIFaceHandler::FacePosition1};
}

}  // namespace

void BossAIFaceHandler::Awake() {
    for (int32_t i = 0; i < MAX_NUM; ++i) {
        const std::string name = "FACE-" + GCOptimize::X_IntToString(i + 1);
        mBossAIFace[static_cast<size_t>(i)] = KindViews::PartAt<toolkit::Sprite>(gameObject(), name);
    }
}

void BossAIFaceHandler::BossAIArrange() {
    PooledList<int32_t> kinds;
    const BubblePuzzle* pc = CrossBoard::PC();
    if (CrossBoard* board = pc ? pc->grid.get() : nullptr) {
        for (const engine::Ref<BubbleWidget>& ref : board->GetBossAIBubbles()) {
            const BubbleWidget* monster = ref.get();
            if (!monster || !monster->mBubbleInfo) continue;
            const int32_t kind = monster->mBubbleInfo->t;
            // Monsters of kinds 5, 5 and 7 give the list 5, 7, and so the layout for two with
            // width 170.
            if (kinds->Contains(kind)) continue;
            // Three slots and three layouts: later kinds are left out.
            if (kinds->Count() == MAX_NUM) break;
            kinds->Add(kind);
        }
    }
    const int32_t n = kinds->Count();
    const Layout layout = LayoutFor(n);
    for (int32_t i = 0; i < MAX_NUM; ++i) {
        toolkit::Sprite* slot = mBossAIFace[static_cast<size_t>(i)].get();
        if (!slot) continue;
        // This test also guards the index below: the chosen layout has exactly n positions when n
        // is 1 to 3.
        if (i >= n) {
            slot->gameObject()->SetActive(false);
            continue;
        }
        slot->gameObject()->SetActive(true);
        slot->transform()->set_localPosition(layout.positions[static_cast<size_t>(i)]);
        slot->SetDimensions(layout.width, 0);
        CrossBoard::BossAIBubble_TutoFace(slot, (*kinds)[i]);
    }
}

}  // namespace quillon
