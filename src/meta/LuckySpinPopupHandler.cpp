/*
 * Runs a prize wheel popup driven by script calls. Entering fills the prize tables and lets the
 * wheel idle; stopping it draws a weighted slot at once, and the spin that follows only acts out
 * that draw. The drawn slot is kept in mForceReward, which the prize panel, the grant and the icon
 * flight all read. When the wheel rests, the prize pops in and the claim button appears. Claim and
 * close share one routine that grants the prize a single time, guarded by mIsGain, and then tells
 * the scripts whether to offer another spin or close.
 */
#include "meta/LuckySpinPopupHandler.h"

#include <array>
#include <cmath>
#include <string>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWArg.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"
#include "ui/LazyTexture.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

using Slots = LuckySpinPopupHandler;

// The tables here run in parallel by slot, so a change to one slot must be made in each: slot 3 is
// one Bomb, with weight 3 of 32 and flight shape 2.
constexpr std::array<std::string_view, Slots::MAX_COUNT> kItemIds = {"Coin", "Rocket",  "Coin", "Bomb",
                                                                    "Coin", "Rainbow", "Coin", "Coin"};
constexpr std::array<int32_t, Slots::MAX_COUNT> kItemCounts = {50, 1, 25, 1, 15, 1, 10, 5};
constexpr std::array<std::string_view, Slots::MAX_COUNT> kItemSprites = {
    "addons/textures/STORE-06", "png/BBL-ITEM-ROCKET",  "addons/textures/STORE-04", "png/BBL-ITEM-BOMB",
    "addons/textures/STORE-05", "png/BBL-ITEM-RAINBOW", "addons/textures/STORE-03", "addons/textures/STORE-02"};
// They sum to 32.
constexpr std::array<int32_t, Slots::MAX_COUNT> kWeights = {2, 2, 7, 3, 7, 5, 3, 3};
// The flight's icon shape by slot: 0 gold, 1 rocket, 2 bomb, 3 rainbow.
constexpr std::array<int, Slots::MAX_COUNT> kFlightShapes = {0, 1, 0, 2, 0, 3, 0, 0};
// The number of icons does not follow the prize: 5 coins and 50 coins both send five.
constexpr int kGoldIcons = 5;

// Eight slots share the full turn, 360 / 8, so this has to change together with the number of
// slots.
constexpr float kSlotDegrees = 45;
constexpr float kIdleTurnSeconds = 3;
constexpr float kTwistOffDegrees = 2;   // left to turn when the pointer comes to rest
constexpr float kSnapDegrees = 0.2f;    // left to turn when the wheel snaps onto the slot
constexpr float kTwistSeconds = 0.3f;
constexpr float kTwistMinDegrees = -15;
constexpr float kTwistMaxDegrees = -5;
constexpr float kPopInSeconds = 0.3f;
// Counted from the start of the pop-in, which takes 0.3 s, so the button appears half a second
// after the panel has reached full size.
constexpr float kClaimShownAt = 0.8f;
constexpr float kFlightSeconds = 0.52f;
constexpr int kIconHeight = 64;
const engine::Vector3 kGoldTopIcon = {-74, 0, 0};
const engine::Vector3 kBoosterTopIcon = {-74, 6, 0};
// Added to world positions, unlike the two icon offsets above, which are local ones.
const engine::Vector3 kFlightBow = {-0.16f, 0, 0};
const engine::Vector3 kCoinsBoardDepth = {0, 0, -1};

constexpr std::string_view kSpinRoutine = "CoPlay";
constexpr std::string_view kLampPrefix = "t";
constexpr std::string_view kSlotIconPrefix = "coinItem-";
constexpr std::string_view kLabelChild = "TEXT";
constexpr std::string_view kPictureChild = "GOLD";
constexpr std::string_view kTopIconChild = "COIN";

constexpr float kUnusedDistance = -1;

std::string Amount(int32_t count) { return "x" + std::to_string(count); }

