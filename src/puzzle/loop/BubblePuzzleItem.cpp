// Boosters: the bomb, rainbow and rocket the player arms from the booster buttons. Arming
// puts a booster bubble into the muzzle and moves the loaded shooter to the waiting slot;
// firing reports the use to the scripts, which keep the stock; cancelling, or the refill
// after a booster shot, brings the saved shooters back.
#include <array>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineToolX.h"
#include "app/FWArg.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/ItemStateHandler.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

constexpr std::string_view kUseItemEvent = "ZANTIVO_USEITEM";
constexpr std::string_view kShooterName = "shooter";
constexpr int32_t kCurveResolution = 10;
constexpr std::string_view kCoAppearBubble = "CoAppearBubble";
constexpr std::string_view kCoDisappearBubble = "CoDisappearBubble";

// The booster table: available on levels above `unlockAfter`, free on `freeLevel`.
struct Booster {
    // Lookup key for a row. CurrentItemType returns 0 when nothing is armed, so no row may use
    // kind 0.
    int32_t kind;
    // One less than the unlock level, because CheckUnlockItem compares with a strict greater-than.
    // With an unlock level of 12 this is 11: level 11 stays locked, and level 12 is both the first
    // level with the booster and the free one.
    int32_t unlockAfter;
    int32_t freeLevel;
    std::string_view name;
    // Points at the live counter in BubbleGlobal, so each read sees the current stock. The code
    // here reads the count and does not lower it.
    int32_t* stock;
    // Member pointer to the controller's flag, which CheckUnlockItem fills; read it through an
    // instance, as in this->*(b->unlocked).
    bool BubblePuzzle::*unlocked;
    void (BubblePuzzle::*arm)(bool);
};

// Adding a booster takes a row here and a button entry in SetItemActiveCallback. Lightning has no
// row, so although BallLightning can arm it, UseBooster refuses it and UseItem does not report it.
const std::array<Booster, 3> kBoosters{{
    {BubbleType::Bomb, BubbleGlobal::unlockBombItem - 1, BubbleGlobal::unlockBombItem, "BOMB",
     &BubbleGlobal::BombItemCount, &BubblePuzzle::mIsUnlockBomb, &BubblePuzzle::BallBomb},
    {BubbleType::Rainbow, BubbleGlobal::unlockRainbowItem - 1, BubbleGlobal::unlockRainbowItem, "RAINBOW",
     &BubbleGlobal::RainbowItemCount, &BubblePuzzle::mIsUnlockRainbow, &BubblePuzzle::BallRainbow},
    {BubbleType::Rocket, BubbleGlobal::unlockRocketItem - 1, BubbleGlobal::unlockRocketItem, "ROCKET",
     &BubbleGlobal::RocketItemCount, &BubblePuzzle::mIsUnlockRocket, &BubblePuzzle::BallRocket},
}};

// Returns a pointer into the constant table, so the caller neither owns nor frees it. A kind
// without a row gives nullptr, which callers use as the test for "not a booster".
const Booster* FindBooster(int32_t kind) {
    for (const Booster& b : kBoosters) {
        if (b.kind == kind) return &b;
    }
    return nullptr;
}

// A marker that is not set yields the origin, so animations built from it still get a valid point.
engine::Vector3 WorldOf(const engine::GameObject* marker) {
    return marker ? marker->transform()->position() : engine::Vector3{};
}

// Tests the object's own active flag, not that of its parents; a missing view counts as hidden.
bool Shown(const BubbleWidget* bubble) { return bubble && bubble->gameObject()->activeSelf(); }

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.get()) go->SetActive(shown);
}

}  // namespace

// Returns 0 once the arming call has been made, -1 when the booster cannot be armed now, and -2
// when just the stock is lacking. The stock test comes last, so -2 means that the other conditions
// were met.
int32_t BubblePuzzle::UseBooster(int32_t kind) {
    const Booster* b = FindBooster(kind);
    // Asking for the kind already in the muzzle is refused, but asking for a different one passes
    // and becomes a switch.
    if (!b || remainCount < 1 || !(this->*(b->unlocked)) || mShooterState != ShooterState::Stay ||
        CurrentItemType() == kind) {
        return -1;
    }
    // Arming does nothing while a queue animation runs: no "armed" for a booster that is not.
    if (mBallChangeState == BallChangeState::Change) return -1;
    // The free level ignores the stock: with a count of 0 the call goes on to arm there, while on
    // another level it ends with -2.
    if (*b->stock <= 0 && BubbleGlobal::LevelIndex != b->freeLevel) return -2;
    (this->*(b->arm))(true);
    return 0;
}

