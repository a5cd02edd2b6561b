// The kind tests that take view objects: the board's and the puzzle controller's.
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {
namespace {

// Gives -1 when the view or its record is missing, so callers can compare kinds without null
// checks of their own.
int32_t KindOf(const BubbleWidget* view) { return view && view->mBubbleInfo ? view->mBubbleInfo->t : -1; }

// No cover, or a rope: the only cover that lets shots through and cells be taken.
bool OpenCover(const BubbleWidget* cover) { return !cover || KindOf(cover) == BubbleType::Rope; }

}  // namespace

// False without a cover, whereas OpenCover accepts a missing cover as well as a rope.
bool CrossBoard::IsCoverFixedType(const BubbleWidget* cover) { return KindOf(cover) == BubbleType::Rope; }

bool CrossBoard::IsOvergoType(const BubbleWidget* cover, const BubbleWidget* bubble) {
    if (!bubble || !OpenCover(cover)) return false;
    const int32_t t = KindOf(bubble);
    return t == BubbleType::GoldCoin || t == BubbleType::JuiceCupItem || t == BubbleType::Waterballoon;
}

bool CrossBoard::IsReplaceableType(const BubbleWidget* cover, const BubbleWidget* bubble) {
    if (!bubble || !OpenCover(cover)) return false;
    switch (KindOf(bubble)) {
        case BubbleType::Cloud:
        case BubbleType::GhostDisable:
        case BubbleType::BalloonBomb:
        case BubbleType::BalloonRocket:
        case BubbleType::BalloonRainbow:
            return true;
        default:
            return false;
    }
}

// Goes by the attached boss object, not by the kind in the record.
bool CrossBoard::IsTreeGrabType(const BubbleWidget* bubble) { return bubble && bubble->mBossAIObj; }

// The match state is looked at first; a bubble in another state still counts if its kind is a
// destroy type.
bool BubblePuzzle::IsAroundMatchState(const BubbleWidget* bubble) {
    if (!bubble) return false;
    switch (bubble->mBubbleState) {
        case BubbleState::LightningMatch:
        case BubbleState::BombMatch:
        case BubbleState::RocketMatch:
            return true;
        default:
            return IsDestroyType(KindOf(bubble));
    }
}

// Any cover other than a rope or rotary wheel can be deleted, whatever lies under it. Under those
// two the bubble decides: the cover stays over a Copy, over a Normal bubble whose colour is
// cTwoColorMin or higher, and over an IceCube whose broken state is past Damage. With no bubble,
// or one without a record, the cover can go.
bool BubblePuzzle::IsDeleteCover(const BubbleWidget* cover, const BubbleWidget* bubble) {
    if (!cover) return false;
    const int32_t coverKind = KindOf(cover);
    if (coverKind != BubbleType::Rope && coverKind != BubbleType::RotaryWheel) return true;
    if (!bubble || !bubble->mBubbleInfo) return true;
    switch (bubble->mBubbleInfo->t) {
        case BubbleType::Copy:
            return false;
        case BubbleType::Normal:
            return bubble->mBubbleInfo->c < CrossBoard::cTwoColorMin;
        case BubbleType::IceCube:
            // An ordered comparison, so it depends on the numeric order of the BrokenState values.
            return bubble->mBrokenState <= BrokenState::Damage;
        default:
            return true;
    }
}

}  // namespace quillon