// A missing object is passed over, so callers need no test of their own.
void Show(const engine::Ref<engine::GameObject>& go, bool show) {
    if (engine::GameObject* g = go.get()) g->SetActive(show);
}

void PlaySound(int32_t id) { AudioSourceMgr::PlaySound(id, false, kUnusedDistance, kUnusedDistance, 0); }

}  // namespace

void LuckySpinPopupHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("coinsBoard", &LuckySpinPopupHandler::coinsBoard)
        .Field("luckyReward", &LuckySpinPopupHandler::luckyReward)
        .Field("wheel", &LuckySpinPopupHandler::wheel)
        .Field("wheelCircle", &LuckySpinPopupHandler::wheelCircle)
        .Field("lightAni", &LuckySpinPopupHandler::lightAni)
        .Field("probeAni", &LuckySpinPopupHandler::probeAni)
        .Field("TopItem", &LuckySpinPopupHandler::TopItem)
        .Field("claimButton", &LuckySpinPopupHandler::claimButton)
        .Field("stopButton", &LuckySpinPopupHandler::stopButton)
        .Field("closeButton", &LuckySpinPopupHandler::closeButton)
        .Field("watchButton", &LuckySpinPopupHandler::watchButton)
        .Field("mFriction", &LuckySpinPopupHandler::mFriction)
        .Field("mTotalTime", &LuckySpinPopupHandler::mTotalTime);
}

// The range test comes first, so the -1 of "nothing drawn" gives false and does not index the
// table.
bool LuckySpinPopupHandler::IsGoldSlot(int32_t slot) {
    return slot >= 0 && slot < MAX_COUNT && kFlightShapes[slot] == 0;
}

// The turn is always forward and at least one full circle, between 360 and 720 degrees, and ends
// on the target. From 350 to 45 the difference is 55 and the turn 415; from 100 to 90 it is -10
// and the turn 710.
float LuckySpinPopupHandler::SpinTurn(float a0, float target) {
    const float d = engine::DeltaAngle(a0, target);
    return d >= 0 ? d + 360 : d + 720;
}

// ---- Set-up and states -------------------------------------------------------------------

void LuckySpinPopupHandler::Awake() {
    // Lamps are named from "t1" but stored from index 0. One that is not found leaves its entry
    // empty, and SetLamp skips it.
    if (const engine::GameObject* lamps = lightAni.get()) {
        for (int n = 1; n <= LIGHT_COUNT; ++n) {
            engine::GameObject* lamp = OrlUIPrefs::GO_FindCall_X(lamps, std::string(kLampPrefix) + std::to_string(n));
            if (!lamp) continue;
            mItemLightArray[n - 1] = lamp->GetComponent<toolkit::Sprite>();
            SetLamp(n - 1, false);
        }
    }
    Show(TopItem, false);
    mTopItemTex = OrlUIPrefs::FindCallLazySprite(TopItem.get(), kTopIconChild);
    Show(luckyReward, false);
    mItemCount = OrlUIPrefs::FindCallText(luckyReward.get(), kLabelChild);
    mItemTexture = OrlUIPrefs::FindCallLazySprite(luckyReward.get(), kPictureChild);
}

// Both tweens loop without end, so they are killed here and not left to run on a disabled popup.
void LuckySpinPopupHandler::OnDisable() { KillWaitingTweens(); }

void LuckySpinPopupHandler::KillWaitingTweens() {
    mLuckySpinTweener.Kill();
    // The handle is cleared as well as killed. For the pointer this matters: AnimationProbTwist
    // takes an empty handle to mean that the pointer is already at rest.
    mLuckySpinTweener = {};
    mProbTweener.Kill();
    mProbTweener = {};
}

// The order counts: SetItem fills the tables that DoDataExchange writes onto the wheel.
// SetLuckySpinState leaves the second-chance flag alone, so it is cleared here.
void LuckySpinPopupHandler::OnEnterPopup() {
    SetItem();
    DoDataExchange();
    SetLuckySpinState();
    mIsSecondChance = false;
}