void BubblePuzzle::BallBomb(bool isActiveCancel) { ArmItem(BubbleType::Bomb, isActiveCancel); }
void BubblePuzzle::BallRocket(bool isActiveCancel) { ArmItem(BubbleType::Rocket, isActiveCancel); }
void BubblePuzzle::BallRainbow(bool isActiveCancel) { ArmItem(BubbleType::Rainbow, isActiveCancel); }
void BubblePuzzle::BallLightning(bool isActiveCancel) { ArmItem(BubbleType::Lightning, isActiveCancel); }

// The state is None just while CreateItemShooter runs and is Stay again before the appear
// animation has ended. During that animation it is mBallChangeState that keeps a second arming
// out.
void BubblePuzzle::ArmItem(int32_t kind, bool isActiveCancel) {
    if (mShooterState != ShooterState::Stay) return;
    mShooterState = ShooterState::None;
    // A fresh record for each arming keeps the booster's data apart from the saved records of the
    // queue.
    auto record = std::make_shared<BubbleData::Bubble>();
    record->t = kind;
    CreateItemShooter(record, isActiveCancel);
    mShooterState = ShooterState::Stay;
}

// Puts the booster view in the muzzle, saves the records of both queue views for ItemCancel, and
// moves or hides those views. mBallChangeState stays at Change until
// CoAppearItemShooterCompleteCallback, so neither another arming nor a cancel can cut in.
void BubblePuzzle::CreateItemShooter(const std::shared_ptr<BubbleData::Bubble>& initShooter, bool isActiveCancel) {
    if (mBallChangeState == BallChangeState::Change) return;
    mBallChangeState = BallChangeState::Change;
    // A view is created just for the first booster. On a switch the existing one is kept and
    // SetData below gives it the new kind.
    if (!mItemShooter) {
        if (BubbleWidget* item = BubbleWidget::Create(kShooterBoard.get())) {
            item->transform()->set_localScale(engine::Vector3::one() * GetIsShootScale());
            item->gameObject()->set_name(kShooterName);
            mItemShooter = item;
        }
    }
    if (BubbleWidget* item = mItemShooter.get()) {
        item->SetData(initShooter, 0, 2);
        item->transform()->set_position(WorldOf(kCurrentPosition.get()));
        AppearShooter(item, GetIsShootScale(), [this] { CoAppearItemShooterCompleteCallback(); });
    } else {
        // With no view there is no appear animation to end, so the lock has to be released here or
        // later armings and cancels would be refused.
        mBallChangeState = BallChangeState::None;
    }

    if (BubbleWidget* loaded = mShooter.get()) {
        if (!Shown(loaded)) {
            // A hidden shooter has nothing to animate, but its record is still saved so that
            // ItemCancel can restore it.
            mShooterBubble = loaded->mBubbleInfo;
        } else if (!BubbleGlobal::IsSameBubble(mShooterBubble.get(), loaded->mBubbleInfo.get())) {
            // A switch from one booster to another leaves the loaded shooter where it is.
            mShooterBubble = loaded->mBubbleInfo;
            // Finishes a tween still running under this id first, so that two sequences do not
            // drive the same transform.
            tween::Tweens::Complete(loaded->GameObjectUniqueIDStr);
            const engine::Vector3 from = WorldOf(kCurrentPosition.get());
            const engine::Vector3 to = WorldOf(kNextPosition.get());
            // The middle point is the plain average: from (0, 0) to (2, -1) it is (1, -0.5). Its z
            // is then replaced by the view's current depth.
            std::array<engine::Vector3, 3> path{from, (from + to) * 0.5f, to};
            path[1].z = loaded->transform()->position().z;
            // Both tweens are inserted at time 0 with the same duration, so the bubble reaches the
            // waiting slot and its smaller queue scale together.
            tween::Tweens::NewSequence()
                .Insert(0, tween::Tweens::Path(loaded->transform(), path, kQueueMoveTime, tween::PathType::Linear))
                .Insert(0, tween::Tweens::ScaleLocal(loaded->transform(), GetIsNextScale(), kQueueMoveTime))
                .SetId(loaded->GameObjectUniqueIDStr)
                .OnComplete([this] { CoAnimationBackCompleteCallback(); });
        }
    }
    if (BubbleWidget* next = mNextShooter.get()) {
        mNextShooterBubble = next->mBubbleInfo;
        if (Shown(next)) {
            // The callback holds a Ref and not the raw pointer, because the view may be gone by
            // the time the animation ends.
            const engine::Ref<BubbleWidget> hidden = next;
            // Scale 0 selects the disappear routine in AppearShooter; the object is switched off
            // only after that has played.
            AppearShooter(next, 0, [hidden] {
                if (BubbleWidget* view = hidden.get()) view->gameObject()->SetActive(false);
            });
        }
    }
    AudioSourceMgr::PlaySound(kItemArmSound, false, 0, 0, 0);
    Show(itemCancel, isActiveCancel);
    Show(itemForm, false);
    Show(itemChange, false);
}

