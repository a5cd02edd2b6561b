// The pop routines of the view object and the bursts they spawn. Each routine runs on the
// puzzle's object; the puzzle's completion decides whether the view goes back to the pool.
#include <cmath>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/GCOptimize.h"
#include "puzzle/board/BubbleComboHandler.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BurningBigHandler.h"
#include "puzzle/board/BurningSmallHandler.h"
#include "puzzle/board/ColorBottleCrashHandler.h"
#include "puzzle/board/ColorMineCrashHandler.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/FruitBoxEffectHandler.h"
#include "puzzle/board/IceCubeCrashHandler.h"
#include "puzzle/board/LadybugCrashHandler.h"
#include "puzzle/board/LightningCrashHandler.h"
#include "puzzle/board/MatchAnimationHandler.h"
#include "puzzle/board/PaperPlaneCrashHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/board/WaterBombPangHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/BubbleSound.h"
#include "tween/Tweens.h"

namespace quillon {
namespace {

void Play(int32_t id) { AudioSourceMgr::PlaySound(id, false, -1, -1, 0); }

// A burst under `parent` at `at`; none when the pool gives none.
template <class H>
H* Placed(H* burst, const engine::Vector3& at, bool unitScale = false) {
    // A missing burst is passed through as null, so the callers can create, place and test it in
    // one condition.
    if (!burst) return nullptr;
    burst->transform()->set_position(at);
    if (unitScale) burst->transform()->set_localScale(engine::Vector3::one());
    return burst;
}
// A burst moved to the top of the scene, so it stays where it started while the board scrolls.
template <class H>
H* Detached(H* burst, const engine::Vector3& at) {
    if (!burst) return nullptr;
    // The parent goes first. Without one the local scale is also the world scale, so setting it to
    // one gives the burst its plain size whatever the board's scale was.
    burst->transform()->SetParent(nullptr);
    return Placed(burst, at, true);
}

// The hits that take only one colour off a two-colour bubble in CoAnimationMatch. After another
// kind of hit such a bubble is not split.
bool IsColorHit(int32_t hitKind) {
    return hitKind == BubbleType::Normal || hitKind == BubbleType::Rainbow || hitKind == BubbleType::ColorMine ||
           hitKind == BubbleType::PaperPlane;
}
bool IsWoodKind(int32_t t) { return t == BubbleType::Wood || t == BubbleType::BoxingWood; }

}  // namespace

// The shared end of the pop routines. Points count only if isScore is set and mMatchScore is
// positive; otherwise no label appears, but the callback still runs with 0, so the puzzle hears of
// each finished pop.
engine::Routine BubbleWidget::CoReport(bool isScore, ReturnPoint returnPoint) {
    const int32_t points = isScore && mMatchScore > 0 ? mMatchScore : 0;
    if (points > 0) {
        if (BubbleComboHandler* label = BubbleComboHandler::Create(mGoodJobEtc.get())) {
            label->transform()->set_position(transform()->position());
            label->SetData(GCOptimize::X_IntToString(points));
        }
    }
    co_yield CoroutineTool::waitForEndOfFrame;
    // Nothing of the view may be used after this call, as the completion may return it to the
    // pool.
    if (returnPoint) returnPoint(this, points);
}

void BubbleWidget::AnimationWaterBombPang() {
    PlaceholderLog::Add(this, "AnimationWaterBombPang");
    if (auto* burst = Placed(WaterBombPangHandler::Create(mEffectBoard.get()), transform()->position())) burst->Play();
}

void BubbleWidget::AnimationBurningSmall() {
    PlaceholderLog::Add(this, "AnimationBurningSmall");
    if (auto* burst = Detached(BurningSmallHandler::Create(mEffectBoard.get()), transform()->position())) burst->Play();
}

void BubbleWidget::AnimationLightningCrash() {
    if (auto* burst = Placed(LightningCrashHandler::Create(mEffectBoard.get()), transform()->position(), true)) {
        burst->Play();
    }
}

void BubbleWidget::AnimationColorBottleCrash() {
    // Bursts in matchedColor, the same field that CoAnimationMatch writes into the record for a
    // ColorBottleMatch.
    if (auto* burst = Placed(ColorBottleCrashHandler::Create(mEffectBoard.get()), transform()->position())) {
        burst->Play(matchedColor);
    }
}

void BubbleWidget::AnimationBurningBig() {
    if (auto* burst = Detached(BurningBigHandler::Create(mEffectBoard.get()), transform()->position())) {
        burst->Play();
    }
}

void BubbleWidget::AnimationCloudSmall() {
    if (auto* burst = Placed(MatchAnimationHandler::Create(mEffectBoard.get()), transform()->position())) {
        burst->PlayCloudEffect();
    }
}

// matchColor counts only for a fusion match, where the record already holds the colour that stays.
// Otherwise the burst takes the low digit of the record's colour: 23 bursts in 3.
void BubbleWidget::AnimationJuiceSmall(bool isFusionMatch, int32_t matchColor) {
    if (auto* burst = Placed(MatchAnimationHandler::Create(mEffectBoard.get()), transform()->position())) {
        burst->Play(isFusionMatch ? matchColor : mBubbleInfo->c % 10);
    }
}

void BubbleWidget::AnimationIceCube() {
    engine::Vector3 at = transform()->position();
    // The ice is drawn by the extra object, which may sit away from the view's own centre, so the
    // burst follows it if there is one.
    if (mBubbleEtc) at = mBubbleEtc->transform()->position();
    if (auto* burst = Placed(IceCubeCrashHandler::Create(mEffectBoard.get()), at)) burst->Play();
}

void BubbleWidget::AnimationWood() {
    const engine::Vector3 at = mBubbleSprite ? mBubbleSprite->transform()->position() : transform()->position();
    if (auto* burst = Placed(MatchAnimationHandler::Create(mEffectBoard.get()), at)) {
        // For the wood kinds c is the material, not a colour: 0 is stone, another value is wood.
        if (mBubbleInfo->c != 0) {
            burst->PlayWoodEffect();
        } else {
            burst->PlayStoneEffect();
        }
    }
}

void BubbleWidget::AnimationRainbow() {
    const engine::Vector3 at = mBubbleSprite ? mBubbleSprite->transform()->position() : transform()->position();
    if (auto* burst = Placed(MatchAnimationHandler::Create(mEffectBoard.get()), at)) burst->Play(0);
}

void BubbleWidget::AnimationLeavesCrash() {
    if (auto* burst = Placed(LadybugCrashHandler::Create(mEffectBoard.get()), transform()->position())) burst->Play();
}

void BubbleWidget::AnimationFruitBoxEffect() {
    if (auto* burst = Placed(FruitBoxEffectHandler::Create(mEffectBoard.get()), transform()->position())) {
        burst->StopEffect();
        burst->PlayEffect();
    }
}

void BubbleWidget::AnimationColorMineTrail() {
    const BubbleWidget* hit = mHitBubble.get();
    // The trail is placed at this bubble and told where the hitting one is. If that one is gone,
    // both ends fall on this bubble.
    const engine::Vector3 from = hit ? hit->transform()->position() : transform()->position();
    if (auto* burst = Detached(ColorMineCrashHandler::Create(mEffectBoard.get()), transform()->position())) {
        burst->Play(from, 2);
    }
}

// Sends a plane from the given point to this bubble and returns how many seconds the caller has to
// wait for it: the flat distance plus 1. From (0, 0) to (0.3, 0.4) that is 1.5 s. The time is
// returned even if the pool gives no plane, so the pop goes on regardless.
float BubbleWidget::AnimationPaperPlaneCrash(const engine::Vector3& from) {
    Play(705);
    const engine::Vector3 to = transform()->position();
    const float d = std::hypot(to.x - from.x, to.y - from.y);
    if (auto* burst = Detached(PaperPlaneCrashHandler::Create(mEffectBoard.get()), from)) burst->Play(to, d);
    return d + 1;
}

// Shows the pattern of the pop routines: finish running tweens, wait for this bubble's turn,
// burst, then end through CoReport. efxSoundIndex is only a switch here and in the ice and cloud
// pops: above 0 the kind's fixed sound plays, whatever the number.
engine::Routine BubbleWidget::CoAnimationLeaves(float offsetTime, int32_t efxSoundIndex, bool isScore,
                                                ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    ShowSprite(mBubbleSprite.get(), false);
    AnimationLeavesCrash();
    if (efxSoundIndex > 0) Play(BubbleSound::LEAVES);
    // Holds the report back so the leaves can be seen before the completion takes the view.
    co_yield CoroutineTool::waitForSeconds_0_42;
    co_yield CoReport(isScore, returnPoint);
}

engine::Routine BubbleWidget::CoAnimationIceCube(float offsetTime, int32_t efxSoundIndex, bool isScore,
                                                 ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    // The view is not hidden here, unlike in the leaves and cloud pops; it stays visible until the
    // completion deals with it.
    AnimationIceCube();
    if (efxSoundIndex > 0) Play(BubbleSound::ICE_CUBE);
    co_yield CoReport(isScore, returnPoint);
}

engine::Routine BubbleWidget::CoAnimationCloud(float offsetTime, int32_t efxSoundIndex, bool isScore,
                                               ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    ShowSprite(mBubbleSprite.get(), false);
    AnimationCloudSmall();
    if (efxSoundIndex > 0) Play(BubbleSound::BUBBLE_POP);
    co_yield CoReport(isScore, returnPoint);
}

// A pop without burst or sound. Only fixed covers and the RotaryWheel hide their sprite; other
// kinds keep it showing until the completion.
engine::Routine BubbleWidget::CoAnimationCoverMatch(float offsetTime, bool isScore, ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    const int32_t t = mBubbleInfo->t;
    if (CrossBoard::IsCoverFixedType(this) || t == BubbleType::RotaryWheel) ShowSprite(mBubbleSprite.get(), false);
    co_yield CoReport(isScore, returnPoint);
}

// For kinds with nothing of their own to show: it keeps their turn in the pop order and reports.
engine::Routine BubbleWidget::CoAnimationEtc(float offsetTime, bool isScore, ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    co_yield CoReport(isScore, returnPoint);
}

// The pop of a bubble the shot passes through, one frame after the call instead of after an
// offset. The log entry carries isScore in its sign: index 12 is recorded as 12 when it scores and
// as -12 when it does not. Above 0 the index switches on the sound, which is chosen by kind.
engine::Routine BubbleWidget::CoAnimationOvergo(int32_t efxSoundIndex, bool isScore, ReturnPoint returnPoint) {
    // Recorded for the flight's tests, which see a pass-through pop by it.
    PlaceholderLog::Add(this, "CoAnimationOvergo", isScore ? efxSoundIndex : -efxSoundIndex);
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::waitForEndOfFrame;
    ShowSprite(mBubbleSprite.get(), false);
    const int32_t t = mBubbleInfo->t;
    if (efxSoundIndex > 0) {
        switch (t) {
            case BubbleType::GoldCoin: Play(BubbleSound::GOLD_COIN); break;
            case BubbleType::FruitPackItem: Play(BubbleSound::BOX); break;
            case BubbleType::JuiceCupItem: Play(BubbleSound::JUICE); break;
            case BubbleType::Waterballoon: Play(BubbleSound::WATER_POP); break;
            case BubbleType::BalloonBomb:
            case BubbleType::BalloonRocket:
            case BubbleType::BalloonRainbow: BubbleSound::HitBalloonItem(); break;
            default: Play(BubbleSound::BUBBLE_POP); break;
        }
    }
    if (t == BubbleType::Cloud) {
        AnimationCloudSmall();
    } else if (BubblePuzzle::IsItemPlusBubble(t)) {
        AnimationWaterBombPang();
        // The collected icon reports its arrival by kind alone, through a function that needs no
        // view, so this one may go back to the pool while the icon is still flying.
        AnimationItemCrash();
    } else if (t == BubbleType::FruitPackItem) {
        AnimationFruitBoxEffect();
    } else {
        AnimationWaterBombPang();
    }
    co_yield CoReport(isScore, returnPoint);
}

// The pop of the special bubbles themselves. What they do to their neighbours is shown by those
// bubbles' own CoAnimationMatch. A kind without a case only reports.
engine::Routine BubbleWidget::CoAnimationSpecialMatch(float offsetTime, bool isScore, ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    const BubbleWidget* hit = mHitBubble.get();
    switch (mBubbleInfo->t) {
        case BubbleType::Lightning:
            Play(BubbleSound::LIGHTNING);
            AnimationLightningCrash();
            // Only the lightning delays its report, so its burst gets time on screen.
            co_yield CoroutineTool::waitForSeconds_0_42;
            break;
        case BubbleType::Bomb:
            Play(BubbleSound::BOMB);
            AnimationBurningBig();
            break;
        case BubbleType::Rainbow:
            Play(BubbleSound::BUBBLE_POP);
            AnimationRainbow();
            break;
        case BubbleType::ColorBottle:
            Play(BubbleSound::BOTTLE_POP);
            // The bottle breaks in colour only against a Normal bubble that is still bound to a
            // record. With another hit, or none, it takes the plain water burst.
            if (hit && hit->mBubbleInfo && hit->mBubbleInfo->t == BubbleType::Normal) {
                AnimationColorBottleCrash();
            } else {
                AnimationWaterBombPang();
            }
            break;
        // Sound only: each bubble the mine matches draws its own trail in AnimationColorMineTrail.
        case BubbleType::ColorMine: Play(BubbleSound::MINEBOMB); break;
        // No sound here, because AnimationPaperPlaneCrash plays one for each plane it sends.
        case BubbleType::PaperPlane: AnimationWaterBombPang(); break;
        case BubbleType::WaterBomb:
            Play(BubbleSound::WATERBOMB);
            AnimationWaterBombPang();
            break;
        default: break;
    }
    co_yield CoReport(isScore, returnPoint);
}

// The burst of an ordinary match, chosen by the hitting kind first and by this bubble's kind
// second. The pool may give no burst; the sounds of the cloud and the remaining kinds play all the
// same.
void BubbleWidget::MatchBurst(int32_t hitKind, bool recolour, int32_t& matchColor) {
    const int32_t t = mBubbleInfo->t;
    const bool colorKind = CrossBoard::IsColorType(t);
    // After a recolour the record already holds the colour that stays, so the caller's matchColor,
    // the lost one, must survive. Otherwise the bubble bursts in its own low digit.
    if (colorKind && !recolour) matchColor = mBubbleInfo->c % 10;
    MatchAnimationHandler* burst = Placed(MatchAnimationHandler::Create(mEffectBoard.get()), transform()->position());
    // A rocket overrides the bubble's own look: wood and stone splinter, everything else, coloured
    // bubbles included, gets the cloud effect. No sound is added on this path.
    if (hitKind == BubbleType::Rocket) {
        if (!burst) return;
        if (!IsWoodKind(t)) {
            burst->PlayCloudEffect();
        } else if (mBubbleInfo->c != 0) {
            burst->PlayWoodEffect();
        } else {
            burst->PlayStoneEffect();
        }
        return;
    }
    // Lightning and water bomb play their own sound once in CoAnimationSpecialMatch, so the
    // bubbles they take stay silent here.
    const bool quiet = hitKind == BubbleType::Lightning || hitKind == BubbleType::WaterBomb;
    if (colorKind) {
        if (burst) burst->Play(matchColor);
    } else if (t == BubbleType::Cloud) {
        if (!quiet) Play(BubbleSound::BUBBLE_POP);
        if (burst) burst->PlayCloudEffect();
    } else {
        if (!quiet) Play(BubbleSound::WATER_POP);
        if (burst) burst->Play(7);
    }
}

// Settles what the match does to the bubble before the wait: the record's new colour, the hit on a
// monster and the facts about the hitting bubble. After the wait the state picks the burst. A
// recoloured bubble goes through the same bursts but is bound again at the end instead of being
// used up.
engine::Routine BubbleWidget::CoAnimationMatch(float offsetTime, bool isScore, int32_t matchColor,
                                               ReturnPoint returnPoint) {
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    const BubbleWidget* hit = mHitBubble.get();
    // Kind and position of the hitting bubble are read before the wait and its pointer is not used
    // after it. No hit counts as Normal, so a two-colour bubble matched without one still loses
    // just one colour.
    const int32_t hitKind = hit && hit->mBubbleInfo ? hit->mBubbleInfo->t : BubbleType::Normal;
    // Kept in a copy, because mBubbleState may change while the routine waits.
    const int32_t state = mBubbleState;
    bool recolour = false;
    const int32_t c = mBubbleInfo->c;
    if (c >= 10 && mBubbleInfo->t == BubbleType::Normal && IsColorHit(hitKind)) {
        // The bubble loses the matched colour, keeps the other and bursts in the lost one.
        recolour = true;
        // The low digit is one colour and the tens digit minus 1 the other: 23 holds 3 and 1.
        // Matched in 1 it becomes 3 and bursts in 1; matched in 3 it becomes 1 and bursts in 3. A
        // matchColor that is neither is treated as the low digit. The record changes before the
        // wait, so whoever reads it meanwhile finds the colour that stays.
        const int32_t j = c % 10;
        const int32_t k = std::max(0, c / 10 - 1);
        if (k == matchColor) {
            mBubbleInfo->c = j;
        } else {
            mBubbleInfo->c = k;
            matchColor = j;
        }
    } else if (state == BubbleState::ColorBottleMatch) {
        recolour = true;
        // The bottle replaces the whole colour, so a two-colour bubble comes out with matchedColor
        // alone.
        mBubbleInfo->c = matchedColor;
    }
    // Where the plane starts: it goes back to the pool before the wait is over.
    const engine::Vector3 hitAt = hit ? hit->transform()->position() : transform()->position();
    // A recoloured bubble stays on the board and keeps its monster for a later match. Otherwise
    // the member is emptied before the call, so the monster takes one hit even if its handler
    // leads back to this bubble.
    if (!recolour && mBossAIObj) {
        EntityAIHandler* monster = mBossAIObj.get();
        mBossAIObj.reset();
        monster->OnMatchHitted(this);
    }
    co_yield CoroutineTool::GetWaitForSeconds(offsetTime);
    BubblePuzzle* pc = CrossBoard::PC();
    // Copied here because the mine and plane branches wait again before they finish, and the cover
    // effect belongs to the cell held at this point.
    const BlockPoint cell{mBubbleInfo->x, mBubbleInfo->y};
    if (state == BubbleState::ColorMineMatch) {
        AnimationColorMineTrail();
        if (pc) pc->MatchCoverEffect(cell.x, cell.y);
        co_yield CoroutineTool::waitForSeconds_0_42;
    } else if (state == BubbleState::BombMatch) {
        // A bomb leaves wood and coloured bubbles their own burst and gives pass-through kinds and
        // BoxingAI the water one; the rest burn.
        const int32_t t = mBubbleInfo->t;
        if (IsWoodKind(t)) {
            AnimationWood();
        } else if (CrossBoard::IsColorType(t)) {
            AnimationJuiceSmall(false, matchColor);
        } else if (CrossBoard::IsOvergoType(nullptr, this) || t == BubbleType::BoxingAI) {
            AnimationWaterBombPang();
        } else {
            AnimationBurningSmall();
        }
    } else if (state == BubbleState::PaperPlaneMatch) {
        const float flight = AnimationPaperPlaneCrash(hitAt);
        // The cover effect and the burst come after the flight, so nothing breaks before the plane
        // arrives. The mine has no such flight and affects the covers at once.
        co_yield CoroutineTool::GetWaitForSeconds(flight);
        if (pc) pc->MatchCoverEffect(cell.x, cell.y);
        if (CrossBoard::IsColorType(mBubbleInfo->t)) {
            Play(605);
            // recolour makes the burst use matchColor, the colour just lost, and not the one now
            // in the record.
            AnimationJuiceSmall(recolour, matchColor);
            if (pc) pc->PaperPlaneCrashWithGridUnlinkLargeBalloon(this);
        }
    } else if (hitKind != BubbleType::ColorBottle) {
        MatchBurst(hitKind, recolour, matchColor);
    }
    // Binds the record again so the view shows the remaining colour and rests as an ordinary
    // bubble. It follows the bursts and waits, so the old look lasts until then. The report still
    // goes out, and the puzzle's completion has to tell a recoloured bubble from a popped one.
    if (recolour) SetData(mBubbleInfo, BubbleState::Stay, 0);
    co_yield CoReport(isScore, returnPoint);
}

}  // namespace quillon