// After this the draw, the labels and the grant read the members. The flight shape and IsGoldSlot
// still read the constant table, so other items in these members would need matching shapes there.
void LuckySpinPopupHandler::SetItem() {
    itemIds = kItemIds;
    itemCounts = kItemCounts;
    itemSpriteNames = kItemSprites;
    probabilities = kWeights;
}

void LuckySpinPopupHandler::DoDataExchange() {
    const engine::GameObject* circle = wheelCircle.get();
    if (!circle) return;
    for (int k = 0; k < MAX_COUNT; ++k) {
        engine::GameObject* icon = OrlUIPrefs::GO_FindCall_X(circle, std::string(kSlotIconPrefix) + std::to_string(k + 1));
        if (!icon) continue;
        if (LazyTexture* picture = icon->GetComponent<LazyTexture>()) {
            picture->set_fileUri(itemSpriteNames[k]);
            // The pixel-perfect call sizes the picture from its image, so the fixed height has to
            // be set after it.
            picture->MakePixelPerfect();
            picture->set_height(kIconHeight);
        }
        if (toolkit::Label* label = OrlUIPrefs::FindCallText(icon, kLabelChild)) label->set_text(Amount(itemCounts[k]));
    }
}

void LuckySpinPopupHandler::SetLuckySpinState() {
    // The old idle turn must end before the rotation is reset below, or it would go on turning the
    // wheel beside the new one.
    KillWaitingTweens();
    InitMarquee();
    // With -1 a claim or close before any spin grants nothing. Clearing mIsGain as well lets the
    // next drawn prize be granted.
    mForceReward = -1;
    mIsGain = false;
    Show(TopItem, false);
    Show(luckyReward, false);
    Show(closeButton, true);
    Show(watchButton, false);
    if (engine::GameObject* w = wheel.get()) w->transform()->set_localRotation(engine::Quaternion::identity());
    Show(stopButton, true);
    Show(claimButton, false);
    if (engine::GameObject* w = wheel.get()) {
        // FastBeyond360 makes the tween go the whole way round; by the shortest way, 0 to 360
        // degrees would be no movement. Linear speed and a restart at an equal angle hide the seam
        // between loops.
        mLuckySpinTweener = tween::Tweens::RotateLocal(w->transform(), {0, 0, 360}, kIdleTurnSeconds,
                                                       tween::RotateMode::FastBeyond360)
                                .SetEase(tween::Ease::Linear)
                                .SetLoops(-1, tween::LoopType::Restart);
    }
}

// Changes only what is shown. mForceReward and mIsGain stay until SetLuckySpinState clears them,
// so a close after a granted prize just raises kCloseEvent.
void LuckySpinPopupHandler::SetSpinOneMore() {
    Show(TopItem, false);
    Show(luckyReward, false);
    Show(watchButton, true);
    Show(claimButton, false);
    Show(closeButton, true);
}

// Leaves nothing to press during the spin. FinishAnimation brings the close button back, and
// AnimationReward the claim button.
void LuckySpinPopupHandler::SetWheelSpinPopup() {
    for (const engine::Ref<engine::GameObject>* go :
         {&TopItem, &luckyReward, &claimButton, &closeButton, &watchButton, &stopButton}) {
        Show(*go, false);
    }
}

// ---- The spin ------------------------------------------------------------------------------

void LuckySpinPopupHandler::StartRound() {
    // The idle turn would otherwise fight UpdateRotation over the wheel's rotation.
    KillWaitingTweens();
    int32_t slot = 0;
    float angle = 0;
    mForceReward = GetRandomElement(slot, angle);
    // A second stop during a spin replaces it: two spins at once would show one draw's prize
    // on a wheel still turning to the other.
    StopCoroutine(kSpinRoutine);
    StartCoroutine(kSpinRoutine, CoPlay(angle, &LuckySpinPopupHandler::FinishAnimation));
    // A marquee stopped midway leaves its lamps lit, and the new one does not know of them: they
    // would stay on until its run came round to them.
    InitMarquee();
    StopCoroutine(kMarqueeRoutine);
    StartCoroutine(kMarqueeRoutine, CoAnimationMarquee());
}