// Hands the finished booster from the shooter board to the moving carrier. The carrier returns to
// its local origin before it takes the child, and the position is set again after the parent
// change so that the booster sits on the muzzle marker.
void BubblePuzzle::CoAppearItemShooterCompleteCallback() {
    BubbleWidget* item = mItemShooter.get();
    engine::GameObject* carrier = kShooterUpDown.get();
    if (carrier) carrier->transform()->set_localPosition({});
    if (item) {
        if (carrier) item->transform()->SetParent(carrier->transform(), true);
        item->transform()->set_position(WorldOf(kCurrentPosition.get()));
        item->ParentHasChanged();
    }
    // Released even if the booster or the carrier is gone; otherwise the guards in
    // CreateItemShooter and ItemCancel would keep returning early.
    mBallChangeState = BallChangeState::None;
}

// The scale doubles as the selector: above 0 the bubble appears at that size, otherwise it
// disappears. Only one branch runs, so moving the callback in both is sound. ItemCancel passes no
// callback.
void BubblePuzzle::AppearShooter(BubbleWidget* bubble, float scale, std::function<void()> done) {
    if (scale > 0) {
        CoroutineToolX::X_StartBoostCoroutine(bubble, kCoAppearBubble, bubble->CoAppearBubble(std::move(done), scale));
    } else {
        CoroutineToolX::X_StartBoostCoroutine(bubble, kCoDisappearBubble, bubble->CoDisappearBubble(std::move(done)));
    }
}

// Undoes CreateItemShooter: the booster view goes first, then the loaded shooter returns to the
// muzzle, then the waiting one reappears, and last the buttons switch back. It does nothing while
// a queue animation holds the lock.
void BubblePuzzle::ItemCancel() {
    if (mBallChangeState == BallChangeState::Change) return;
    mBallChangeState = BallChangeState::Change;
    if (BubbleWidget* item = mItemShooter.get()) {
        // A fired booster that the board has taken and popped is the pool's already; only
        // a booster still in the shooter area goes back from here.
        const engine::Transform* parent = item->transform()->parent();
        // Either parent counts, since the booster starts under kShooterBoard and moves to
        // kShooterUpDown when its appear animation completes.
        const bool inShooterArea = item->gameObject()->activeSelf() && parent &&
                                   ((kShooterUpDown && parent == kShooterUpDown->transform()) ||
                                    (kShooterBoard && parent == kShooterBoard->transform()));
        if (inShooterArea) PrefabPoolExtensions::GreenRecycle(item->gameObject());
    }
    // From here CurrentItemType gives 0, and the next arming creates a new view instead of reusing
    // one that may be in the pool.
    mItemShooter = nullptr;

    BubbleWidget* loaded = mShooter.get();
    // The loaded shooter needs one shot left and the waiting one needs two. With remainCount 1
    // only the loaded one comes back; with 0 it is hidden.
    if (loaded && remainCount >= 1) {
        loaded->gameObject()->SetActive(true);
        if (mShooterBubble) loaded->SetData(mShooterBubble, 0, 0);
        // Cleared once the view has its record back, so the next arming does not compare against
        // an old one.
        mShooterBubble.reset();
        tween::Tweens::Complete(loaded->GameObjectUniqueIDStr);
        const engine::Vector3 from = WorldOf(kNextPosition.get());
        const engine::Vector3 to = WorldOf(kCurrentPosition.get());
        // The middle point is raised by 0.025 to bend the path: from (2, -1) to (0, 0) it is (1,
        // -0.475). The curve type rounds it off.
        std::array<engine::Vector3, 3> path{from, (from + to) * 0.5f + engine::Vector3{0, 0.025f, 0}, to};
        path[1].z = loaded->transform()->position().z;
        tween::Tweens::NewSequence()
            .Insert(0, tween::Tweens::Path(loaded->transform(), path, kQueueMoveTime, tween::PathType::CatmullRom,
                                           kCurveResolution))
            .Insert(0, tween::Tweens::ScaleLocal(loaded->transform(), GetIsShootScale(), kQueueMoveTime))
            .SetId(loaded->GameObjectUniqueIDStr)
            .OnComplete([this] { CoAppearShooterCompleteCallback(); });
    } else {
        // Without shots the view is hidden but still gets its own record back, and the lock is
        // released at once as no animation will run.
        if (loaded) {
            loaded->gameObject()->SetActive(false);
            if (mShooterBubble) loaded->SetData(mShooterBubble, 0, 0);
            mShooterBubble.reset();
        }
        mBallChangeState = BallChangeState::None;
    }
    if (BubbleWidget* next = mNextShooter.get(); next && remainCount >= 2) {
        next->gameObject()->SetActive(true);
        if (mNextShooterBubble) next->SetData(mNextShooterBubble, 0, 0);
        mNextShooterBubble.reset();
        AppearShooter(next, GetIsNextScale(), nullptr);
    }
    Show(itemCancel, false);
    Show(itemForm, true);
    Show(itemChange, true);
    // Comes after both saved records are back in their views, so the colour check meets the real
    // queue and not the booster.
    CheckRemainColorShooter();
    if (BubbleWidget* shooter = mShooter.get()) SetReadyEffect(shooter, true);
    if (BubbleWidget* next = mNextShooter.get(); Shown(next)) SetReadyEffect(next, false);
}

