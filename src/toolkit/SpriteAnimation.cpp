/*
 * Plays the atlas sprites whose names share a prefix by changing the sprite's name.
 * RebuildSpriteList gathers the names and must run again after the prefix or atlas changes; Update
 * then counts unscaled time and steps the index, and ShowFrame applies it. Fewer than two frames
 * or a rate of zero or less holds the picture still.
 */
#include "toolkit/SpriteAnimation.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace toolkit {

void SpriteAnimation::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("framesPerSecond", &SpriteAnimation::framesPerSecond)
        .Field("namePrefix", &SpriteAnimation::namePrefix)
        .Field("loop", &SpriteAnimation::loop)
        .Field("snap", &SpriteAnimation::snap);
}

void SpriteAnimation::RebuildSpriteList() {
    if (!mSprite) mSprite = GetComponent<Sprite>();
    mSpriteNames.clear();
    const Sprite* sprite = mSprite.get();
    const ToolkitAtlas* atlas = sprite ? sprite->atlas() : nullptr;
    if (!atlas) return;
    for (const SpriteData& s : atlas->finalAtlas()->spriteList()) {
        if (s.name.starts_with(namePrefix)) mSpriteNames.push_back(s.name);
    }
    // Order is by text, not number: "run10" comes before "run2", while "run02" comes before
    // "run10".
    std::sort(mSpriteNames.begin(), mSpriteNames.end());
}

void SpriteAnimation::ResetToBeginning() {
    mActive = true;
    mIndex = 0;
    mDelta = 0;
    ShowFrame();
}

void SpriteAnimation::ShowFrame() {
    Sprite* sprite = mSprite.get();
    if (!sprite || mIndex < 0 || mIndex >= frames()) return;
    sprite->set_spriteName(mSpriteNames[static_cast<size_t>(mIndex)]);
    if (snap) sprite->MakePixelPerfect();
}

void SpriteAnimation::Update() {
    if (!mActive || frames() < 2 || framesPerSecond <= 0) return;
    mDelta += engine::Time::unscaledDeltaTime();
    const float rate = 1.0f / static_cast<float>(framesPerSecond);
    if (mDelta < rate) return;
    // Keeps the remainder for the next frame: at 10 frames per second, 0.13 s leaves 0.03 s. One
    // update advances at most one frame.
    mDelta -= rate;
    if (++mIndex >= frames()) {
        if (!loop) {
            // The last frame is already showing, so the index just steps back to it;
            // ResetToBeginning starts play again.
            mIndex = frames() - 1;
            mActive = false;
            return;
        }
        mIndex = 0;
    }
    ShowFrame();
}

}  // namespace toolkit
