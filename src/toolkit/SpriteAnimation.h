// Plays the sprites of the sprite's atlas whose names start with a prefix, in name order,
// one after another at a number of frames per second of unscaled time.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"

namespace toolkit {

class SpriteAnimation : public engine::Behaviour {
    ENGINE_TYPE(SpriteAnimation, engine::Behaviour, "Toolkit")
public:
    SpriteAnimation() = default;
    static void DescribeFields(engine::FieldList& fields);

    int framesPerSecond = 30;
    std::string namePrefix;
    // Start again after the last frame; otherwise stop on it.
    bool loop = true;
    // Each frame takes its sprite's size.
    bool snap = true;

    bool isPlaying() const { return mActive; }
    int frames() const { return static_cast<int>(mSpriteNames.size()); }
    int frameIndex() const { return mIndex; }
    void Play() { mActive = true; }
    void Pause() { mActive = false; }
    // Back to the first frame, playing.
    void ResetToBeginning();
    // Takes the frames from the atlas again.
    void RebuildSpriteList();

    void Start() override { RebuildSpriteList(); }
    void Update() override;

private:
    void ShowFrame();
    engine::Ref<Sprite> mSprite;
    std::vector<std::string> mSpriteNames;
    int mIndex = 0;
    float mDelta = 0;
    bool mActive = true;
};

}  // namespace toolkit
