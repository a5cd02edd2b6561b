// The bubbles a match leaves without hold: sorted into falling groups, wings that fly to
// a free edge cell and collectables, then dropped once the pops have reported. Also the
// level-clear fall of every remaining bubble, the tracking of running falls (stopped and
// recycled by Init and the bonus skip) and the late floating check after a paper plane.
//
// A fall that reports after a new level has loaded credits nothing: its view only goes
// back to the pool. The late check switches the pump to its end step only when no shot
// has parked since the plane's turn; a later turn runs whole.
#include <algorithm>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BossAIPuzzleOps.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/Label.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr float kFirstDrop = 0.1f;     // start delay of the first falling bubble
constexpr float kDropSpace = 0.01f;    // between two falling bubbles
constexpr float kNoDropTime = 0.7f;    // when the formula gives none
constexpr float kDropJitter = 0.015f;
constexpr float kLabelSpread = 0.6f;   // world units either side of the bubble
constexpr float kLabelBound = 0.8f;    // of PixWideRatio
constexpr float kPlaneHold = 1.62f;    // the match step's extra wait after a plane hit
constexpr int32_t kWingSound = 684;

int32_t KindOf(const BubbleWidget* bubble) { return bubble->mBubbleInfo->t; }

int32_t DropSound(int32_t count) { return count > 11 ? 604 : count > 6 ? 603 : count > 0 ? 601 : 0; }

}  // namespace

void BubblePuzzle::GetUnlinkBubbles(DropList& unLinkBubble) {
    CrossBoard* board = grid.get();
    if (!board || board->GetRemainCount() <= 0) return;
    board->GetUnLinkBubble(unLinkBubble, mParkingState.mParkingPoint.y);
    for (int i = 0; i < unLinkBubble.Count(); ++i) {
        if (BubbleWidget* b = unLinkBubble[i].get()) b->mBubbleState = BubbleState::Drop;
    }
    const bool keepWait = unLinkBubble.Count() > 0 && mShooterState == ShooterState::Wait;
    mShooterState = keepWait ? ShooterState::Wait : ShooterState::None;
}

void BubblePuzzle::SetUnlinkBubbles() {
    CrossBoard* board = grid.get();
    if (!board) return;
    PooledList<engine::Ref<BubbleWidget>> found;
    GetUnlinkBubbles(*found);
    mComboScore.dropCount = found->Count();
    MatchPump::DropMap& drops = mMatchPump.mDropBubbles;
    // The pump's own flying and collectable lists, emptied: they keep their storage, so a
    // match that leaves a monster floating allocates nothing once warm.
    MatchPump::BubbleList& wings = mMatchPump.mWingBubbles;
    MatchPump::BubbleList& items = mMatchPump.mItemPlusBubbles;
    wings.clear();
    items.clear();
    TakeUnlinkBubbles(*found, drops, wings, items);
    mMatchPump.SetUnlinkBubbles(drops, wings, items);
}

void BubblePuzzle::TakeUnlinkBubbles(const DropList& found, MatchPump::DropMap& drops, MatchPump::BubbleList& wings,
                                     MatchPump::BubbleList& items) {
    CrossBoard* board = grid.get();
    if (!board) return;
    for (int i = 0; i < found.Count(); ++i) {
        BubbleWidget* bubble = found[i].get();
        if (!bubble) continue;
        const BlockPoint at = bubble->GetIsPoint();
        BubbleWidget* cover = board->GetCover(at);
        BubbleWidget* creator = board->GetCreator(at);
        const int32_t t = KindOf(bubble);
        MatchPump::DropGroup* group = nullptr;
        if (cover) {
            group = &mMatchPump.AddDropGroup(drops, bubble);
            group->bubbles.emplace_back(cover);
        } else if (t == BubbleType::Wing) {
            wings.emplace_back(bubble);
        } else if (CrossBoard::IsBossAIBubble(bubble->mBubbleInfo.get())) {
            // A dead monster's own death sequence takes its view away.
            if (!CrossBoard::BossAIBubble_IsDead(bubble)) wings.emplace_back(bubble);
        } else if (IsItemPlusBubble(t) || t == BubbleType::PaperPlane) {
            items.emplace_back(bubble);
        } else {
            group = &mMatchPump.AddDropGroup(drops, bubble);
        }
        if (creator) {
            // A creator on a bubble that does not fall falls on its own rather than
            // staying on screen with nothing under it.
            if (group) {
                group->bubbles.emplace_back(creator);
            } else {
                mMatchPump.AddDropGroup(drops, creator);
            }
        }
        board->Destroy(at.x, at.y, true);
        board->DestroyCover(at.x, at.y);
        board->DestroyCreator(at.x, at.y);
    }
}

