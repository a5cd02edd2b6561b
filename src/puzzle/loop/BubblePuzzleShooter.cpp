// The shooter queue: the loaded bubble at the muzzle and the next one beside it, their
// colours from the board's open edge (or the level's start colours), the advance after
// a shot, the recolouring of shooters whose colour left the board, the swap and the
// extra bubble after a continue. The third slot exists and stays empty.
#include <array>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/PooledList.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

using ColorList = SharedList<int32_t>;

// RememberColor is called with this less one, so the history holds two colours, which is the
// length GenerateShooter tests for when it looks for a repeat.
constexpr size_t kColorMemory = 3;
constexpr std::string_view kShooterName = "shooter";
constexpr std::string_view kNextShooterName = "nextShooter";
constexpr int32_t kCurveResolution = 10;

// A missing marker yields the origin, so callers need no test of their own.
engine::Vector3 WorldOf(const engine::GameObject* marker) {
    return marker ? marker->transform()->position() : engine::Vector3{};
}

// Depth is dropped: a bubble placed with this ends up at local z = 0 whatever the marker's z is.
engine::Vector3 LocalXY(const engine::GameObject* marker) {
    if (!marker) return {};
    const engine::Vector3 p = marker->transform()->localPosition();
    return {p.x, p.y, 0};
}

void SetShown(BubbleWidget* bubble, bool shown) {
    if (bubble) bubble->gameObject()->SetActive(shown);
}

bool Shown(const BubbleWidget* bubble) { return bubble && bubble->gameObject()->activeSelf(); }

// Takes the slot by reference and empties it even if the view is already gone, so no member is
// left pointing at a bubble the pool may hand out again.
void Recycle(engine::Ref<BubbleWidget>& bubble) {
    if (BubbleWidget* view = bubble.get()) PrefabPoolExtensions::GreenRecycle(view->gameObject());
    bubble = nullptr;
}

std::shared_ptr<BubbleData::Bubble> NewRecord(int32_t color) {
    auto record = std::make_shared<BubbleData::Bubble>();
    record->c = color;
    return record;
}

// A fresh record for a view from the pool: the record it still holds when nothing else
// does (the board and the level let go of it), else a new one, so a turn's next shooter
// costs no allocation once warm.
std::shared_ptr<BubbleData::Bubble> ReusedRecord(const BubbleWidget* view, int32_t color) {
    std::shared_ptr<BubbleData::Bubble> record = view->mBubbleInfo;
    // The two owners are the view and the local copy just taken. A third would be somebody else
    // still using the record, and overwriting it would change that bubble as well.
    if (!record || record.use_count() != 2) return NewRecord(color);
    *record = BubbleData::Bubble{};
    record->c = color;
    return record;
}

bool IsBooster(const BubbleWidget* bubble) {
    return bubble && bubble->mBubbleInfo && BubblePuzzle::IsItemBubble(bubble->mBubbleInfo->t);
}

bool IsPlain(const BubbleWidget* bubble) {
    return bubble && bubble->mBubbleInfo && bubble->mBubbleInfo->t == BubbleType::Normal;
}

}  // namespace

float BubblePuzzle::GetIsShootScale() const { return BubblesFooter::zoom * BubblesFooter::zoomTree; }
float BubblePuzzle::GetIsNextScale() const { return mNextScale * BubblesFooter::zoom * BubblesFooter::zoomTree; }
float BubblePuzzle::GetIsThirdScale() const { return mThirdScale * BubblesFooter::zoom * BubblesFooter::zoomTree; }

// Empties the queue into the pool and turns the turret back to its neutral rotation. The records
// kept beside the slots are dropped along with their views.
void BubblePuzzle::InitShooter() {
    if (mShooter) {
        Recycle(mShooter);
        mShooterBubble.reset();
        if (engine::GameObject* carrier = kShooterUpDown.get()) {
            engine::Transform* t = carrier->transform();
            for (int i = t->childCount() - 1; i >= 0; --i) {
                // Recycling a child may take it off the carrier and shrink the child count, so the
                // index is tested again before it is used.
                if (i >= t->childCount()) continue;
                if (engine::Transform* child = t->GetChild(i)) PrefabPoolExtensions::GreenRecycle(child->gameObject());
            }
        }
    }
    if (engine::GameObject* core = mTurretCore.get()) core->transform()->set_localRotation(engine::Quaternion::identity());
    Recycle(mNextShooter);
    Recycle(mThirdShooter);
    mNextShooterBubble.reset();
    mThirdShooterBubble.reset();
    Recycle(mItemShooter);
}