// Walks the running sums 2, 4, 11, 14, 21, 26, 29, 32 and takes the first one above r. A draw of
// 12 passes 11, stops at 14 and gives slot 3; a draw of 4 gives slot 2, since the test is strict.
// That also means a slot of weight 0 is never chosen.
int32_t LuckySpinPopupHandler::SlotOfDraw(int32_t r) const {
    int32_t sum = 0;
    for (int k = 0; k < MAX_COUNT; ++k) {
        sum += probabilities[k];
        if (sum > r) return k;
    }
    // Reached when r is not below the total; the result is then still a valid slot.
    return MAX_COUNT - 1;
}

int32_t LuckySpinPopupHandler::GetRandomElement(int32_t& slot, float& angle) {
    int32_t total = 0;
    for (const int32_t weight : probabilities) total += weight;
    slot = SlotOfDraw(engine::Random::Range(0, total));
    // Slot k rests at k times 45 degrees, so slot 5 stops the wheel at 225.
    angle = static_cast<float>(slot) * kSlotDegrees;
    return slot;
}

engine::Routine LuckySpinPopupHandler::CoPlay(float targetAngle, void (LuckySpinPopupHandler::*onFinish)()) {
    PlaySound(kSpinSound);
    // The spin starts from wherever the idle turn left the wheel, so there is no jump. Without a
    // wheel it starts from 0 and still runs its time, so the prize is shown all the same.
    float a0 = 0;
    if (const engine::GameObject* w = wheel.get()) a0 = w->transform()->rotation().eulerAngles().z;
    if (a0 < 0) a0 += 360;
    const float turn = SpinTurn(a0, targetAngle);
    const float t0 = engine::Time::time();
    AnimationProbTwist(false);
    while (!UpdateRotation(a0, turn, t0)) co_yield nullptr;
    (this->*onFinish)();
}

// Works out the angle from the start values and the clock, not from the last angle, so uneven
// frames add no drift. Returns true once the wheel has come to rest.
bool LuckySpinPopupHandler::UpdateRotation(float a0, float turn, float t0) {
    // mTotalTime must be above zero. A higher mFriction puts more of the turn early: with 3, half
    // the time gives p = 1 - 0.125 = 0.875, which is 350 of a 400-degree turn. The snap below then
    // ends that spin at about 92% of mTotalTime.
    const float u = engine::Clamp01((engine::Time::time() - t0) / mTotalTime);
    const float p = 1 - std::pow(1 - u, mFriction);
    const float left = std::fabs((a0 + p * turn) - (a0 + turn));
    // True on each of the last frames, which is harmless because repeated stops are ignored. A
    // long frame that jumps straight to the end has 0 left, so the pointer still comes to rest.
    if (left < kTwistOffDegrees) AnimationProbTwist(true);
    float angle = a0 + p * turn;
    bool over = p >= 1;
    // The curve flattens towards its end, so the last fifth of a degree is skipped and the wheel
    // set exactly on the slot.
    if (left < kSnapDegrees) {
        angle = a0 + turn;
        over = true;
    }
    if (engine::GameObject* w = wheel.get()) w->transform()->set_rotation(engine::Quaternion::Euler(0, 0, angle));
    return over;
}