void BubblePuzzle::Drop(MatchPump::DropMap& dropBubbles, MatchPump::BubbleList& wingBubbles,
                        MatchPump::BubbleList& itemPlusBubbles, std::function<void(float)> returnTime) {
    CrossBoard* board = grid.get();
    if (board && !wingBubbles.empty()) {
        PooledList<BlockPoint> points;
        board->GetEdgeBubblePointsInScreen(*points);
        AnimationWing(*points, wingBubbles, dropBubbles);
    }
    if (board && !itemPlusBubbles.empty()) {
        PooledList<BlockPoint> targets;
        if (CheckIfPaperPlaneNeeded(itemPlusBubbles)) GetPaperPlaneRemainPointsList(*targets, nullptr, false);
        bool hit = false;
        while (!itemPlusBubbles.empty()) {
            const engine::Ref<BubbleWidget> held = itemPlusBubbles.front();
            itemPlusBubbles.erase(itemPlusBubbles.begin());
            BubbleWidget* plane = held.get();
            if (!plane) continue;
            if (KindOf(plane) == BubbleType::PaperPlane && targets->Count() > 0) {
                const int index = engine::Random::Range(0, targets->Count());
                const BlockPoint cell = (*targets)[index];
                targets->RemoveAt(index);
                hit = true;
                if (BubbleWidget* target = board->Get(cell)) {
                    target->mHitBubble = plane;
                    target->mBubbleState = BubbleState::PaperPlaneMatch;
                    if (KindOf(target) == BubbleType::Normal && target->mBubbleInfo->c >= 10) {
                        StartPop("CoAnimationPaperPlane2Match", target,
                                 target->CoAnimationMatch(0, true, 0, CoAnimationMatch2CompleteFunc));
                    } else {
                        StartPop("CoAnimationPaperPlaneMatch", target,
                                 target->CoAnimationMatch(0, true, 0, CoAnimationMatchCompleteFunc));
                        board->Destroy(cell.x, cell.y, false);
                    }
                }
            }
            plane->mPopGeneration = mLevelGeneration;
            StartCoroutine(plane->CoAnimationOvergo(1, false, CoAnimationMatch3CompleteFunc));
        }
        if (hit) {
            mMatchPump.SetBlockerOver(false, kPlaneHold);
            // An earlier plane's check runs on without its handle: it still drops what
            // floats, and a shot parked since keeps it from the end step.
            mRotaryUnlinkTask = std::make_unique<Fenwold::Libs::Tasks::TaskCoroutine>(
                CoDropRotaryUnlinkBubbles(engine::Ref<BubblePuzzle>(this), mLevelGeneration, mParkTurn), 0.0f);
        }
    }
    if (!dropBubbles.empty()) {
        CoroutineToolX::X_StartBoostCoroutine(this, "CoDropBubble", CoDropBubble(dropBubbles, std::move(returnTime)));
    } else if (returnTime) {
        returnTime(0);
    }
}