// Appends the colour and drops the oldest once there are more than keep. With keep = 2, a history
// of 1, 3 followed by another 3 becomes 3, 3.
void BubblePuzzle::RememberColor(int32_t color, size_t keep) {
    mColorList.push_back(color);
    if (mColorList.size() > keep) mColorList.erase(mColorList.begin());
}

// Hands out the level's scripted colours one at a time, or -1 when there are none left. Loaded and
// waiting bubbles share the counter: for start colours 2, 0 a fresh level loads 2, queues 0, and
// the next call returns -1, which sends the caller to a random draw. The counter moves only when a
// colour is given out.
int32_t BubblePuzzle::NextStartColor() {
    const BubbleData::LEVEL* level = mCurrentLevel.get();
    if (!level) return -1;
    const std::vector<int32_t>& start = level->boardCondition.startColor;
    if (mShooterBubbleCreateCount < 0 || static_cast<size_t>(mShooterBubbleCreateCount) >= start.size()) return -1;
    return start[static_cast<size_t>(mShooterBubbleCreateCount++)];
}

int32_t BubblePuzzle::DrawShooterColor(const ColorList& colors) {
    if (colors.Count() == 0) {
        // Nothing to draw from (no board, no level colours): the first colour, not a
        // read past an empty list.
        FWDebugUtil::LogWarning("[BubblePuzzle] no colours for the shooter; it takes colour 0");
        return 0;
    }
    return colors[engine::Random::Range(0, colors.Count())];
}

// Advances the queue by one. Colours come from the first source that has any: the open edge, then
// what remains on the board, then the level's own list. While an item sits in the shooter, the
// call cancels the item and leaves the queue as it is.
void BubblePuzzle::GenerateShooter(bool startGame, bool isChangeBallState) {
    if (mItemShooter) {
        ItemCancel();
        return;
    }
    PooledList<int32_t> colors;
    bool bEdge = true;
    if (const CrossBoard* board = grid.get()) board->GetEdgeColors(*colors, mCalculateColorLineCount, true);
    if (colors->Count() == 0) {
        // Tells CreateNextShooter that the colours are not from the edge, which turns off its
        // redraw against the loaded bubble.
        bEdge = false;
        if (const CrossBoard* board = grid.get()) board->GetRemainColor(*colors, mCalculateColorLineCount);
        if (colors->Count() == 0 && mCurrentLevel) {
            for (int32_t c : mCurrentLevel->boardCondition.color) colors->Add(c);
        }
    }
    // After two equal draws in a row that colour is taken out, entry by entry, but the list is
    // never emptied. With a history of 1, 1 the list 1, 1, 3 shrinks to 3, while 1, 1 stops at a
    // single 1.
    if (!startGame && mColorList.size() == 2 && mColorList[0] == mColorList[1] && colors->Count() > 1) {
        const int32_t repeated = mColorList[0];
        while (colors->Count() >= 2 && colors->Contains(repeated)) colors->Remove(repeated);
    }
    // The order matters: CreateShooter moves the waiting bubble into the loaded slot and leaves
    // its own slot empty. Run the other way round, CreateNextShooter would recycle that bubble
    // first. Colours are checked once both slots are filled, names and visibility last.
    CreateShooter(startGame, *colors, isChangeBallState);
    CreateNextShooter(startGame, *colors, bEdge);
    CheckRemainColorShooter();
    CheckActiveShooter();
}