void LuckySpinPopupHandler::AnimationProbTwist(bool isStop) {
    engine::GameObject* probe = probeAni.get();
    if (!probe) return;
    engine::Transform* pointer = probe->transform();
    if (!isStop) {
        pointer->set_localRotation(engine::Quaternion::identity());
        // Picked once for each spin: the pointer swings between upright and this angle until it is
        // told to stop.
        const float z = engine::Random::Range(kTwistMinDegrees, kTwistMaxDegrees);
        mProbTweener = tween::Tweens::RotateLocal(pointer, {0, 0, z}, kTwistSeconds).SetLoops(-1, tween::LoopType::Yoyo);
        return;
    }
    // An empty handle means the return to rest has already begun; starting it again each frame
    // would keep the pointer from getting there.
    if (!mProbTweener) return;
    mProbTweener.Kill();
    mProbTweener = {};
    tween::Tweens::Kill(pointer);
    tween::Tweens::RotateLocal(pointer, engine::Vector3::zero(), kTwistSeconds);
}

void LuckySpinPopupHandler::InitMarquee() {
    for (int i = 0; i < LIGHT_COUNT; ++i) SetLamp(i, false);
}

// The index is not checked, so callers must keep it from 0 to LIGHT_COUNT - 1.
void LuckySpinPopupHandler::SetLamp(int index, bool on) {
    toolkit::Sprite* lamp = mItemLightArray[index].get();
    if (!lamp) return;
    lamp->set_spriteName(on ? kLampOn : kLampOff);
    lamp->MakePixelPerfect();
    lamp->MarkAsChanged();
}

engine::Routine LuckySpinPopupHandler::CoAnimationMarquee() {
    // Oldest first. The pooled list goes back to its pool however the routine ends: by
    // itself, stopped by name, or with its object deactivated.
    PooledList<int32_t> lit;
    int next = 0;
    for (int step = 1;; ++step) {
        // The first four steps only add lamps, 0 to 3. Step 5 puts out lamp 0 and lights lamp 4,
        // so from then on a run of four moves round the wheel.
        if (step > 4) {
            SetLamp(lit->Item(0), false);
            lit->RemoveAt(0);
        }
        // Leaving here keeps the remaining lamps lit; InitMarquee puts them out at the next round
        // or reset.
        if (step >= 4 && !gameObject()->activeInHierarchy()) co_return;
        SetLamp(next, true);
        lit->Add(next);
        next = (next + 1) % LIGHT_COUNT;
        co_yield CoroutineTool::waitForSeconds_0_05;
    }
}

// ---- The prize -----------------------------------------------------------------------------

void LuckySpinPopupHandler::FinishAnimation() {
    StopCoroutine(kMarqueeRoutine);
    Show(closeButton, true);
    AnimationReward();
}

void LuckySpinPopupHandler::AnimationReward() {
    PlaySound(kRewardSound);
    // Filled in before the panel is shown, so the prize of an earlier spin is not seen.
    SetRewardItem();
    engine::GameObject* panel = luckyReward.get();
    if (!panel) return;
    engine::Transform* body = panel->transform();
    // An earlier pop that is still running would go on scaling the panel. The zero scale is set
    // before the panel is activated, so it does not flash at full size.
    tween::Tweens::Kill(body);
    body->set_localScale(engine::Vector3::zero());
    panel->SetActive(true);
    tween::Sequence pop = tween::Tweens::NewSequence();
    pop.Append(tween::Tweens::ScaleLocal(body, engine::Vector3::one(), kPopInSeconds).SetEase(tween::Ease::OutSine));
    // The sequence may outlive the popup: the callback asks for it first.
    pop.InsertCallback(kClaimShownAt, [self = engine::Ref<LuckySpinPopupHandler>(this)] {
        LuckySpinPopupHandler* popup = self.get();
        if (!popup) return;
        Show(popup->claimButton, true);
        // On a second chance the claim button appears without this event. The flag is read when
        // the callback runs, not when the pop began.
        if (!popup->mIsSecondChance) OrlUI2DParent::CallOnEvent(kClaimEvent);
    });
}

