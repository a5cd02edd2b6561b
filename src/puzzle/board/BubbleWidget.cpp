/*
 * Keeps a pooled bubble view in step with its cell record: it finds the sprites once, binds a
 * record, layers, sizes and hides the sprites, and undoes it all when the view is disabled.
 * SetData resets the states and depth before DoDataExchange rebuilds the look. Kind queries read
 * the shared record, so a change made by the owner shows at once, while state queries read the
 * view's own mBubbleState. OnDisable finishes the tweens before it resets the sprites, so that the
 * next user of the view starts from a neutral one.
 */
#include "puzzle/board/BubbleWidget.h"

#include <cmath>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/board/TailParticleHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "tween/Tweens.h"
#include "ui/OrlUIPrefs.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

// The sprite on the child at `path` and its template depth.
void FindSprite(engine::GameObject* go, std::string_view path, engine::Ref<toolkit::Sprite>& sprite, int32_t& depth) {
    toolkit::Sprite* found = OrlUIPrefs::FindCallSprite(go, path);
    sprite = found;
    // With no sprite at the path the reference becomes empty and the depth keeps its earlier
    // value.
    if (found) depth = found->depth();
}

void ResetSprite(toolkit::Sprite* sprite) {
    if (!sprite) return;
    sprite->set_color(engine::Color{});
    engine::Transform* t = sprite->transform();
    t->set_localPosition(engine::Vector3::zero());
    t->set_localScale(engine::Vector3::one());
    t->set_localRotation(engine::Quaternion::identity());
}

void SizeSprite(toolkit::Sprite* sprite, int side) {
    if (!sprite) return;
    sprite->set_aspect(toolkit::Aspect::Free);
    sprite->SetDimensions(side, side);
}

// Rounds up to whole pixels, so 63.2 gives 64; a size that is already whole stays as it is.
int SideOf(float size) { return static_cast<int>(std::ceil(size)); }

// Tweens may be keyed by the sprite or by its transform, so both targets are completed.
void CompleteTweens(const toolkit::Sprite* sprite) {
    if (!sprite) return;
    tween::Tweens::Complete(sprite);
    tween::Tweens::Complete(sprite->transform());
}

}  // namespace

// Starts with an empty record, because the queries read mBubbleInfo without a null check, even
// before the first SetData.
BubbleWidget::BubbleWidget() : mBubbleInfo(std::make_shared<BubbleData::Bubble>()) {}

BubbleWidget* BubbleWidget::Create(engine::GameObject* parent) {
    BubbleWidget* view = PrefabPoolExtensions::Spawn<BubbleWidget>(parent, kTemplate, engine::Vector3::zero());
    if (view) view->mBossAIObj.reset();
    return view;
}

engine::GameObject* BubbleWidget::CreateShell(engine::GameObject* parent) {
    return PrefabPoolExtensions::SpawnGameObject(parent, kShellTemplate);
}

void BubbleWidget::Awake() {
    mTrans = transform();
    // The depths read here are the template's own. They must be taken before SetDepthOffset first
    // changes the sprites, since later depths are counted from them.
    FindSprite(gameObject(), kMainSpritePath, mBubbleSprite, mDepthSprite);
    FindSprite(gameObject(), kSecondSpritePath, mBubbleSprite2, mDepthSprite2);
    FindSprite(gameObject(), kInnerSpritePath, mBubbleInSpr, mDepthInSpr);
    GameObjectUniqueIDStr = WidgetTweenExtension::ObjectKey(gameObject());
}

void BubbleWidget::OnEnable() {
    StopAllCoroutines();
    mTrans = transform();
}

void BubbleWidget::OnDisable() {
    // Completing moves tweened values to their end, so it has to come before InitSprite; the other
    // way round, the end values would overwrite the reset. Kill then removes what is still
    // registered under the key.
    tween::Tweens::Complete(GameObjectUniqueIDStr);
    tween::Tweens::Kill(GameObjectUniqueIDStr);
    CompleteTweens(mBubbleInSpr.get());
    CompleteTweens(mBubbleSprite.get());
    CompleteTweens(mBubbleSprite2.get());
    tween::Tweens::Complete(transform());
    InitSprite();
    InitBossAIObj();
    StopTail();
}