void BubblePuzzle::AnimationWing(PointList& points, MatchPump::BubbleList& wingBubbles,
                                 MatchPump::DropMap& dropBubbles) {
    CrossBoard* board = grid.get();
    for (const engine::Ref<BubbleWidget>& entry : wingBubbles) {
        BubbleWidget* bubble = entry.get();
        if (!bubble) continue;
        if (points.Count() == 0) {
            // No free edge cell: it falls like any floating bubble.
            if (CrossBoard::IsBossAIBubble(bubble->mBubbleInfo.get())) board->RemoveBossAI(bubble);
            mMatchPump.AddDropGroup(dropBubbles, bubble);
            continue;
        }
        const int index = engine::Random::Range(0, points.Count());
        const BlockPoint cell = points[index];
        points.RemoveAt(index);
        const engine::Vector3 world = bubble->transform()->position();
        board->Set(cell, bubble);
        BossAIPuzzleOps::FlyToCell(*this, bubble, cell, world);
        if (points.Count() == 0) board->GetEdgeBubblePointsInScreen(points);
    }
    AudioSourceMgr::PlaySound(kWingSound, false, -1, -1, 0);
}

bool BubblePuzzle::CheckIfPaperPlaneNeeded(const MatchPump::BubbleList& paperPlaneList) {
    return std::any_of(paperPlaneList.begin(), paperPlaneList.end(), [](const engine::Ref<BubbleWidget>& b) {
        return b && KindOf(b.get()) == BubbleType::PaperPlane;
    });
}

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

engine::Routine BubblePuzzle::CoDropBubble(MatchPump::DropMap& dropBubbles, std::function<void(float)> returnTime) {
    if (dropBubbles.empty()) {
        if (returnTime) returnTime(0);
        co_return;
    }
    const uint32_t generation = mLevelGeneration;
    int32_t dropCount = static_cast<int32_t>(dropBubbles.size());
    const int32_t keys = dropCount;
    engine::Transform* parent = DropParent();
    const engine::Vector3 parentAt = parent ? parent->position() : engine::Vector3{};
    const float bound = kLabelBound * BubblesFooter::PixWideRatio;
    float s = kFirstDrop;
    float wait = 0;
    // The groups are taken in order and the dictionary emptied at the end: none is added
    // while this step runs.
    for (MatchPump::DropGroup& group : dropBubbles) {
        BubbleWidget* key = group.key.get();
        if (!key) continue;
        const DropStart start = PrepareDrop(key, parent);
        wait = start.time;
        const float x = engine::Random::Range(key->transform()->position().x - kLabelSpread,
                                              key->transform()->position().x + kLabelSpread);
        const float y = parentAt.y + engine::Random::Range(0.2f, 0.4f);
        mComboScore.dropComboPositions.push_back({std::clamp(x, -bound, bound), y, parentAt.z});
        mComboScore.dropScore += key->mDropScore;
        for (const engine::Ref<BubbleWidget>& with : group.bubbles) FallWith("CoDropCoroutine", with.get(), parent, start, s);
        FallWith("CoDropCoroutine2", key, nullptr, start, s);
        const int32_t t = KindOf(key);
        if (t != BubbleType::Normal && t != BubbleType::LargeBalloon) --dropCount;
        s += kDropSpace;
    }
    mMatchPump.RecycleDropGroups(dropBubbles);
    co_yield CoroutineTool::waitForEndOfFrame;
    // A level loaded meanwhile has a turn of its own.
    if (generation != mLevelGeneration) co_return;
    if (returnTime) returnTime(kFirstDrop + kDropSpace * static_cast<float>(keys));
    co_yield engine::WaitForSeconds(wait);
    if (generation != mLevelGeneration) co_return;
    if (const int32_t sound = DropSound(dropCount)) AudioSourceMgr::PlaySound(sound, false, -1, -1, 0);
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

engine::Routine BubblePuzzle::CoDropRotaryUnlinkBubbles(engine::Ref<BubblePuzzle> self, uint32_t generation,
                                                        uint32_t parkTurn) {
    co_yield CoroutineTool::waitForSeconds_2;
    BubblePuzzle* pc = self.get();
    if (!pc || pc->mLevelGeneration != generation) co_return;
    BossAIPuzzleOps::SetRotaryUnlinkBubbles(*pc);
    // A shot parked meanwhile runs its own turn; cutting it off would lose its drops.
    if (pc->mParkTurn != parkTurn) co_return;
    pc->mEndPump.ResetPump();
    pc->mCurrentPump = &pc->mEndPump;
}

}  // namespace quillon
