/*
 * Shows a spike and keeps an eye object on it blinking. Play and PlayTwinkle differ only in the
 * sprite prefix and meet in PlayEye, which must show the eye before it starts the loop, because
 * the loop returns once it finds the eye inactive. A hide that falls into the random wait still
 * lets one more EyeAnimation call through before that check.
 */
#include "puzzle/board/SpikeSleepyHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "engine/Random.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/SpikePinkHandler.h"

namespace quillon {

void SpikeSleepyHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("playOnAwake", &SpikeSleepyHandler::playOnAwake)
        .Field("ScaleOnAwake", &SpikeSleepyHandler::ScaleOnAwake);
}

SpikeSleepyHandler* SpikeSleepyHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<SpikeSleepyHandler>(parent, kTemplate);
}

void SpikeSleepyHandler::Awake() {
    mTrans = transform();
    mSpike = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mSpikeAnim = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), kEyePath);
    mBlinkSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), kEyePath);
    if (ScaleOnAwake) mTrans->set_localScale(engine::Vector3::one() * BubblesFooter::zoomTree);
}

void SpikeSleepyHandler::OnEnable() {
    // Runs at each enabling, so a view switched off and on again starts a fresh loop.
    if (playOnAwake) PlayTwinkle();
}

void SpikeSleepyHandler::SetSprite(std::string_view file) {
    if (mSpike) KindViews::SetNaturalSprite(mSpike.get(), file);
}

void SpikeSleepyHandler::SetSleepyDepth(int32_t value) {
    if (toolkit::Sprite* spike = mSpike.get()) spike->set_depth(value);
    if (toolkit::Sprite* eye = mBlinkSprite.get()) eye->set_depth(value + 2);
}

void SpikeSleepyHandler::Play() { PlayEye(kEyePrefix); }

void SpikeSleepyHandler::PlayTwinkle() { PlayEye(kTwinklePrefix); }

void SpikeSleepyHandler::PlayEye(std::string_view prefix) {
    toolkit::Sprite* eye = mBlinkSprite.get();
    if (!eye) return;
    OrlUIPrefs::SetSpriteObvious(eye, true);
    // Freezes the eye until the first blink, which comes after 0.12 s plus one random wait:
    // between 0.92 and 3.12 s.
    if (toolkit::SpriteAnimation* anim = mSpikeAnim.get()) anim->Pause();
    // A loop still waiting from an earlier play would blink (and draw its waits) beside the new one.
    StopAllCoroutines();
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation(prefix));
}

void SpikeSleepyHandler::BlinkHide() { OrlUIPrefs::SetSpriteObvious(mBlinkSprite.get(), false); }

void SpikeSleepyHandler::StopAnimation() { BlinkHide(); }

void SpikeSleepyHandler::EyeAnimation(toolkit::SpriteAnimation* eyeAnim, std::string_view prefix) {
    if (!eyeAnim) return;
    eyeAnim->loop = false;
    // The sprite list is rebuilt only when the prefix changes, so repeated blinks reuse it.
    if (eyeAnim->namePrefix != prefix) {
        eyeAnim->namePrefix = prefix;
        eyeAnim->RebuildSpriteList();
    }
    eyeAnim->framesPerSecond = kBlinkFps;
    eyeAnim->ResetToBeginning();
    eyeAnim->Play();
}

// The view `prefix` is kept across the waits, so its text must outlive the loop; both callers pass
// static constants.
engine::Routine SpikeSleepyHandler::CoStartAnimation(std::string_view prefix) {
    co_yield CoroutineTool::waitForSeconds_0_12;
    const auto& waits = SpikePinkHandler::ArrayYieldWait();
    for (;;) {
        const toolkit::Sprite* eye = mBlinkSprite.get();
        if (!eye || !eye->gameObject()->activeSelf()) co_return;
        const int32_t pick = engine::Random::Range(0, static_cast<int32_t>(waits.size()));
        co_yield waits[static_cast<size_t>(pick)];
        EyeAnimation(mSpikeAnim.get(), prefix);
        co_yield CoroutineTool::waitForEndOfFrame;
    }
}

}  // namespace quillon