// Reports the shot for the armed booster and returns whether there was one. On the free level no
// event is sent; the common shot count is set to 0 instead.
bool BubblePuzzle::UseItem() {
    const Booster* b = FindBooster(CurrentItemType());
    if (!b) return false;
    if (BubbleGlobal::LevelIndex == b->freeLevel) {
        commonShootCount = 0;
    } else {
        const FWArg args[] = {b->name};
        OrlUI2DParent::CallOnEvent(kUseItemEvent, args);
    }
    return true;
}

// 0 stands for "nothing armed" and also covers a view that has no record yet.
int32_t BubblePuzzle::CurrentItemType() const {
    const BubbleWidget* item = mItemShooter.get();
    return item && item->mBubbleInfo ? item->mBubbleInfo->t : 0;
}

// The table test comes first because type 0 would otherwise match the 0 that stands for an empty
// muzzle.
bool BubblePuzzle::IsItemActive(int32_t type) const { return FindBooster(type) && CurrentItemType() == type; }

// Must run after LevelIndex changes and before SetItemActiveCallback, which reads these flags;
// Init keeps that order.
void BubblePuzzle::CheckUnlockItem() {
    for (const Booster& b : kBoosters) this->*(b.unlocked) = BubbleGlobal::LevelIndex > b.unlockAfter;
}

void BubblePuzzle::SetItemActiveCallback() {
    const struct {
        // Not null for the three kinds listed, as each has a row in kBoosters; the loop relies on
        // this and does not check. A kind added here needs its row too.
        const Booster* booster;
        engine::Ref<ItemStateHandler> BubblePuzzle::*button;
    } buttons[] = {
        {FindBooster(BubbleType::Rainbow), &BubblePuzzle::mRainbowItemState},
        {FindBooster(BubbleType::Bomb), &BubblePuzzle::mBombItemState},
        {FindBooster(BubbleType::Rocket), &BubblePuzzle::mRocketItemState},
    };
    const int32_t armed = CurrentItemType();
    for (const auto& [b, button] : buttons) {
        ItemStateHandler* handler = (this->*button).get();
        if (!handler) continue;
        const bool unlocked = this->*(b->unlocked);
        // The button of the armed booster is passed as inactive though still unlocked, which
        // matches UseBooster refusing the same kind twice.
        handler->SetData(unlocked && armed != b->kind, unlocked, BubbleGlobal::LevelIndex == b->freeLevel, b->kind,
                         *b->stock);
    }
}

}  // namespace quillon
