// The monster round and the board operations monsters ask for: the jump to an edge cell,
// the push-out around a monster, the bounce of a shot off a shield, and the cells a dead
// monster frees, its body proxies popped.
#include <algorithm>

#include "engine/Random.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"

namespace quillon {
namespace {

constexpr float kWingSpread = 4;  // of a flight's middle point, either side
constexpr float kSinkTime = 0.2f;
constexpr float kSinkBackTime = 0.3f;
constexpr float kBounceReach = 800;
constexpr float kBounceTime = 1.8f;
constexpr int32_t kBounceDepth = 20;
constexpr int32_t kWormRows = 1;  // rows above and below the worm's own

// Strict overlap: rectangles that only share an edge do not meet.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

// Tweens are reached by two keys here. Sequences such as the one in SinkBounce carry the bubble's
// string id and are completed, while whatever runs on the transform itself is killed. A caller
// starts its new move only after this, since the kill would take that move too.
void StopTweens(BubbleWidget* bubble) {
    tween::Tweens::Complete(bubble->GameObjectUniqueIDStr);
    tween::Tweens::Kill(bubble->transform());
}

// Null and inactive views are passed over, so callers can hand in the result of GetCover or
// GetCreator unchecked.
void RecycleIfActive(BubbleWidget* bubble) {
    if (bubble && bubble->gameObject()->activeSelf()) PrefabPoolExtensions::GreenRecycle(bubble->gameObject());
}

}  // namespace

// With isStart set, each living monster only gets its board set up. In later rounds a monster
// casts when its square overlaps the touch area and takes the skip path when it does not. Without
// a board the round does nothing.
void BubblePuzzle::BossAIBubble_CheckRound(bool isStart) {
    CrossBoard* board = grid.get();
    if (!board) return;
    const engine::GameObject* sticker = board->TopSticker.get();
    const float s = BubblesFooter::PixelSizeF;
    const engine::Rect touch = mTouchCtrl ? mTouchCtrl->mTouchBoard : engine::Rect{};
    // A behaviour may kill a monster while it acts, and the death takes it off the list
    // at once: the round walks what the list held when it began.
    PooledList<engine::Ref<BubbleWidget>> snapshot;
    for (const engine::Ref<BubbleWidget>& monster : board->GetBossAIBubbles()) snapshot->Add(monster);
    const CrossBoard::BubbleList& live = board->GetBossAIBubbles();
    for (int i = 0; i < snapshot->Count(); ++i) {
        BubbleWidget* monster = (*snapshot)[i].get();
        // Membership is tested again at each step. If the snapshot holds A, B and C and A's cast
        // kills B, B is still in the snapshot but no longer on the board's list, so it is passed
        // over and C still gets its turn.
        if (!monster || std::find(live.begin(), live.end(), monster) == live.end()) continue;
        // mBubbleEtc must exist because the monster's position is read from it below.
        if (!monster->mBubbleEtc || !CrossBoard::IsBossAIBubble(monster->mBubbleInfo.get())) continue;
        if (isStart) {
            board->BossAIBubble_InitBoard(monster);
            continue;
        }
        // The position is brought into the space of TopSticker before it is compared with the
        // touch area; without a sticker the world position is used as it is. The square starts at
        // that point and runs one PixelSizeF along both axes, so a monster at local x = 10 covers
        // 10 to 10 + s.
        const engine::Vector3 world = monster->mBubbleEtc->transform()->position();
        const engine::Vector3 local = sticker ? sticker->transform()->InverseTransformPoint(world) : world;
        if (Overlaps(engine::Rect{local.x, local.y, s, s}, touch)) {
            board->BossAIBubble_SpellCast(monster);
        } else {
            board->BossAIBubble_SkipCast(monster);
        }
    }
}

// Clears a dead monster off the board: first its body proxies, then the cover and creator of its
// cell, the cell itself and last its entry in the boss list, whose loss makes a running CheckRound
// pass it over. The monster's own view is not recycled here; that is left to the caller.
void BubblePuzzle::BossAIBubble_DeadGrid(BubbleWidget* bubbleItem) {
    CrossBoard* board = grid.get();
    if (!board || !bubbleItem) return;
    const BlockPoint p = bubbleItem->GetIsPoint();
    BossAIBubble_SetGridUnlink(bubbleItem);
    // The view is fetched before its slot is cleared, because the pointer is still needed to hand
    // it back to the pool. The creator below follows the same order.
    if (BubbleWidget* cover = board->GetCover(p)) {
        board->DestroyCover(p.x, p.y);
        PrefabPoolExtensions::GreenRecycle(cover->gameObject());
    }
    if (BubbleWidget* creator = board->GetCreator(p)) {
        board->DestroyCreator(p.x, p.y);
        PrefabPoolExtensions::GreenRecycle(creator->gameObject());
    }
    // Only the monster's own cell: another view there would be lost to the pool.
    if (board->Get(p) == bubbleItem) board->Destroy(p.x, p.y, false);
    board->RemoveBossAI(bubbleItem);
}

// Chooses the cells that may hold the monster's body. A worm covers its own row and one on either
// side, so a worm at (4, 7) goes through rows 6, 8 and then 7; other monsters use the cells next
// to them. bubbleItem must not be null, since it is read without a test.
void BubblePuzzle::BossAIBubble_SetGridUnlink(BubbleWidget* bubbleItem) {
    const BlockPoint p = bubbleItem->GetIsPoint();
    PooledList<BlockPoint> cells;
    if (bubbleItem->mBubbleInfo && bubbleItem->mBubbleInfo->t == BubbleType::Worm) {
        for (const int32_t dy : {-kWormRows, kWormRows, 0}) {
            // The list is reused for each row, so it is emptied to keep the previous row's cells
            // out of the next pass.
            cells->Clear();
            BubblesFooter::GetSameLinePoints(BlockPoint{p.x, p.y + dy}, *cells);
            DoMatchBoxingAIBubble(bubbleItem, *cells);
        }
        return;
    }
    BubblesFooter::GetNeighborPoints(p, *cells);
    DoMatchBoxingAIBubble(bubbleItem, *cells);
}

// Pops those proxies among the given cells that belong to this monster. Ownership is the match
// between a proxy's mBoxingPoint and the monster's current cell, so this has to run while the
// monster still reports the cell its proxies were tied to.
void BubblePuzzle::DoMatchBoxingAIBubble(BubbleWidget* bubbleItem, const SharedList<BlockPoint>& cells) {
    CrossBoard* board = grid.get();
    if (!board) return;
    const BlockPoint own = bubbleItem->GetIsPoint();
    for (int i = 0; i < cells.Count(); ++i) {
        const BlockPoint cell = cells[i];
        BubbleWidget* proxy = board->Get(cell);
        if (!proxy || !proxy->mBubbleInfo || !BossAIPuzzleOps::BossAIBubble_IsBoxing(proxy->mBubbleInfo->t)) continue;
        // Rows of a worm can hold another monster's body, which stays.
        if (proxy->mBoxingPoint != own) continue;
        // The proxy takes over the monster's hit bubble and state before its pop routine is
        // created. The cell is cleared after that, as the routine is started from the proxy found
        // there.
        proxy->mBrokenState = BrokenState::Damage;
        proxy->mHitBubble = bubbleItem->mHitBubble;
        proxy->mBubbleState = bubbleItem->mBubbleState;
        StartPop("CoAnimationMatch", proxy,
                 proxy->CoAnimationMatch(proxy->effectTime, false, 0, CoAnimationLeavesCompleteFunc));
        board->Destroy(cell.x, cell.y, false);
    }
}

bool BossAIPuzzleOps::BossAIBubble_IsBoxing(int32_t t) { return t == BubbleType::BoxingAI; }

// Moves a monster to a random edge cell on screen other than its own. The choice is made before
// anything is touched, so with no other cell to go to the board stays as it was.
void BossAIPuzzleOps::BossAIBubble_Wing(BubblePuzzle& puzzle, BubbleWidget* bubbleItem) {
    CrossBoard* board = puzzle.grid.get();
    if (!board || !bubbleItem) return;
    const BlockPoint from = bubbleItem->GetIsPoint();
    PooledList<BlockPoint> points;
    board->GetEdgeBubblePointsInScreen(*points);
    // Walking backwards keeps RemoveAt from shifting entries that have not been looked at yet.
    for (int i = points->Count() - 1; i >= 0; --i) {
        if ((*points)[i] == from) points->RemoveAt(i);
    }
    if (points->Count() == 0) return;
    const BlockPoint to = (*points)[engine::Random::Range(0, points->Count())];
    // The cover and creator of the old cell go back to the pool, as at a death.
    BubbleWidget* cover = board->GetCover(from);
    BubbleWidget* creator = board->GetCreator(from);
    board->Destroy(from.x, from.y, false);
    board->DestroyCover(from.x, from.y);
    board->DestroyCreator(from.x, from.y);
    RecycleIfActive(cover);
    RecycleIfActive(creator);
    // The old place is read before the board takes the monster into its new cell, so that
    // FlyToCell can put the view back there and start the flight from it.
    const engine::Vector3 world = bubbleItem->transform()->position();
    board->SetRotaryToWheel(to, bubbleItem);
    FlyToCell(puzzle, bubbleItem, to, world);
    SetRotaryUnlinkBubbles(puzzle);
}

// The board already counts the bubble in the target cell; only the view still has to travel. The
// path is start, middle and target, with the middle's x shifted at random: flying from x = 10 to x
// = 20 gives a middle between 11 and 19, then held within minX and maxX.
void BossAIPuzzleOps::FlyToCell(BubblePuzzle& puzzle, BubbleWidget* bubble, const BlockPoint& cell,
                                const engine::Vector3& world) {
    engine::Transform* t = bubble->transform();
    bubble->mBubbleState = BubbleState::Fly;
    // Set in world space and read back as a local position, so the start of the path is in the
    // same space as its end.
    t->set_position(world);
    std::array<engine::Vector3, 3> path{};
    path[0] = t->localPosition();
    path[2] = BubblesFooter::coordinate.PuzzleToWorld(cell, true);
    path[1] = (path[0] + path[2]) * 0.5f;
    path[1].x = std::clamp(engine::Random::Range(path[1].x - kWingSpread, path[1].x + kWingSpread),
                           static_cast<float>(puzzle.minX), static_cast<float>(puzzle.maxX));
    CoroutineToolX::X_StartBoostCoroutine(&puzzle, "CoFly", bubble->CoFly(path));
}

// Pushes the bubbles around the monster, nearer ones harder. The shift comes to k * k * expo / d:
// with k = 2 and expo = 0.5, a bubble 2 away moves by 1 and one 4 away by 0.5.
void BossAIPuzzleOps::BossAIBubble_Expo(BubblePuzzle& puzzle, BubbleWidget* bubble, float expo) {
    CrossBoard* board = puzzle.grid.get();
    if (!board || !bubble) return;
    const float k = BubblesFooter::zoom * BubblesFooter::PixelSizeF;
    const engine::Vector3 c = bubble->transform()->localPosition();
    PooledList<BlockPoint> rings;
    BubblesFooter::GetNeighbor2Points(*rings, bubble->GetIsPoint(), 4);
    for (int i = 0; i < rings->Count(); ++i) {
        const BlockPoint cell = (*rings)[i];
        BubbleWidget* near = board->Get(cell);
        if (!near || near == bubble) continue;
        const engine::Vector3 delta = near->transform()->localPosition() - c;
        const float d = delta.magnitude();
        // A bubble exactly on the centre has no direction to be pushed in, and d divides below.
        if (d <= 0) continue;
        const engine::Vector3 offset = delta.normalized() * (k / d);
        SinkBounce(near, offset, k * expo, d);
        // The cover gets the same offset and strength as the bubble beneath it, so the two move
        // together.
        if (BubbleWidget* cover = board->GetCover(cell)) SinkBounce(cover, offset, k * expo, d);
    }
}

// Three moves in a row: in towards the centre, out past the cell, then home. With home x = 10,
// offset.x = 1 and a strength of 0.5 the stops are 9.5, 10.5 and 10, over 0.7 in total. Home comes
// from the cell and not from the current position, so a bounce that cuts off another cannot make
// the bubble drift.
void BossAIPuzzleOps::SinkBounce(BubbleWidget* bubble, const engine::Vector3& offset, float offsetFloat, float) {
    StopTweens(bubble);
    engine::Transform* t = bubble->transform();
    const engine::Vector3 b = BubblesFooter::coordinate.PuzzleToWorld(bubble->GetIsPoint(), true);
    const float f = offsetFloat;
    tween::Sequence sink = tween::Tweens::NewSequence();
    sink.Append(tween::Tweens::MoveLocal(t, {b.x - offset.x * f, b.y - offset.y * f, 0}, kSinkTime)
                    .SetEase(tween::Ease::InQuad))
        .Append(tween::Tweens::MoveLocal(t, {b.x + offset.x * f, b.y + offset.y * f, 0}, kSinkTime)
                    .SetEase(tween::Ease::InQuad))
        .Append(tween::Tweens::MoveLocal(t, {b.x, b.y, 0}, kSinkBackTime).SetSnapping());
    sink.SetId(bubble->GameObjectUniqueIDStr);
}

void BossAIPuzzleOps::BossAIBubble_Bouncing(BubblePuzzle& puzzle, BubbleWidget* bubble,
                                            const engine::Vector3& InNormal) {
    if (!bubble) return;
    engine::Vector3 v = puzzle.mShooterDirection;
    const std::vector<engine::Vector3>& path = puzzle.mLeadMovePath;
    // The shot's last leg gives its direction on arrival, which differs from the aim once it has
    // come off a wall. The aim serves only when the path has fewer than two points.
    if (path.size() > 1) v = (path[path.size() - 1] - path[path.size() - 2]).normalized();
    const engine::Vector3 c = BubblesFooter::coordinate.PuzzleToWorld(bubble->GetIsPoint(), true);
    // Mirror of v about the surface; InNormal must have length 1. For v = (0.6, 0.8) and a normal
    // of (0, -1) the dot product is -0.8 and the result is (0.6, -0.8): sideways motion is kept,
    // upward motion turned round.
    const engine::Vector3 reflected = v - InNormal * (2 * engine::Vector3::Dot(v, InNormal));
    const engine::Vector3 target = c + reflected * kBounceReach;
    if (CrossBoard* board = puzzle.grid.get()) {
        const BlockPoint at = bubble->GetIsPoint();
        // The cell is cleared only if it holds this very bubble, so that another one standing
        // there is not removed.
        if (board->Get(at) == bubble) board->Destroy(at.x, at.y, false);
    }
    StopTweens(bubble);
    bubble->SetDepthOffset(kBounceDepth);
    bubble->ParentHasChanged();
    // The callback fires after this function has returned, so it holds a Ref by value and checks
    // that the view is still active before recycling it.
    const engine::Ref<BubbleWidget> keep = bubble;
    tween::Tweens::MoveLocal(bubble->transform(), {target.x, target.y, 0}, kBounceTime)
        .SetEase(tween::Ease::OutBack)
        .OnComplete([keep] { RecycleIfActive(keep.get()); });
}

}  // namespace quillon