void BubbleWidget::SetData(const BubblePtr& info, int32_t initState, int32_t depth) {
    mBrokenState = BrokenState::Full;
    mBubbleState = BubbleState::Stay;
    // A view always holds a record; none is bad input and binds an empty one.
    mBubbleInfo = info ? info : std::make_shared<BubbleData::Bubble>();
    mPlaneProxies = {};
    matchedColor = -1;
    // Stored before the rebuild, so that Dm, Ds and Di already give the new layer there.
    SetDepthOffset(depth);
    if (const BubblePuzzle* puzzle = BubblePuzzle::main) {
        mEffectBoard = puzzle->kEffectBoard;
        mGoodJobEtc = puzzle->kGreatBoard;
    } else {
        // Without a running puzzle, bursts and score labels share the view's parent; a view with
        // no parent has neither.
        engine::Transform* parent = transform()->parent();
        mEffectBoard = parent ? parent->gameObject() : nullptr;
        mGoodJobEtc = mEffectBoard;
    }
    DoDataExchange();
    if (initState == BubbleState::Copy) AnimationCopy();
}

// Adds the offset to the template depth and not to the current one, so repeated calls do not pile
// up: a template depth of 3 gives 23 at offset 20 and 3 again at offset 0.
void BubbleWidget::SetDepthOffset(int32_t value) {
    mDepthOffset = value;
    if (toolkit::Sprite* inner = mBubbleInSpr.get()) inner->set_depth(mDepthInSpr + value);
    if (toolkit::Sprite* main = mBubbleSprite.get()) main->set_depth(mDepthSprite + value);
    if (toolkit::Sprite* second = mBubbleSprite2.get()) second->set_depth(mDepthSprite2 + value);
}

// The cell comes from the bound record, so x and y must hold the target cell before this call.
void BubbleWidget::SetReStayPosition() {
    engine::Vector3 centre = BubblesFooter::coordinate.PuzzleToWorld(GetIsPoint(), true);
    centre.z = 0;
    transform()->set_localPosition(centre);
    mBubbleState = BubbleState::Stay;
}

void BubbleWidget::InitSprite() {
    for (toolkit::Sprite* sprite : {mBubbleInSpr.get(), mBubbleSprite.get(), mBubbleSprite2.get()}) {
        ResetSprite(sprite);
        ShowSprite(sprite, false);
    }
    SetUnifiedBubbleSize(std::ceil(BubblesFooter::PixelSizeF));
}

// During a rebuild the wish is only noted, and the last one for a sprite wins: hidden first and
// shown later ends as shown, without touching the sprite in between. The null check also protects
// the comparisons below, where a missing sprite would equal an empty reference.
void BubbleWidget::ShowSprite(toolkit::Sprite* sprite, bool shown) {
    if (!sprite) return;
    if (!mRebuilding) {
        OrlUIPrefs::SetSpriteObvious(sprite, shown);
        return;
    }
    if (sprite == mBubbleInSpr.get()) mShownAfterRebuild[0] = shown;
    if (sprite == mBubbleSprite.get()) mShownAfterRebuild[1] = shown;
    if (sprite == mBubbleSprite2.get()) mShownAfterRebuild[2] = shown;
}

// Dropping the reference after the return makes a second call harmless; the same object is not
// given to the pool twice.
void BubbleWidget::InitBubbleEtc() {
    if (engine::GameObject* etc = mBubbleEtc.get()) PrefabPoolExtensions::GreenRecycle(etc);
    mBubbleEtc.reset();
}

void BubbleWidget::InitAnimator() {
    if (engine::Animator* controller = animator.get()) PrefabPoolExtensions::GreenRecycle(controller->gameObject());
    animator.reset();
}

// Only forgets the monster without telling it; InitDropObjAI is the variant that reports the loss.
void BubbleWidget::InitBossAIObj() { mBossAIObj.reset(); }

void BubbleWidget::SetUnifiedBubbleSize(float size) {
    const int side = SideOf(size);
    SizeSprite(mBubbleInSpr.get(), side);
    SizeSprite(mBubbleSprite.get(), side);
    SizeSprite(mBubbleSprite2.get(), side);
}

// Resizes the main sprite alone; the inner and second sprites keep the size from
// SetUnifiedBubbleSize.
void BubbleWidget::SetColorBubbleSize(float size) { SizeSprite(mBubbleSprite.get(), SideOf(size)); }

void BubbleWidget::ParentHasChanged() {
    if (!destroyed() && gameObject()) toolkit::Widget::MarkParentAsChanged(gameObject());
}

