// The level-clear fall of every remaining bubble and the tracking of running falls
// (stopped and recycled by Init and the bonus skip). A fall that reports after a new
// level has loaded credits nothing: its view only goes back to the pool.
#include <algorithm>

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {
namespace {

constexpr float kFirstDrop = 0.1f;     // start delay of the first falling bubble
constexpr float kDropSpace = 0.01f;    // between two falling bubbles
constexpr float kNoDropTime = 0.7f;    // when the formula gives none
constexpr float kDropJitter = 0.015f;

}  // namespace

engine::Transform* BubblePuzzle::DropParent() const {
    engine::GameObject* parent = kDropPosition.get();
    return parent ? parent->transform() : nullptr;
}

BubblePuzzle::DropStart BubblePuzzle::PrepareDrop(BubbleWidget* key, engine::Transform* parent) {
    Untrack(key);
    engine::Transform* t = key->transform();
    if (parent) {
        t->SetParent(parent, true);
        key->ParentHasChanged();
    }
    DropStart start;
    start.p1 = t->localPosition();
    const float r = engine::Random::Range(0.0f, BubblesFooter::PixelF * 0.5f);
    start.p2 = {0, r, 0};
    float time = BubbleWidget::GetDropTime(start.p1.y - r);
    if (time <= 0) time = kNoDropTime;
    start.time = time + engine::Random::Range(-kDropJitter, kDropJitter);
    return start;
}

void BubblePuzzle::FallWith(std::string_view name, BubbleWidget* view, engine::Transform* parent,
                            const DropStart& start, float delay) {
    if (!view) return;
    if (parent) {
        view->transform()->SetParent(parent, true);
        view->ParentHasChanged();
    }
    view->mPopGeneration = mLevelGeneration;
    StartDropCoroutine(name, view,
                       view->CoAnimationDrop(delay, start.time, start.p1, start.p2, CoDropBubbleCompleteFunc));
}

engine::Routine BubblePuzzle::CoDropBubble(DropList& dropBubbles, std::function<void(float)> returnTime) {
    CrossBoard* board = grid.get();
    engine::Transform* parent = DropParent();
    const uint32_t generation = mLevelGeneration;
    float s = kFirstDrop;
    float e = 0;
    while (dropBubbles.Count() > 0) {
        const engine::Ref<BubbleWidget> held = dropBubbles[0];
        dropBubbles.RemoveAt(0);
        BubbleWidget* bubble = held.get();
        if (!bubble) continue;
        const BlockPoint at = bubble->GetIsPoint();
        BubbleWidget* cover = nullptr;
        BubbleWidget* creator = nullptr;
        if (board) {
            cover = board->GetCover(at);
            creator = board->GetCreator(at);
            board->DestroyCover(at.x, at.y);
            board->DestroyCreator(at.x, at.y);
            // The cell is emptied too, so a later level's board clearing never returns a
            // view that this fall has already given back.
            if (board->Get(at) == bubble) board->Destroy(at.x, at.y, true);
        }
        const DropStart start = PrepareDrop(bubble, parent);
        FallWith("CoDropCoroutine", cover, parent, start, s);
        FallWith("CoDropCoroutine2", creator, parent, start, s);
        FallWith("CoDropCoroutine3", bubble, nullptr, start, s);
        e = std::max(e, start.time + s);
        s += kDropSpace;
    }
    co_yield CoroutineTool::waitForEndOfFrame;
    if (generation != mLevelGeneration) co_return;
    if (returnTime) returnTime(e - kFirstDrop);
}

void BubblePuzzle::StartDropCoroutine(std::string_view name, BubbleWidget* bubble, engine::Routine fall) {
    mDropCoroutines.push_back({engine::Coroutine{}, bubble});
    const engine::Coroutine handle =
        StartCoroutine(name, CoroutineTool::BoostCoroutine(name, CoDropCoroutine(std::move(fall), bubble)));
    // A fall waits at least a frame, so its entry is still there.
    for (RoutineEntry& entry : mDropCoroutines) {
        if (entry.bubble.get() == bubble && !entry.routine) entry.routine = handle;
    }
}

engine::Routine BubblePuzzle::CoDropCoroutine(engine::Routine dropCoroutine, BubbleWidget* dropBubble) {
    co_yield std::move(dropCoroutine);
    // The view has gone back to the pool in its report, in this same step.
    const auto it = std::find_if(mDropCoroutines.begin(), mDropCoroutines.end(),
                                 [dropBubble](const RoutineEntry& e) { return e.bubble.get() == dropBubble; });
    if (it != mDropCoroutines.end()) mDropCoroutines.erase(it);
}

void BubblePuzzle::CoDropBubbleCompleteFunc(BubbleWidget* handler, int32_t score) {
    if (!handler) return;
    BubblePuzzle* pc = main;
    if (pc && handler->mPopGeneration == pc->mLevelGeneration && !pc->GetIsGamePending()) {
        pc->mComboScore.score += score;
        pc->ScoreChanged();
    }
    if (handler->gameObject()->activeSelf()) PrefabPoolExtensions::GreenRecycle(handler->gameObject());
}

}  // namespace quillon
