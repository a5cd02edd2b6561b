// The rotary wheels: every 3 s of play each wheel on screen carries the bubbles and covers
// of the ring around it one cell clockwise, and what lost its hold falls.
//
// The ring holds only the cells on the lattice: the neighbour table lists cells past the
// end of a full row, and a bubble carried there could never be reached nor cleared.
#include <array>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr int32_t kWheelSound = 704;
constexpr float kWheelStepTime = 0.3f;
constexpr float kWheelTurn = -60;
constexpr float kWheelSquareRows = 3;  // the side of a wheel's on-screen square, in row pitches

// Strict overlap: squares that only touch at an edge do not overlap.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

// Carries a view to the centre of `cell` without a jump on screen.
void SlideTo(BubbleWidget* view, const BlockPoint& cell) {
    engine::Transform* t = view->transform();
    tween::Tweens::Complete(view->GameObjectUniqueIDStr);
    tween::Tweens::Kill(t);
    tween::Tweens::MoveLocal(t, BubblesFooter::coordinate.PuzzleToWorld(cell, true), kWheelStepTime)
        .SetSnapping(true);
}

}  // namespace

void RotaryWheelPump::SetUnlinkBubbles(const MatchPump::DropMap& dropBubbles, const MatchPump::BubbleList& wingBubbles,
                                       const MatchPump::BubbleList& itemPlusBubbles) {
    if (&dropBubbles != &mDropBubbles) mDropBubbles = dropBubbles;
    if (&wingBubbles != &mWingBubbles) mWingBubbles = wingBubbles;
    if (&itemPlusBubbles != &mItemPlusBubbles) mItemPlusBubbles = itemPlusBubbles;
}

void RotaryWheelPump::ResetPump() {
    mDropBubbles.clear();
    mWingBubbles.clear();
    mItemPlusBubbles.clear();
}

void RotaryWheelPump::DropCallback(BubblePuzzle& pc) {
    pc.Drop(mDropBubbles, mWingBubbles, mItemPlusBubbles, [](float) {});
}

engine::Routine BubblePuzzle::CoRotaryWheelPump() {
    // One wheel timer at a time.
    if (mIsRotaryWheelPump) co_return;
    mIsRotaryWheelPump = true;
    for (;;) {
        if (mIsGameState == GAME_STATE::OVER) {
            mIsRotaryWheelPump = false;
            co_return;
        }
        co_yield CoroutineTool::waitForSeconds_3;
        if (mIsGameState != GAME_STATE::PLAY) continue;
        mRotaryWheelPump.ResetPump();
        SetRotaryWheelBubble();
        CrossBoard* board = grid.get();
        if (board && !board->GetRotaryWheels().empty()) SetRotaryUnlinkBubbles();
    }
}

void BubblePuzzle::SetRotaryWheelBubble() {
    CrossBoard* board = grid.get();
    if (!board || board->GetRotaryWheels().empty() || !mTouchCtrl) return;
    const engine::GameObject* top = board->TopSticker.get();
    const float side = kWheelSquareRows * Coordinate::SizeY();
    bool turned = false;
    // By index: a turn moves cells, never wheels, so the live list keeps its length.
    CrossBoard::BubbleList& wheels = board->GetRotaryWheels();
    for (size_t i = 0; i < wheels.size(); ++i) {
        BubbleWidget* wheel = wheels[i].get();
        if (!wheel) continue;
        const engine::Vector3 world = wheel->transform()->position();
        const engine::Vector3 at = top ? top->transform()->InverseTransformPoint(world) : world;
        if (!Overlaps({at.x, at.y, side, side}, mTouchCtrl->mTouchBoard)) continue;
        CoRoundRotaryWheels(wheel);
        turned = true;
    }
    if (turned) AudioSourceMgr::PlaySound(kWheelSound, false, -1, -1, 0);
}

void BubblePuzzle::CoRoundRotaryWheels(BubbleWidget* rotaryBubble) {
    CrossBoard* board = grid.get();
    if (!board || !rotaryBubble) return;
    PooledList<BlockPoint> listed;
    BubblesFooter::GetClockwisePoints(rotaryBubble->GetIsPoint(), *listed);
    std::array<BlockPoint, 6> ring{};
    std::array<BubbleWidget*, 6> bubbles{};
    std::array<BubbleWidget*, 6> covers{};
    size_t n = 0;
    for (int i = 0; i < listed->Count() && n < ring.size(); ++i) {
        const BlockPoint p = (*listed)[i];
        if (!board->IsValidPoint(p)) continue;
        ring[n] = p;
        bubbles[n] = board->Get(p);
        covers[n] = board->GetCover(p);
        ++n;
    }
    if (n < 1) return;
    // Each cell takes what its counter-clockwise neighbour held. The views stay on the
    // board, so the cells are cleared without leaving the board's kind lists.
    for (size_t i = 0; i < n; ++i) {
        const size_t from = (i + n - 1) % n;
        const BlockPoint p = ring[i];
        BubbleWidget* bubble = bubbles[from];
        BubbleWidget* cover = bubble ? covers[from] : nullptr;
        if (bubble) {
            board->SetRotaryToWheel(p, bubble);
            SlideTo(bubble, p);
        } else {
            board->grid.Clear(p.x, p.y);
        }
        if (cover) {
            board->SetRotaryCoverToWheel(p, cover);
            SlideTo(cover, p);
        } else {
            board->gridCover.Clear(p.x, p.y);
        }
    }
    if (toolkit::Sprite* sprite = rotaryBubble->mBubbleSprite.get()) {
        engine::Transform* t = sprite->transform();
        tween::Tweens::Kill(t);
        tween::Tweens::RotateLocal(t, {0, 0, kWheelTurn}, kWheelStepTime, tween::RotateMode::FastBeyond360)
            .SetRelative();
    }
}

void BubblePuzzle::SetRotaryUnlinkBubbles() {
    CrossBoard* board = grid.get();
    if (!board || board->GetRemainCount() <= 0) return;
    PooledList<engine::Ref<BubbleWidget>> found;
    board->GetUnLinkBubble(*found, -1);
    mComboScore.dropCount = found->Count();
    for (int i = 0; i < found->Count(); ++i) {
        if (BubbleWidget* b = (*found)[i].get()) b->mBubbleState = BubbleState::Drop;
    }
    MatchPump::DropMap& drops = mRotaryWheelPump.GetUnlinkBubbles();
    // The new flying and collectable lists are the pump's own, emptied: they keep their
    // storage, so a jump that leaves a monster floating allocates nothing once warm.
    MatchPump::BubbleList& wings = mRotaryWheelPump.mWingBubbles;
    MatchPump::BubbleList& items = mRotaryWheelPump.mItemPlusBubbles;
    wings.clear();
    items.clear();
    TakeUnlinkBubbles(*found, drops, wings, items);
    mRotaryWheelPump.SetUnlinkBubbles(drops, wings, items);
    mRotaryWheelPump.DropCallback(*this);
}

void BubblePuzzle::SetRotaryUnlinkHitBubble(BubbleWidget* bubble) {
    if (!bubble) return;
    mComboScore.dropCount = 1;
    bubble->mBubbleState = BubbleState::Drop;
    mMatchPump.AddDropGroup(mRotaryWheelPump.GetUnlinkBubbles(), bubble);
    mRotaryWheelPump.DropCallback(*this);
}

}  // namespace quillon
