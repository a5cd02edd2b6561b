// The lucky-spin popup: a prize wheel of eight slots (gold amounts and the three boosters).
// While it waits the wheel turns slowly; on stop a slot is drawn by fixed weights and the
// wheel eases onto it while a band of lamps runs round and the pointer twitches; the prize
// pops in, and a claim or close flies it to the top bar and tells the scripts what was won
// and whether to offer one more spin (first chance) or to close (second chance). Scripts
// drive it through the library `LuckySpinPopup` and hear the "ZANTIVO_LUCKYSPIN_" events;
// adding the prize to the player's stock is theirs.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <string_view>

#include "engine/Behaviour.h"
#include "tween/Tween.h"

namespace toolkit {
class Label;
class Sprite;
}  // namespace toolkit

namespace quillon {

class LazyTexture;

class LuckySpinPopupHandler : public engine::Behaviour {
    ENGINE_TYPE(LuckySpinPopupHandler, engine::Behaviour, "")
public:
    static constexpr int MAX_COUNT = 8;
    static constexpr int LIGHT_COUNT = 17;
    static constexpr const char* libName = "LuckySpinPopup";

    static constexpr std::string_view kGainItemEvent = "ZANTIVO_LUCKYSPIN_GAINITEM";
    static constexpr std::string_view kClaimEvent = "ZANTIVO_LUCKYSPIN_CLAIM";
    static constexpr std::string_view kRewardEvent = "ZANTIVO_LUCKYSPIN_REWARD";
    static constexpr std::string_view kOneMoreEvent = "ZANTIVO_LUCKYSPIN_ONEMORE";
    static constexpr std::string_view kCloseEvent = "ZANTIVO_LUCKYSPIN_CLOSE";
    static constexpr std::string_view kMarqueeRoutine = "CoAnimationMarquee";
    static constexpr std::string_view kClaimRoutine = "CoClaim";
    static constexpr std::string_view kCloseRoutine = "CoClose";
    static constexpr std::string_view kFlightRoutine = "CoCoinAnimation";

    static constexpr std::string_view kLampOff = "LIGHT-01";
    static constexpr std::string_view kLampOn = "LIGHT-02";
    static constexpr std::string_view kGoldIcon = "addons/textures/ICON-GOLD";
    static constexpr int32_t kSpinSound = 703;
    static constexpr int32_t kRewardSound = 701;
    static constexpr int32_t kFlightSound = 516;

    LuckySpinPopupHandler() = default;
    // Templates: the eleven scene references, "mFriction" and "mTotalTime" besides Behaviour's.
    static void DescribeFields(engine::FieldList& fields);

    // Scene references, all required; the popup template sets them.
    engine::Ref<engine::GameObject> coinsBoard;   // the flying prize icons spawn under it
    engine::Ref<engine::GameObject> luckyReward;  // the prize panel: "TEXT" and "GOLD"
    engine::Ref<engine::GameObject> wheel;        // turns
    engine::Ref<engine::GameObject> wheelCircle;  // the slot icons "coinItem-1" to "-8"
    engine::Ref<engine::GameObject> lightAni;     // the lamps "t1" to "t17"
    engine::Ref<engine::GameObject> probeAni;     // the pointer
    engine::Ref<engine::GameObject> TopItem;      // the top bar: "COIN"
    engine::Ref<engine::GameObject> claimButton;
    engine::Ref<engine::GameObject> stopButton;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> watchButton;

    tween::Tween mLuckySpinTweener;  // the idle rotation, or none
    float mFriction = 2.6f;          // exponent of the spin's ease-out
    float mTotalTime = 5;            // the spin's time scale, seconds
    int32_t mForceReward = -1;       // the drawn slot; -1 while nothing is drawn
    bool mIsGain = false;            // the drawn prize has been granted
    bool mIsSecondChance = false;
    std::array<int32_t, MAX_COUNT> probabilities{};
    std::array<int32_t, MAX_COUNT> itemCounts{};
    std::array<std::string_view, MAX_COUNT> itemSpriteNames{};
    std::array<std::string_view, MAX_COUNT> itemIds{};
    engine::Ref<toolkit::Label> mItemCount;
    engine::Ref<LazyTexture> mItemTexture;
    std::array<engine::Ref<toolkit::Sprite>, LIGHT_COUNT> mItemLightArray;
    engine::Ref<LazyTexture> mTopItemTex;
    tween::Tween mProbTweener;  // the pointer's twist, or none

    // Whether the slot pays gold: every slot but the boosters 1, 3 and 5.
    static bool IsGoldSlot(int32_t slot);
    // The turn that lands a wheel standing at `a0` degrees on `target`: the shortest
    // difference plus one full turn, or two when the difference is negative, so
    // 360 <= turn < 720.
    static float SpinTurn(float a0, float target);

    void OnEnterPopup();
    void SetItem();
    void DoDataExchange();
    // The ready state: idle rotation, lamps off, nothing drawn, stop and close shown.
    void SetLuckySpinState();
    void InitMarquee();
    void StartRound();
    // The slot a draw r (0 <= r < the sum of the weights) falls on: the first whose running
    // sum of weights exceeds r; the last slot for an r beyond the sum.
    int32_t SlotOfDraw(int32_t r) const;
    // Draws a slot by its weight from the engine's generator; `angle` is slot × 45.
    int32_t GetRandomElement(int32_t& slot, float& angle);
    // Turns the wheel onto `targetAngle`, then runs `onFinish`.
    engine::Routine CoPlay(float targetAngle, void (LuckySpinPopupHandler::*onFinish)());
    // One frame of the spin from `a0` by `turn` degrees started at `t0`; true once it is over.
    bool UpdateRotation(float a0, float turn, float t0);
    // The pointer's twist: on (`isStop` false) or back to rest.
    void AnimationProbTwist(bool isStop);
    engine::Routine CoAnimationMarquee();
    void FinishAnimation();
    void AnimationReward();
    void SetRewardItem();
    // Grants the drawn prize once; a close with nothing left to grant closes at once.
    engine::Routine CoClosePopup(bool isClose);
    // Flies the prize's icons from the prize panel to the top bar.
    engine::Routine CoCoinAnimation();
    void SetSpinOneMore();
    void SetWheelSpinPopup();

    // Opens the script library `LuckySpinPopup`.
    static void Register(lua_State* state);
    static int TOLUA_ClickStop(lua_State* L);
    static int TOLUA_ClickEnterPopup(lua_State* L);
    static int TOLUA_ClickClose(lua_State* L);
    static int TOLUA_ClickClaim(lua_State* L);
    static int TOLUA_ClickLuckySpinState(lua_State* L);
    static int TOLUA_SetSpinOneMore(lua_State* L);

    void Awake() override;
    void OnDisable() override;

private:
    // Lights lamp `index` or turns it off.
    void SetLamp(int index, bool on);
    void KillWaitingTweens();
};

}  // namespace quillon