// After a shot no bubble is made: the waiting one is promoted and glides to the muzzle. At a level
// start one is created, but only if the slot is empty.
void BubblePuzzle::CreateShooter(bool startGame, ColorList& colors, bool isChangeBallState) {
    if (!startGame) {
        if (BubbleWidget* next = mNextShooter.get()) {
            mShooter = next;
            mNextShooter = nullptr;
            next->DoDataExchange();
            // BallChange refuses to swap while this state is set, so the two moves cannot fight
            // over the same bubbles.
            mBallChangeState = BallChangeState::Change;
            tween::Tweens::Complete(next->GameObjectUniqueIDStr);
            const engine::Vector3 from = WorldOf(kNextPosition.get());
            const engine::Vector3 to = WorldOf(kCurrentPosition.get());
            const float z = next->transform()->position().z;
            // The middle point is nudged up and to the left to bend the path: from (0, 0) to (2,
            // 0) it passes (0.95, 0.05). The bubble's own z then replaces that of all three
            // points, so the markers do not alter its depth.
            std::array<engine::Vector3, 3> path{from, (from + to) * 0.5f + engine::Vector3{-0.05f, 0.05f, 0}, to};
            for (engine::Vector3& p : path) p.z = z;
            tween::Tweens::NewSequence()
                .Insert(0, tween::Tweens::Path(next->transform(), path, kQueueMoveTime, tween::PathType::CatmullRom,
                                               kCurveResolution))
                .Insert(0, tween::Tweens::ScaleLocal(next->transform(), GetIsShootScale(), kQueueMoveTime))
                .SetId(next->GameObjectUniqueIDStr)
                .OnComplete([this, isChangeBallState] {
                    // The slot is read when the move ends and not captured at its start, so what
                    // gets seated is the bubble loaded by then.
                    BubbleWidget* shooter = mShooter.get();
                    engine::GameObject* carrier = kShooterUpDown.get();
                    if (!shooter || !carrier) return;
                    // The carrier goes back to zero before the bubble is attached. Attaching keeps
                    // the world position, and the lines after it pin place and scale exactly.
                    carrier->transform()->set_localPosition({});
                    shooter->transform()->SetParent(carrier->transform(), true);
                    shooter->transform()->set_position(WorldOf(kCurrentPosition.get()));
                    shooter->transform()->set_localScale(engine::Vector3::one() * GetIsShootScale());
                    shooter->ParentHasChanged();
                    // Without isChangeBallState the state stays at Change after the move, and
                    // swaps stay blocked until other code clears it.
                    if (isChangeBallState) mBallChangeState = BallChangeState::None;
                });
        }
    } else if (!mShooter) {
        int32_t color = NextStartColor();
        if (color < 0) {
            color = DrawShooterColor(colors);
            // Only drawn colours enter the history; scripted start colours do not count towards a
            // repeat.
            RememberColor(color, kColorMemory - 1);
        }
        if (BubbleWidget* shooter = BubbleWidget::Create(kShooterBoard.get())) {
            shooter->gameObject()->set_name(kShooterName);
            if (engine::GameObject* carrier = kShooterUpDown.get()) {
                carrier->transform()->set_localPosition({});
                shooter->transform()->SetParent(carrier->transform(), true);
            }
            shooter->transform()->set_position(WorldOf(kCurrentPosition.get()));
            shooter->transform()->set_localScale(engine::Vector3::one() * GetIsShootScale());
            shooter->SetData(NewRecord(color), 0, 2);
            mShooter = shooter;
        }
    }
    // With no shots left the loaded bubble stays in its slot but is hidden.
    SetShown(mShooter.get(), remainCount >= 1);
    if (BubbleWidget* shooter = mShooter.get()) SetReadyEffect(shooter, true);
}

