// The controller's side of the score record: the pop and drop combos with their bonus
// routines, the praise rule, the label position and the score text.
//
// A bonus routine pays late (a drop bonus 1.42 s after the drop's own time), so it
// carries the level it started in: one that ends after a new level has loaded pays
// nothing and shows nothing.
#include "puzzle/loop/ComboPopScore.h"

#include <algorithm>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleComboHandler.h"
#include "puzzle/loop/BubbleProgress.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/COMPLIMENT.h"
#include "toolkit/Label.h"
#include "ui/ComplimentEffect.h"

namespace quillon {
namespace {

constexpr int32_t kComplimentSound = 701;
// Shared by ComplimentKind and both bonus routines: from this count on the kind is never -1, so
// ShowCompliment gets a valid kind as long as the routines test the count first.
constexpr int32_t kComplimentMin = 6;
constexpr float kDropFallTime = 1.42f;
constexpr engine::Vector3 kPopComplimentText{0, -60, 0};
constexpr engine::Vector3 kDropComplimentText{0, -64, 0};
constexpr std::string_view kComboName = "BubbleCombo";
constexpr std::string_view kCoPopComboAnimation = "CoPopComboAnimation";
constexpr std::string_view kCoDropComboAnimation = "CoDropComboAnimation";

}  // namespace

// Limits are tested from the highest down: 14 gives Great, 7 draws one of three kinds. Below six
// the result is -1 and no random number is used up.
int32_t BubblePuzzle::ComplimentKind(int32_t count) {
    if (count >= 20) return COMPLIMENT::Amazing;
    if (count >= 16) return COMPLIMENT::Amesome;
    if (count >= 13) return COMPLIMENT::Great;
    if (count >= kComplimentMin) {
        static constexpr int32_t kDraw[] = {COMPLIMENT::Cool, COMPLIMENT::Good, COMPLIMENT::Nice};
        return kDraw[engine::Random::Range(0, 3)];
    }
    return -1;
}

// The counter starts at -1, so the first scoring turn only raises it to 0 and pays no bonus; the
// second raises it to 1 and starts the routine. A turn without pop points sets it back to -1. The
// counter indexes popComboMultiple, which has 11 entries, so the cap mBoosterComboCount must not
// exceed 10.
void BubblePuzzle::SetPopCombo() {
    ComboPopScore& record = mComboScore;
    if (record.popScore <= 0) {
        record.popCombo = -1;
    } else if (record.popCombo < mBoosterComboCount) {
        ++record.popCombo;
    }
    if (record.popScore > 0 && record.popCombo > 0) {
        CoroutineToolX::X_StartBoostCoroutine(this, kCoPopComboAnimation, CoPopComboAnimation(0));
    }
}

// Pop points decide the reset, not drop points: a turn that pops but drops nothing keeps the
// counter where it was. The counter stops at 2, the last index of dropComboMultiple. With 100 drop
// points each turn, the first drop pays no bonus, the second 400, the third and later ones 600.
void BubblePuzzle::SetDropCombo(float offsetTime) {
    ComboPopScore& record = mComboScore;
    if (record.popScore <= 0) {
        record.dropCombo = -1;
    } else if (record.dropScore > 0 && record.dropCombo <= 1) {
        ++record.dropCombo;
    }
    if (record.dropScore > 0 && record.dropCombo > 0) {
        CoroutineToolX::X_StartBoostCoroutine(this, kCoDropComboAnimation, CoDropComboAnimation(offsetTime));
    }
}

engine::Routine BubblePuzzle::CoPopComboAnimation(float) {
    const uint32_t generation = mLevelGeneration;
    const int32_t count = mMatchPump.matchCount;
    const int32_t kind = ComplimentKind(count);
    // A pop combo of fewer than six matched bubbles ends here, before the bonus; the drop routine
    // pays first and applies the limit only to the praise.
    if (count < kComplimentMin) co_return;
    // Position and bonus are worked out before the yield, because InitComboScore clears the sums
    // and positions at a new shot. With popScore 70 and popCombo 3 the bonus is 210.
    const engine::Vector3 at = GetComboPosition(mComboScore.popComboPositions);
    const int32_t bonus = mComboScore.popScore * mComboScore.popComboMultiple[static_cast<size_t>(mComboScore.popCombo)];
    co_yield CoroutineTool::waitForEndOfFrame;
    if (generation != mLevelGeneration) co_return;
    PayComboBonus(bonus, at);
    ShowCompliment(kind, at, kPopComplimentText);
}

engine::Routine BubblePuzzle::CoDropComboAnimation(float offsetTime) {
    const uint32_t generation = mLevelGeneration;
    // Bonus, count and position are all taken before the wait: a new shot within those 1.42 s or
    // more would otherwise change the amount paid.
    const int32_t bonus =
        mComboScore.dropScore * mComboScore.dropComboMultiple[static_cast<size_t>(mComboScore.dropCombo)];
    const int32_t count = mComboScore.dropCount;
    const engine::Vector3 at = GetComboPosition(mComboScore.dropComboPositions);
    co_yield engine::WaitForSeconds(offsetTime + kDropFallTime);
    if (generation != mLevelGeneration) co_return;
    PayComboBonus(bonus, at);
    // Drawn only after the level check, so a routine left over from an earlier level takes nothing
    // from the random stream.
    const int32_t kind = ComplimentKind(count);
    if (count < kComplimentMin) co_return;
    ShowCompliment(kind, at, kDropComplimentText);
}

void BubblePuzzle::PayComboBonus(int32_t bonus, const engine::Vector3& at) {
    if (BubbleComboHandler* label = BubbleComboHandler::Create(kGreatBoard.get())) {
        label->gameObject()->set_name(kComboName);
        engine::Transform* t = label->mTrans.get();
        t->set_position(at);
        t->set_localScale(engine::Vector3::one());
        label->SetData(GCOptimize::X_IntToString(bonus));
    }
    // The bonus counts even when no label could be created.
    mComboScore.score += bonus;
    ScoreChanged();
}

// Without a notice there is no sound either. The text offset is local to the notice, while the
// notice itself is placed in world space.
void BubblePuzzle::ShowCompliment(int32_t kind, const engine::Vector3& at, const engine::Vector3& textAt) {
    ComplimentEffect* notice = ComplimentEffect::Create(kGreatBoard.get(), kind);
    if (!notice) return;
    AudioSourceMgr::PlaySound(kComplimentSound, false, 0, 0, 0);
    if (engine::Transform* text = notice->mComboTrans.get()) {
        text->set_localPosition(textAt);
        text->set_localScale(engine::Vector3::one());
    }
    notice->mTrans->set_position(at);
    notice->Play();
}

void BubblePuzzle::ScoreChanged() {
    if (toolkit::Label* label = mComboText.get()) label->set_text(StrComboScore(mComboScore, false));
    if (BubbleProgress* gauge = mBubProgress.get()) gauge->SetProgress(mComboScore);
}

// Centre of the x range, just above the lowest y, at the smallest z. Positions (1, 5, 0) and (3,
// 4, 0) give (2, 4.02, 0). Coordinates must stay within ±999, or the start values win.
engine::Vector3 BubblePuzzle::GetComboPosition(std::span<const engine::Vector3> positions) {
    float minX = 999, maxX = -999, minY = 999, minZ = 999;
    for (const engine::Vector3& p : positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        minZ = std::min(minZ, p.z);
    }
    // No positions: the start values, so an empty list gives (0, 999.02, 999).
    return {(minX + maxX) / 2, minY + 0.02f, minZ};
}

// Empty unless endPopScore is set, so the label that ScoreChanged writes stays blank. With it set,
// 85 gives "85" and 1250 gives "1,250".
std::string BubblePuzzle::StrComboScore(const ComboPopScore& popScore, bool endPopScore) {
    if (!endPopScore) return {};
    if (popScore.score <= 99) return GCOptimize::X_IntToString(popScore.score);
    return FWStringBuilder::FormatString("{0:#,###}", popScore.score);
}

void BubblePuzzle::CheckComboBooster() { GenerateShooter(false, true); }

}  // namespace quillon