void LuckySpinPopupHandler::SetRewardItem() {
    const int32_t slot = mForceReward;
    if (slot < 0 || slot >= MAX_COUNT) {
        Show(TopItem, false);
        return;
    }
    if (LazyTexture* picture = mItemTexture.get()) {
        picture->set_fileUri(itemSpriteNames[slot]);
        picture->MakePixelPerfect();
    }
    if (toolkit::Label* count = mItemCount.get()) count->set_text(Amount(itemCounts[slot]));
    Show(TopItem, true);
    if (LazyTexture* icon = mTopItemTex.get()) {
        // All coin slots share one icon at the top, while the panel shows the picture of the slot
        // itself.
        const bool gold = IsGoldSlot(slot);
        icon->set_fileUri(gold ? kGoldIcon : itemSpriteNames[slot]);
        icon->MakePixelPerfect();
        // Set before the height, so that the width follows from it.
        icon->set_aspect(toolkit::Aspect::BasedOnHeight);
        icon->transform()->set_localPosition(gold ? kGoldTopIcon : kBoosterTopIcon);
        icon->set_height(kIconHeight);
    }
    // Carries the item's id without its count; both go out together with kRewardEvent when the
    // prize is granted.
    const std::array<FWArg, 1> args{FWArg(itemIds[slot])};
    OrlUI2DParent::CallOnEvent(kGainItemEvent, args);
}

// Serves claim and close alike. With a prize still to grant, isClose makes no difference: after
// the wait a first spin raises kOneMoreEvent, a second chance kCloseEvent. With nothing to grant,
// a claim does nothing and a close raises kCloseEvent at once.
engine::Routine LuckySpinPopupHandler::CoClosePopup(bool isClose) {
    // The prize is fixed when the spin starts, so a claim or close during the spin grants it at once.
    if (!mIsGain && mForceReward >= 0 && mForceReward < MAX_COUNT) {
        // Set before the wait, so another click during it cannot grant the prize twice.
        mIsGain = true;
        const int32_t slot = mForceReward;
        const std::array<FWArg, 2> args{FWArg(itemIds[slot]), FWArg(itemCounts[slot])};
        OrlUI2DParent::CallOnEvent(kRewardEvent, args);
        // Runs as a routine of its own, so the wait below counts from the start of the flight and
        // not from its end.
        StartCoroutine(kFlightRoutine, CoCoinAnimation());
        co_yield CoroutineTool::waitForSeconds_2;
        // A close during this wait has closed already; the scripts hear this one too.
        OrlUI2DParent::CallOnEvent(mIsSecondChance ? kCloseEvent : kOneMoreEvent);
        co_return;
    }
    if (isClose) OrlUI2DParent::CallOnEvent(kCloseEvent);
}

engine::Routine LuckySpinPopupHandler::CoCoinAnimation() {
    const int32_t slot = mForceReward;
    if (slot < 0 || slot >= MAX_COUNT) co_return;
    const int shape = kFlightShapes[slot];
    const int icons = shape == 0 ? kGoldIcons : 1;
    Show(TopItem, true);
    co_yield CoroutineTool::waitForEndOfFrame;

    engine::Vector3 start = mItemTexture ? mItemTexture->transform()->localPosition() : engine::Vector3::zero();
    start.z = 0;
    engine::GameObject* board = coinsBoard.get();
    if (board) board->transform()->set_localPosition(start + kCoinsBoardDepth);
    PlaySound(kFlightSound);
    for (int i = 0; i < icons; ++i) {
        // The board is asked for again on each pass, because it may have been destroyed during the
        // wait of the pass before.
        engine::GameObject* icon = CoinRouteeHandler::CreateShape(coinsBoard.get(), shape);
        if (!icon) continue;
        engine::Transform* body = icon->transform();
        body->set_localPosition(start);
        const engine::Vector3 from = body->position();
        // Without a top icon the path ends where it began. Its middle point is half way to the
        // goal, moved 0.16 to the left so that the flight curves.
        const engine::Vector3 to = mTopItemTex ? mTopItemTex->transform()->position() : from;
        // The path starts where the icon is, so it is given the two points after it.
        const std::array<engine::Vector3, 2> path = {(from + to) * 0.5f + kFlightBow, to};
        tween::Tweens::Path(body, path, kFlightSeconds, tween::PathType::CatmullRom)
            .SetEase(tween::Ease::OutSine)
            .OnComplete([flown = engine::Ref<engine::GameObject>(icon)] {
                // The icon may be gone before its flight ends; then there is nothing to give back
                // to the pool.
                if (engine::GameObject* go = flown.get()) PrefabPoolExtensions::GreenRecycle(go);
            });
        co_yield CoroutineTool::waitForSeconds_0_1;
    }
}

