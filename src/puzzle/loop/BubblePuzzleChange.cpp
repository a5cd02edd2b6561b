// What changes on the board once a turn besides the pops: morph, ghost and spike bubbles
// (from the match), the flow particles (after a board scroll), lonely clouds (the cloud
// step), bees and ladybirds (the create step), and the bounce around a landed shot.
//
// A bee lays a plain bubble only into an empty cell: the cell it sits on holds the bubble
// under it, and laying there would drop that bubble's view off the board unseen.
#include <cmath>
#include <span>

#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// Each step asks the board for the views of one kind and starts an animation or a state change on
// them. The steps that take a callback hand it a wait time and return at once. The board's own
// records change immediately, while the views catch up through coroutines and tweens. Creators go
// through CreateBubble, which lays something in the creator's cell and then lets MoveCreator
// remake the creator on a neighbour. The bounce only moves views and brings them back to the
// centres of their cells.
constexpr float kChangeTime = 0.3f;
constexpr float kCloudPopTime = 0.5f;
constexpr float kCreatorMoveTime = 0.3f;
constexpr float kBounceOut = 0.18f;
constexpr float kBounceBack = 0.3f;
constexpr float kBounceShare = 0.12f;  // of a cell, times a cell over the distance
// Layer depth offsets of the cells that creators make.
constexpr int32_t kLaidDepth = 1;
constexpr int32_t kMovedCreatorDepth = 2;

using Views = PooledList<engine::Ref<BubbleWidget>>;

// Only position and type are filled in; every other field keeps what the default constructor gives
// it.
std::shared_ptr<BubbleData::Bubble> NewRecord(int32_t x, int32_t y, int32_t t) {
    auto record = std::make_shared<BubbleData::Bubble>();
    record->x = x;
    record->y = y;
    record->t = t;
    return record;
}

// Calls `toggle` on every view of `list`; whether the list had any.
template <class Toggle>
bool EachOf(const CrossBoard::BubbleList& list, Toggle&& toggle) {
    for (const engine::Ref<BubbleWidget>& entry : list) {
        if (BubbleWidget* view = entry.get()) toggle(view);
    }
    // Judged by the list and not by the calls made: a list holding only empty references still
    // counts as having some.
    return !list.empty();
}

}  // namespace

// With no board or no morph bubble the callback is not called, so a caller can't rely on it to go
// on.
void BubblePuzzle::ChangeMorphBubble(void (*returnTime)(float)) {
    const CrossBoard* board = grid.get();
    if (!board) return;
    Views morphs;
    board->GetBubbles(*morphs, BubbleType::Morph, true);
    if (morphs->Count() == 0) return;
    PooledList<int32_t> colors;
    board->GetRemainColor(*colors, mCalculateColorLineCount);
    for (int i = 0; i < morphs->Count(); ++i) {
        BubbleWidget* morph = (*morphs)[i].get();
        // Only a bubble at rest may change; one already marked for a fall or a pop keeps its
        // colour.
        if (!morph || morph->mBubbleState != BubbleState::Stay) continue;
        const int32_t n = colors->Count();
        // The upper end of Range is exclusive: with colours {2, 5}, n is 2, the index is 0 or 1
        // and the result 2 or 5. Each morph draws for itself, so two may get the same colour. When
        // no colour remains, Range is not called and colour 0 is used.
        const int32_t color = n > 0 ? (*colors)[engine::Random::Range(0, n)] : 0;
        CoroutineToolX::X_StartBoostCoroutine(this, "CoChangeMorphBubble", morph->CoChangeMorphBubble(0, color));
    }
    if (returnTime) returnTime(kChangeTime);
}

void BubblePuzzle::ChangeGhostBubble(void (*returnTime)(float)) {
    CrossBoard* board = grid.get();
    if (!board) return;
    // EachOf has to stand left of the &&: the other way round, a null callback would skip the
    // change itself and not just the report.
    if (EachOf(board->GetGhostBubbles(), [](BubbleWidget* ghost) { ghost->CoChangeGhostBubble(); }) && returnTime) {
        returnTime(kChangeTime);
    }
}

void BubblePuzzle::ChangeSpikeBubble(void (*returnTime)(float)) {
    CrossBoard* board = grid.get();
    if (!board) return;
    if (EachOf(board->GetSpikeBubbles(), [](BubbleWidget* spike) { spike->CoChangeSpikeBubble(); }) && returnTime) {
        returnTime(kChangeTime);
    }
}

void BubblePuzzle::ChangeWaterBombBubble(bool isLoop) {
    if (CrossBoard* board = grid.get()) {
        EachOf(board->GetWaterBombBubbles(), [isLoop](BubbleWidget* bomb) { bomb->CoChangeFlowParticle(isLoop); });
    }
}