void BubbleWidget::InitDropObjAI() {
    // The reference is cleared before the callbacks, so a handler that looks back at this bubble
    // finds it already released. A Glowworm gets the hit first and then, like other holders, the
    // drop.
    EntityAIHandler* holder = mBossAIObj.get();
    mBossAIObj.reset();
    if (holder && holder->GetIsBubbleType() == BubbleType::Glowworm) holder->OnMatchHitted(this);
    if (holder) holder->OnHeldDropped(this);
}

bool BubbleWidget::GetIsStay() const { return mBubbleState == BubbleState::Stay; }
bool BubbleWidget::GetIsMatch() const { return mBubbleState == BubbleState::Match; }
bool BubbleWidget::GetIsLink() const { return mBubbleState == BubbleState::Link; }
bool BubbleWidget::GetIsUnlink() const { return mBubbleState == BubbleState::Unlink; }
bool BubbleWidget::GetIsFly() const { return mBubbleState == BubbleState::Fly; }
bool BubbleWidget::GetIsNormal() const { return mBubbleInfo->t == BubbleType::Normal; }
bool BubbleWidget::GetIsColorBottle() const { return mBubbleInfo->t == BubbleType::ColorBottle; }
bool BubbleWidget::GetIsColorMine() const { return mBubbleInfo->t == BubbleType::ColorMine; }
bool BubbleWidget::GetIsGhostDisable() const { return mBubbleInfo->t == BubbleType::GhostDisable; }
bool BubbleWidget::GetIsLargeBalloonBoxing() const { return mBubbleInfo->t == BubbleType::BoxingLargeBalloon; }
bool BubbleWidget::GetIsWoodBoxing() const { return mBubbleInfo->t == BubbleType::BoxingWood; }
bool BubbleWidget::GetIsIceBoxing() const { return mBubbleInfo->t == BubbleType::BoxingIceCube; }
bool BubbleWidget::GetIsBossAIBoxing() const { return mBubbleInfo->t == BubbleType::BoxingAI; }
// The next three queries leave the grouping of kinds to BubblePuzzle, so views and puzzle follow
// one rule.
bool BubbleWidget::GetIsRocketBubble() const { return BubblePuzzle::IsRocketBubble(mBubbleInfo->t); }
bool BubbleWidget::GetIsPaperPlane() const { return BubblePuzzle::IsPaperPlane(mBubbleInfo->t); }
bool BubbleWidget::GetIsItemSpecial() const { return BubblePuzzle::IsItemBubble(mBubbleInfo->t); }

BlockPoint BubbleWidget::GetIsPoint() const { return {mBubbleInfo->x, mBubbleInfo->y}; }

float BubbleWidget::GetIsShootScale() { return BubblesFooter::zoom * BubblesFooter::zoomTree; }

bool BubbleWidget::ParabolaIsLargeBubble() const {
    const int32_t t = mBubbleInfo->t;
    // Besides the large balloon itself, the proxy kinds 40, 41 and 42 count as large. BoxingAI,
    // 43, is not in the list.
    return CrossBoard::IsLargeGridBalloon(mBubbleInfo.get()) || t == BubbleType::BoxingLargeBalloon ||
           t == BubbleType::BoxingWood || t == BubbleType::BoxingIceCube;
}

bool BubbleWidget::HasTail() const { return static_cast<bool>(tailParticle); }

void BubbleWidget::AnimationBloodFillPang() { PlaceholderLog::Add(this, "AnimationBloodFillPang"); }



void BubbleWidget::StartTail() {
    PlaceholderLog::Add(this, "StartTail");
    // A trail still held is reused. Old or new, it is cleared below before the shot.
    if (!tailParticle) {
        if (TailParticleHandler* tail = TailParticleHandler::Create(gameObject())) {
            tailParticle = tail;
            tail->gameObject()->set_name("Tail");
            tail->transform()->set_localPosition(engine::Vector3::zero());
            tail->transform()->set_localScale(engine::Vector3::one());
        }
    }
    if (TailParticleHandler* tail = tailParticle.get()) tail->Clear();
}

void BubbleWidget::StopTail() {
    PlaceholderLog::Add(this, "StopTail");
    // Trails are not pooled.
    if (TailParticleHandler* tail = tailParticle.get()) engine::Object::Destroy(tail->gameObject());
    tailParticle.reset();
}

}  // namespace quillon