// ---- Script library ------------------------------------------------------------------------

int LuckySpinPopupHandler::TOLUA_ClickStop(lua_State* /*L*/) {
    if (LuckySpinPopupHandler* popup = LuaRgsHelper::GetComponent<LuckySpinPopupHandler>(1)) {
        // The buttons are hidden first, since the round itself changes only wheel, pointer and
        // lamps until it finishes.
        popup->SetWheelSpinPopup();
        popup->StartRound();
    }
    return 0;
}

int LuckySpinPopupHandler::TOLUA_ClickEnterPopup(lua_State* /*L*/) {
    if (LuckySpinPopupHandler* popup = LuaRgsHelper::GetComponent<LuckySpinPopupHandler>(1)) popup->OnEnterPopup();
    return 0;
}

int LuckySpinPopupHandler::TOLUA_ClickClose(lua_State* /*L*/) {
    if (LuckySpinPopupHandler* popup = LuaRgsHelper::GetComponent<LuckySpinPopupHandler>(1)) {
        // Close and claim run under different routine names; mIsGain is what keeps the two from
        // both granting the prize.
        CoroutineToolX::X_StartBoostCoroutine(popup, kCloseRoutine, popup->CoClosePopup(true));
    }
    return 0;
}

int LuckySpinPopupHandler::TOLUA_ClickClaim(lua_State* /*L*/) {
    if (LuckySpinPopupHandler* popup = LuaRgsHelper::GetComponent<LuckySpinPopupHandler>(1)) {
        CoroutineToolX::X_StartBoostCoroutine(popup, kClaimRoutine, popup->CoClosePopup(false));
    }
    return 0;
}

int LuckySpinPopupHandler::TOLUA_ClickLuckySpinState(lua_State* L) {
    if (LuckySpinPopupHandler* popup = LuaRgsHelper::GetComponent<LuckySpinPopupHandler>(1)) {
        // Resets the wheel without filling the prize tables; ClickEnterPopup does that.
        popup->SetLuckySpinState();
        // Only a boolean true turns the second chance on; a number or nothing turns it off.
        popup->mIsSecondChance = lua_isboolean(L, 2) && lua_toboolean(L, 2);
    }
    return 0;
}

int LuckySpinPopupHandler::TOLUA_SetSpinOneMore(lua_State* /*L*/) {
    if (LuckySpinPopupHandler* popup = LuaRgsHelper::GetComponent<LuckySpinPopupHandler>(1)) popup->SetSpinOneMore();
    return 0;
}

void LuckySpinPopupHandler::Register(lua_State* /*state*/) {
    // The library is opened before its functions are added, as FunctionX is not told which one
    // they belong to. The quoted names are what scripts call: ClickClosePopup leads to
    // TOLUA_ClickClose.
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("ClickStop", TOLUA_ClickStop);
    LuaRgsHelper::FunctionX("ClickEnterPopup", TOLUA_ClickEnterPopup);
    LuaRgsHelper::FunctionX("ClickClosePopup", TOLUA_ClickClose);
    LuaRgsHelper::FunctionX("ClickClaim", TOLUA_ClickClaim);
    LuaRgsHelper::FunctionX("ClickLuckySpinState", TOLUA_ClickLuckySpinState);
    LuaRgsHelper::FunctionX("SetSpinOneMore", TOLUA_SetSpinOneMore);
}

}  // namespace quillon