void BubblePuzzle::ChangeColorCopyBubble(bool isLoop) {
    if (CrossBoard* board = grid.get()) {
        EachOf(board->GetCopyBubbles(), [isLoop](BubbleWidget* copy) { copy->CoChangeFlowParticle(isLoop); });
    }
}

// Marks the clouds the board finds unlinked and does no more; nothing is popped or taken off the
// board here.
void BubblePuzzle::SetRemainCloudState() {
    const CrossBoard* board = grid.get();
    if (!board) return;
    Views clouds;
    board->GetUnLinkCloud(*clouds);
    for (int i = 0; i < clouds->Count(); ++i) {
        if (BubbleWidget* cloud = (*clouds)[i].get()) cloud->mBubbleState = BubbleState::Cloud;
    }
}

// Unlike the other steps, this one reports even when nothing happened: without a board or a popped
// cloud the callback gets 0.
void BubblePuzzle::CloudBubble(CloudPump* returnTime) {
    CrossBoard* board = grid.get();
    bool popped = false;
    if (board) {
        Views clouds;
        board->GetCloudBubbles(*clouds);
        for (int i = 0; i < clouds->Count(); ++i) {
            BubbleWidget* cloud = (*clouds)[i].get();
            if (!cloud) continue;
            cloud->effectTime = 0;
            if (cloud->mBubbleInfo->t != BubbleType::Cloud) continue;
            // The cell is emptied as soon as the pop has started, so the rest of the turn finds it
            // free while the view is still playing its animation.
            StartPop("CoAnimation2Cloud", cloud, cloud->CoAnimationCloud(0, 1, true, CoAnimationMatchCompleteFunc));
            const BlockPoint at = cloud->GetIsPoint();
            board->Destroy(at.x, at.y, false);
            popped = true;
        }
    }
    if (returnTime) returnTime->Callback(popped ? kCloudPopTime : 0);
}

void BubblePuzzle::CreateBubble(int32_t fromType, int32_t toType, void (*returnTime)(float)) {
    CrossBoard* board = grid.get();
    if (!board) return;
    Views creators;
    board->GetCreators(*creators, fromType);
    if (creators->Count() == 0) return;
    const std::span<const int32_t> colors =
        mCurrentLevel ? std::span<const int32_t>(mCurrentLevel->boardCondition.color) : std::span<const int32_t>();
    const bool laysBubble = !CrossBoard::IsCoverType(toType) && !CrossBoard::IsCreatorType(toType);
    // Creators in rows below this number neither lay nor move. With GetHighY 20 and GetGridAreaY
    // 12 the limit is 8: a creator at y 7 is skipped, one at y 8 acts.
    const int32_t topRow = board->GetHighY() - board->GetGridAreaY();
    Views around;
    Views fallback;
    for (int i = 0; i < creators->Count(); ++i) {
        BubbleWidget* creator = (*creators)[i].get();
        if (!creator) continue;
        const BlockPoint at = creator->GetIsPoint();
        if (at.y < topRow) continue;
        // A cover on the cell stops any laying; a bubble there stops only a plain bubble. On an
        // uncovered cell with a bubble, a cover type is therefore laid and a plain one is not. The
        // creator goes on to move in either case.
        if (!board->GetCover(at) && !(laysBubble && board->Get(at))) {
            board->Create(NewRecord(at.x, at.y, toType), colors, false, kLaidDepth, at.y);
        }
        around->Clear();
        fallback->Clear();
        board->GetNeighborBubbles(*around, at.x, at.y);
        BubbleWidget* target = nullptr;
        // Neighbours are drawn at random and removed as they are drawn, so the loop ends after at
        // most one pass. The first uncovered bubble of a destroyable type wins. Say A is covered,
        // B carries a creator and C is plain: drawn in that order, A goes to the fallback, B is
        // dropped and C is taken.
        while (around->Count() > 0 && !target) {
            const int32_t pick = engine::Random::Range(0, around->Count());
            BubbleWidget* candidate = (*around)[pick].get();
            around->RemoveAt(pick);
            if (!candidate) continue;
            const BlockPoint cell = candidate->GetIsPoint();
            // Not even kept as a fallback, so two creators don't end up on one cell. Moves are
            // made inside the outer loop, so later creators see where earlier ones went.
            if (board->GetCreator(cell)) continue;
            if (!board->GetCover(cell) && IsDestroyType(candidate->mBubbleInfo->t)) {
                target = candidate;
            } else {
                fallback->Add(candidate);
            }
        }
        // Only when no neighbour was ideal does a covered or non-destroyable one serve. With none
        // of these either, the creator stays where it is.
        if (!target && fallback->Count() > 0) target = (*fallback)[engine::Random::Range(0, fallback->Count())].get();
        if (target) MoveCreator(creator, target, fromType);
    }
    if (returnTime) returnTime(kChangeTime);
}

