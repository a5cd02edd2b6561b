// The free-booster award: more than three matchless shots in a row (counted by the match
// step) open the radish board with a rolled booster, unless the player has enough of it
// or it is not to be had on this level; the scripts close the board, which starts the
// cool-down. Ticks are the 64-bit engine::Time::tickMs(): a 32-bit count wraps after about
// 24.9 days and the cool-down's end would overflow with it.
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWArg.h"
#include "app/GameDefine.h"
#include "engine/Animator.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr std::string_view kGlow = "GLOW";
constexpr std::string_view kItemPicture = "01";
constexpr std::string_view kOpenState = "radishOpen";
constexpr std::string_view kRewardEvent = "ZANTIVO_RADISH_REWARD";
// More of the rolled booster than this in stock withdraws the offer.
constexpr int32_t kEnoughInStock = 2;

void ShowPart(engine::GameObject* board, std::string_view name, bool shown) {
    if (engine::GameObject* part = OrlUIPrefs::GO_FindCall_X(board, name)) part->SetActive(shown);
}

}  // namespace

bool BubblePuzzle::IsAwardWithdrawn(int32_t item) const {
    switch (item) {
        case kAwardRocket:
            return BubbleGlobal::RocketItemCount > kEnoughInStock || BubbleGlobal::LevelIndex == BubbleGlobal::unlockRocketItem ||
                   !mIsUnlockRocket;
        case kAwardBomb:
            return BubbleGlobal::BombItemCount > kEnoughInStock || BubbleGlobal::LevelIndex == BubbleGlobal::unlockBombItem ||
                   !mIsUnlockBomb;
        case kAwardRainbow:
            return BubbleGlobal::RainbowItemCount > kEnoughInStock ||
                   BubbleGlobal::LevelIndex == BubbleGlobal::unlockRainbowItem || !mIsUnlockRainbow;
        default: return true;
    }
}

void BubblePuzzle::ShowAwardRadishBoard(bool isActive) {
    engine::GameObject* board = mRadishBoard.get();
    if (isActive) {
        if (board && board->activeSelf()) return;
        const int32_t item = d_RadishRoll[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(d_RadishRoll.size())))];
        // Withdrawn for this shot: the count stays above three and the next miss rolls again.
        if (IsAwardWithdrawn(item)) return;
        mShooterAwardCount = 0;
        if (board) board->SetActive(true);
        CoroutineToolX::X_StartBoostCoroutine(this, kCoRadishBoard, CoAnimateRadishPopup(item));
        return;
    }
    if (board) {
        ShowPart(board, kGlow, false);
        if (engine::GameObject* picture = OrlUIPrefs::GO_FindCall_X(board, kItemPicture)) {
            tween::Tweens::Kill(WidgetTweenExtension::ObjectKey(picture));
        }
        board->SetActive(false);
    }
    mShooterAwardCount = 0;
    mRadishAwardTick = static_cast<uint64_t>(GameDefine::radishSpin()) + engine::Time::tickMs();
}

engine::Routine BubblePuzzle::CoAnimateRadishPopup(int32_t itemType) {
    const engine::Ref<engine::GameObject> board = mRadishBoard;
    ShowPart(board.get(), kGlow, false);
    if (engine::Animator* animator = board ? board->GetComponent<engine::Animator>() : nullptr) {
        animator->Rebind();
        animator->set_enabled(true);
        animator->set_speed(1);
        animator->Play(kOpenState);
    }
    co_yield CoroutineTool::waitForSeconds_0_6;
    if (!board) co_return;
    ShowPart(board.get(), kGlow, true);
    if (engine::GameObject* picture = OrlUIPrefs::GO_FindCall_X(board.get(), kItemPicture)) {
        WidgetTweenExtension::DOShakeRoundZAxis(picture);
    }
    const FWArg args[] = {itemType};
    OrlUI2DParent::CallOnEvent(kRewardEvent, args);
}

}  // namespace quillon