void BubblePuzzle::CreateNextShooter(bool startGame, ColorList& colors, bool bEdge) {
    // A waiting bubble already on show at a level start is kept, and no start colour is used up
    // for it.
    if (startGame && Shown(mNextShooter.get())) return;
    // A next shooter left hidden at a level start is replaced, not lost to the pool.
    Recycle(mNextShooter);
    int32_t color = NextStartColor();
    if (color < 0) {
        color = DrawShooterColor(colors);
        const BubbleWidget* loaded = mShooter.get();
        // For edge colours the draw is repeated until it differs from the loaded bubble, so the
        // player holds two different colours. The count is tested because with a single colour a
        // new draw could never differ.
        if (bEdge && colors.Count() >= 2 && loaded && loaded->mBubbleInfo) {
            while (color == loaded->mBubbleInfo->c) color = DrawShooterColor(colors);
        }
        RememberColor(color, kColorMemory - 1);
    }
    BubbleWidget* next = BubbleWidget::Create(kShooterBoard.get());
    if (!next) return;
    // A provisional name: CheckActiveShooter, which GenerateShooter runs afterwards, gives the
    // waiting bubble its own.
    next->gameObject()->set_name(kShooterName);
    next->SetData(ReusedRecord(next, color), 0, 2);
    engine::Transform* t = next->transform();
    t->set_localScale(engine::Vector3::zero());
    t->set_localPosition(LocalXY(kNextPosition.get()));
    tween::Tweens::Complete(next->GameObjectUniqueIDStr);
    const float target = GetIsNextScale();
    // After a shot the new bubble grows from nothing. At a level start it stands at full size at
    // once.
    if (!startGame) {
        tween::Tweens::Complete(t);
        t->set_localScale(engine::Vector3::zero());
        tween::Tweens::ScaleLocal(t, target, kNextGrowTime).SetTarget(t);
    } else {
        t->set_localScale(engine::Vector3::one() * target);
    }
    mNextShooter = next;
    // The count includes the loaded bubble, so a second one is shown only from two shots up.
    SetShown(next, remainCount >= 2);
    SetReadyEffect(next, false);
}

// Brings names, item panels and visibility in line with what the slots now hold. A loaded booster
// hides both item panels; any other bubble shows the form and leaves the cancel panel as it is.
void BubblePuzzle::CheckActiveShooter() {
    BubbleWidget* shooter = mShooter.get();
    if (shooter) {
        shooter->gameObject()->set_name(kShooterName);
        if (IsBooster(shooter)) {
            if (itemForm) itemForm->SetActive(false);
            if (itemCancel) itemCancel->SetActive(false);
        } else if (itemForm) {
            itemForm->SetActive(true);
        }
    }
    if (BubbleWidget* next = mNextShooter.get()) {
        next->gameObject()->set_name(kNextShooterName);
        // Both bubbles must be boosters or neither. With a booster loaded, an ordinary bubble
        // behind it is hidden, and BallChange, which needs a visible partner, then has nothing to
        // swap with.
        SetShown(next, IsBooster(next) == IsBooster(shooter));
        if (remainCount <= 1) SetShown(next, false);
    }
}

// Recolours ordinary shooters whose colour is no longer on the board. The test uses the remaining
// colours, the new draw prefers the edge: with 1 and 2 remaining and only 2 on the edge, a loaded
// 3 turns into 2, while a loaded 1 is kept. A cleared board changes nothing.
void BubblePuzzle::CheckRemainColorShooter() {
    const CrossBoard* board = grid.get();
    if (!board || board->GetRemainCount() <= 0) return;
    PooledList<int32_t> remain;
    board->GetRemainColor(*remain, mCalculateColorLineCount);
    if (remain->Count() == 0 && mCurrentLevel) {
        for (int32_t c : mCurrentLevel->boardCondition.color) remain->Add(c);
    }
    PooledList<int32_t> edge;
    board->GetEdgeColors(*edge, mCalculateColorLineCount, false);
    const ColorList& from = edge->Count() > 0 ? *edge : *remain;
    for (BubbleWidget* bubble : {mShooter.get(), mNextShooter.get()}) {
        if (!IsPlain(bubble) || remain->Contains(bubble->mBubbleInfo->c)) continue;
        const int32_t color = DrawShooterColor(from);
        RememberColor(color, kColorMemory - 1);
        // The bubble gets a new record and the old one is not edited, so anyone else holding the
        // old one sees no change.
        bubble->SetData(NewRecord(color), 0, 0);
    }
}