void BubblePuzzle::MoveCreator(BubbleWidget* fromBubble, BubbleWidget* toBubble, int32_t fromType) {
    CrossBoard* board = grid.get();
    if (!board || !fromBubble || !toBubble) return;
    const BlockPoint from = fromBubble->GetIsPoint();
    const BlockPoint to = toBubble->GetIsPoint();
    // Cell and position are read before the view goes back to the pool, since it must not be used
    // after that.
    const engine::Vector3 start = fromBubble->transform()->position();
    board->DestroyCreator(from.x, from.y);
    PrefabPoolExtensions::GreenRecycle(fromBubble->gameObject());
    const std::span<const int32_t> colors =
        mCurrentLevel ? std::span<const int32_t>(mCurrentLevel->boardCondition.color) : std::span<const int32_t>();
    BubbleWidget* moved = board->Create(NewRecord(to.x, to.y, fromType), colors, false, kMovedCreatorDepth, to.y);
    if (!moved) return;
    engine::Transform* t = moved->transform();
    // The new view starts where the old one stood, which makes the swap look like one creator
    // moving. The start is a world position, while the tween below runs in local space.
    t->set_position(start);
    CoroutineToolX::X_StartBoostCoroutine(this, "CoAnimationMoveCreator",
                                          moved->CoAnimationMoveCreator(kCreatorMoveTime));
    // Ends any tween still tied to this transform, so that two don't pull on it at once.
    tween::Tweens::Complete(t);
    engine::Vector3 centre = BubblesFooter::coordinate.PuzzleToWorld(to, true);
    centre.z = 0;
    // Keyed by the view, so that its return to the pool ends the move too.
    tween::Tweens::MoveLocal(t, centre, kCreatorMoveTime).SetId(moved->GameObjectUniqueIDStr);
}

void BubblePuzzle::BounceBubbles() {
    const CrossBoard* board = grid.get();
    if (!board) return;
    const engine::Vector3 P = mParkingState.mParkingPosition;
    const BubbleWidget* shot = moveShooter.get();
    const float cell = BubblesFooter::zoom * BubblesFooter::PixelSizeF;
    PooledList<BlockPoint> cells;
    BubblesFooter::GetNeighbor2Points(*cells, mParkingState.mParkingPoint, 2);
    for (int i = 0; i < cells->Count(); ++i) {
        const BlockPoint at = (*cells)[i];
        BubbleWidget* bubble = board->Get(at);
        // Bounce would complete a move keyed by the view and send the bubble to its cell, so one
        // in flight is left out.
        if (!bubble || bubble->mBubbleState == BubbleState::Fly) continue;
        const engine::Vector3 away = bubble->transform()->localPosition() - P;
        const float d = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        // Guards the division below: a bubble exactly at the parking position has no direction to
        // be pushed in.
        if (!(d > 0)) continue;
        // Dividing by d twice gives the offset a length of cell / d, so the push weakens with
        // distance. One cell away the length is 1 and the shift 0.12 of a cell; two cells away it
        // is 0.5 and 0.06.
        engine::Vector3 offset = away * (cell / d / d);
        if (bubble == shot) offset = offset * -1.0f;
        Bounce(bubble, offset, cell * kBounceShare);
        // The cover gets the same offset as its bubble, so the two stay aligned.
        if (BubbleWidget* cover = board->GetCover(at)) Bounce(cover, offset, cell * kBounceShare);
    }
}

void BubblePuzzle::Bounce(BubbleWidget* bubbleItem, const engine::Vector3& offset, float offsetFloat) {
    if (!bubbleItem) return;
    const std::string& key = bubbleItem->GameObjectUniqueIDStr;
    // Finishes an earlier bounce of the same view first, so that bounces don't overlap.
    tween::Tweens::Complete(key);
    engine::Transform* t = bubbleItem->transform();
    // The centre comes from the cell and not from where the view is now, so repeated bounces can't
    // make it drift.
    const engine::Vector3 c = BubblesFooter::coordinate.PuzzleToWorld(bubbleItem->GetIsPoint(), true);
    tween::Sequence bounce = tween::Tweens::NewSequence();
    bounce.Append(tween::Tweens::MoveLocal(t, {c.x + offset.x * offsetFloat, c.y + offset.y * offsetFloat, 0}, kBounceOut)
                      .SetEase(tween::Ease::InSine));
    bounce.Append(tween::Tweens::MoveLocal(t, {c.x, c.y, 0}, kBounceBack).SetEase(tween::Ease::OutSine));
    bounce.SetId(key);
}

}  // namespace quillon
