/*
 * Alternates between counting and glowing. Update adds up mTime while mIsAnimation is false, then
 * starts the glow sequence, whose completion calls StartAnimation and so begins the next count.
 * StartShine and StopShine both register their sequence under mKey and first kill what runs there,
 * so one sequence at a time drives the glow's alpha. Awake sets that key, so it must run before
 * either of them.
 */
#include "puzzle/board/ColorMineHandler.h"

#include "app/GCOptimize.h"
#include "engine/Time.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"

namespace quillon {

ColorMineHandler* ColorMineHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ColorMineHandler>(parent, kTemplate);
}

void ColorMineHandler::Awake() {
    mTransformCache = transform();
    mColorMine = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mGlow = KindViews::PartAt<toolkit::Sprite>(gameObject(), "GLOW");
    mKey = GCOptimize::X_IntToString(GetInstanceID());
    if (toolkit::Sprite* glow = mGlow.get()) glow->set_alpha(0);
}

void ColorMineHandler::OnEnable() {
    // Dark at once, as a view reused from the pool may still be lit from its last use.
    if (toolkit::Sprite* glow = mGlow.get()) glow->set_alpha(0);
    StopShine();
}

void ColorMineHandler::Update() {
    if (mIsAnimation) return;
    // The sum is tested in the same frame: 0.98 plus a frame of 0.03 gives 1.01 and starts the
    // glow now, while exactly 1 waits one more frame.
    if (mTime <= kCount) mTime += engine::Time::deltaTime();
    if (mTime > kCount) {
        StartShine();
        mIsAnimation = true;
    }
}

void ColorMineHandler::SetSprite(std::string_view file) { KindViews::SetNaturalSprite(mColorMine.get(), file); }

void ColorMineHandler::StartAnimation() {
    mTime = 0;
    mIsAnimation = false;
}

void ColorMineHandler::StopAnimation() {
    // Set before the fade-out so that Update starts no new glow meanwhile, and so that
    // StopShineCallback clears the count when the fade ends.
    mIsAnimation = true;
    StopShine();
}

tween::Tween ColorMineHandler::Fade(float alpha) {
    engine::Ref<toolkit::Sprite> glow = mGlow;
    // The start value is read from the sprite, so a half-lit glow fades from where it is instead
    // of jumping. A missing sprite reads as 0 and is not written.
    return tween::Tweens::ToFloat(
               [glow] {
                   toolkit::Sprite* s = glow.get();
                   return s ? s->alpha() : 0.0f;
               },
               [glow](float a) {
                   if (toolkit::Sprite* s = glow.get()) s->set_alpha(a);
               },
               alpha, kFade)
        .SetEase(tween::Ease::Linear);
}

void ColorMineHandler::StartShine() {
    tween::Tweens::Kill(mKey);
    engine::Ref<ColorMineHandler> self(this);
    // The fade-out inserted at 4 s ends at 5 s; with the second of counting before it, a whole
    // cycle takes about 6 s.
    tween::Tweens::NewSequence().Insert(0, Fade(1)).Insert(kFadeOutAt, Fade(0)).SetId(mKey).OnComplete([self] {
        if (ColorMineHandler* mine = self.get()) mine->StartAnimation();
    });
}

void ColorMineHandler::StopShine() {
    tween::Tweens::Kill(mKey);
    engine::Ref<ColorMineHandler> self(this);
    tween::Tweens::NewSequence().Append(Fade(0)).SetId(mKey).OnComplete([self] {
        if (ColorMineHandler* mine = self.get()) mine->StopShineCallback();
    });
}

}  // namespace quillon
