#include "puzzle/board/EntityAIHandler.h"

#include <algorithm>

#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {
namespace {

constexpr int32_t kBarBackgroundAbove = 3;
constexpr int32_t kBarForegroundAbove = 4;

}  // namespace

void EntityAIHandler::FindParts(std::string_view bodyChild) {
    mTrans = transform();
    mSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), bodyChild);
    mAnimCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), bodyChild);
    if (toolkit::Sprite* body = mSprite.get()) mRelOffset = body->transform()->localPosition();
    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
    mLifeBar = KindViews::PartAt<toolkit::ProgressBar>(gameObject(), kLifeBarPath);
}

void EntityAIHandler::ShowLifeBar(bool show) {
    toolkit::ProgressBar* bar = mLifeBar.get();
    if (!bar) return;
    bar->gameObject()->SetActive(show);
    if (show) bar->set_value(HEALTH > 0 ? static_cast<float>(mLifeValue) / HEALTH : 0.0f);
}

void EntityAIHandler::Hitted(int32_t value) {
    if (WasAttacked()) {
        mBeHit = true;
        mLifeValue = std::max(0, mLifeValue - value);
        if (toolkit::ProgressBar* bar = mLifeBar.get()) {
            bar->set_value(HEALTH > 0 ? static_cast<float>(mLifeValue) / HEALTH : 0.0f);
        }
        OnHitted();
    }
    if (mLifeValue > 0) return;
    mCastRoundCount = 0;
    ShowLifeBar(false);
    if (gameObject()->activeInHierarchy()) PlaceholderLog::Add(this, "CoDead");
}

void EntityAIHandler::Reset() {
    OnDataExchange();
    mIsSpellCast = false;
    mBeHit = false;
    mIsNeighborPark = false;
    if (toolkit::Sprite* body = mSprite.get()) {
        body->set_color(engine::Color{});
        body->transform()->set_localPosition(mRelOffset);
        body->transform()->set_localRotation(engine::Quaternion::identity());
    }
    ShowLifeBar(true);
    CrossBoard::BossAIBubble_LockFrame(mAnimCtrl.get());
}

void EntityAIHandler::SetSpriteDepth(int32_t v) {
    if (toolkit::Sprite* body = mSprite.get()) {
        body->set_depth(v);
        body->set_color(engine::Color{});
    }
    if (toolkit::ProgressBar* bar = mLifeBar.get()) {
        if (toolkit::Widget* back = bar->backgroundWidget.get()) back->set_depth(v + kBarBackgroundAbove);
        if (toolkit::Widget* front = bar->foregroundWidget.get()) front->set_depth(v + kBarForegroundAbove);
    }
    OnSetSpriteDepth(v);
}

void EntityAIHandler::SetNeighborPark(bool flag) {
    mIsNeighborPark = flag;
    BubbleWidget* cell = mBubbleParent.get();
    if (!cell) return;
    const BubblePuzzle* puzzle = BubblePuzzle::main;
    cell->mHitBubble = flag && puzzle ? puzzle->moveShooter : engine::Ref<BubbleWidget>();
}

int32_t EntityAIHandler::GetIsBubbleType() const {
    const BubbleWidget* cell = mBubbleParent.get();
    return cell && cell->mBubbleInfo ? cell->mBubbleInfo->t : kNoCellKind;
}

}  // namespace quillon