// Puts an extra bubble in front of the queue. The loaded one steps back into the waiting slot, and
// whatever waited there is recycled. Without an item the new bubble takes colour 0.
void BubblePuzzle::PushShooter(const std::shared_ptr<BubbleData::Bubble>& item) {
    Recycle(mNextShooter);
    Recycle(mThirdShooter);
    mNextShooterBubble.reset();
    mThirdShooterBubble.reset();
    if (BubbleWidget* loaded = mShooter.get()) {
        mNextShooter = loaded;
        mBallChangeState = BallChangeState::Change;
        tween::Tweens::Complete(loaded->GameObjectUniqueIDStr);
        const engine::Vector3 from = WorldOf(kCurrentPosition.get());
        const engine::Vector3 to = WorldOf(kNextPosition.get());
        const float z = loaded->transform()->position().z;
        std::array<engine::Vector3, 3> path{from, (from + to) * 0.5f + engine::Vector3{-0.02f, 0, 0}, to};
        for (engine::Vector3& p : path) p.z = z;
        tween::Tweens::NewSequence()
            .Insert(0, tween::Tweens::Path(loaded->transform(), path, kQueueMoveTime, tween::PathType::Linear))
            .Insert(0, tween::Tweens::ScaleLocal(loaded->transform(), GetIsShootScale(), kQueueMoveTime))
            .SetId(loaded->GameObjectUniqueIDStr)
            .OnComplete([this] { CoPushShooterCompleteCallback(); });
        SetReadyEffect(loaded, true);
    }
    // Emptied before the new bubble is created; if none comes, the old one is not left in both
    // slots at once.
    mShooter = nullptr;
    if (BubbleWidget* shooter = BubbleWidget::Create(kShooterBoard.get())) {
        shooter->gameObject()->set_name(kShooterName);
        shooter->transform()->set_localPosition(LocalXY(kCurrentPosition.get()));
        shooter->transform()->set_localScale(engine::Vector3::one() * GetIsShootScale());
        shooter->SetData(item ? item : NewRecord(0), 0, 2);
        mShooter = shooter;
    }
    // Raised before CheckActiveShooter, which hides the waiting bubble at a count of one or less:
    // going from 1 to 2 lets the bubble that stepped back stay visible if it is of the same kind.
    ++remainCount;
    if (OnRemainCount) OnRemainCount(remainCount);
    if (mShooter) CheckActiveShooter();
}

// Sets the bubble exactly on its marker once the glide is over and allows swaps again.
void BubblePuzzle::CoPushShooterCompleteCallback() {
    if (BubbleWidget* next = mNextShooter.get()) next->transform()->set_localPosition(LocalXY(kNextPosition.get()));
    mBallChangeState = BallChangeState::None;
}

// Swaps the loaded and the waiting bubble. isForce lifts only the demand for the PLAY state; an
// item in the shooter, a loaded booster or a hidden partner still prevents the swap.
void BubblePuzzle::BallChange(bool isForce) {
    BubbleWidget* loaded = mShooter.get();
    if (mItemShooter || !loaded || IsBooster(loaded)) return;
    if (mIsGameState != GAME_STATE::PLAY && !isForce) return;
    AudioSourceMgr::PlaySound(kBallChangeSound, false, 0, 0, 0);
    // The id belongs to the puzzle and not to either bubble, because one sequence moves both of
    // them.
    const std::string id = GCOptimize::X_IntToString(GetInstanceID()) + "Change";
    // A swap still running is finished before the state is tested below, as its callback is what
    // sets the state back to None. Promotions and pushes run under a bubble's id and are not
    // touched, so they go on blocking the swap.
    tween::Tweens::Complete(id);
    BubbleWidget* next = mNextShooter.get();
    if (mShooterState != ShooterState::Stay || mBallChangeState == BallChangeState::Change || !Shown(next)) return;
    mBallChangeState = BallChangeState::Change;
    const engine::Vector3 current = WorldOf(kCurrentPosition.get());
    const engine::Vector3 slot = WorldOf(kNextPosition.get());
    const engine::Vector3 mid = (current + slot) * 0.5f;
    // The middles are offset to opposite sides, one up and left, the other down and right, so that
    // the bubbles pass around each other instead of through one another.
    std::array<engine::Vector3, 3> in{slot, mid + engine::Vector3{-0.02f, 0.05f, 0}, current};
    std::array<engine::Vector3, 3> out{current, mid + engine::Vector3{0.02f, -0.012f, 0}, slot};
    for (engine::Vector3& p : in) p.z = next->transform()->position().z;
    for (engine::Vector3& p : out) p.z = loaded->transform()->position().z;
    // The slots change hands at once and the tween only catches up. Code that reads mShooter
    // during the move already gets the new bubble, and the completion callback relies on that.
    mShooter = next;
    mNextShooter = loaded;
    tween::Tweens::NewSequence()
        .Insert(0, tween::Tweens::Path(next->transform(), in, kQueueMoveTime, tween::PathType::Linear))
        .Insert(0, tween::Tweens::ScaleLocal(next->transform(), GetIsShootScale(), kQueueMoveTime))
        .Insert(0, tween::Tweens::Path(loaded->transform(), out, kQueueMoveTime, tween::PathType::Linear))
        .Insert(0, tween::Tweens::ScaleLocal(loaded->transform(), GetIsNextScale(), kQueueMoveTime))
        .SetId(id)
        .OnComplete([this] { CoBallChangeCompleteCallback(); });
    SetReadyEffect(next, true);
    SetReadyEffect(loaded, false);
    if (OnItemReset) OnItemReset();
}

// Settles both bubbles under their proper parents: the loaded one on the carrier, the waiting one
// on the shooter board. Each is pinned to its marker after the change of parent, which removes any
// remainder of the glide. An empty slot is skipped.
void BubblePuzzle::CoBallChangeCompleteCallback() {
    BubbleWidget* shooter = mShooter.get();
    BubbleWidget* next = mNextShooter.get();
    if (engine::GameObject* carrier = kShooterUpDown.get()) {
        carrier->transform()->set_localPosition({});
        if (shooter) shooter->transform()->SetParent(carrier->transform(), true);
    }
    if (shooter) {
        shooter->transform()->set_position(WorldOf(kCurrentPosition.get()));
        shooter->ParentHasChanged();
    }
    if (next) {
        if (kShooterBoard) next->transform()->SetParent(kShooterBoard->transform(), true);
        next->transform()->set_position(WorldOf(kNextPosition.get()));
        next->ParentHasChanged();
    }
    mBallChangeState = BallChangeState::None;
}

// The same settling for the loaded bubble alone. The swap lock is released even if the slot is
// empty.
void BubblePuzzle::CoAppearShooterCompleteCallback() {
    BubbleWidget* shooter = mShooter.get();
    engine::GameObject* carrier = kShooterUpDown.get();
    if (carrier) carrier->transform()->set_localPosition({});
    if (shooter) {
        if (carrier) shooter->transform()->SetParent(carrier->transform(), true);
        shooter->transform()->set_position(WorldOf(kCurrentPosition.get()));
        shooter->ParentHasChanged();
    }
    mBallChangeState = BallChangeState::None;
}

// Moves only the view of the loaded bubble to the waiting place; mShooter keeps it and the lock is
// left as it is.
void BubblePuzzle::CoAnimationBackCompleteCallback() {
    BubbleWidget* shooter = mShooter.get();
    if (!shooter) return;
    if (kShooterBoard) shooter->transform()->SetParent(kShooterBoard->transform(), true);
    shooter->transform()->set_position(WorldOf(kNextPosition.get()));
    shooter->ParentHasChanged();
}

// Reads the slot as the callback fires, so a bubble replaced in the meantime is not moved.
void BubblePuzzle::CoChangeNextCompleteCallback() {
    if (BubbleWidget* next = mNextShooter.get()) next->transform()->set_localPosition(LocalXY(kNextPosition.get()));
}

engine::Routine BubblePuzzle::CoWobrinCharAnimation() { co_yield CoroutineTool::waitForEndOfFrame; }

}  // namespace quillon
