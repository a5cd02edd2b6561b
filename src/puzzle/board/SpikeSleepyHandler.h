// The view of a sleepy spike, awake or asleep: the spike sprite and an eye object that
// blinks at random waits while the spike is awake, hung under the spike's view object.
// Hiding the eye ends the blinks at their next check.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class SpikeSleepyHandler : public engine::Behaviour {
    ENGINE_TYPE(SpikeSleepyHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SpikeSleepy";
    static constexpr std::string_view kEyePath = "BScale/blink";
    static constexpr std::string_view kEyePrefix = "eye_";
    static constexpr std::string_view kTwinklePrefix = "rabbit_";
    static constexpr int kBlinkFps = 8;

    SpikeSleepyHandler() = default;
    static void DescribeFields(engine::FieldList& fields);
    static SpikeSleepyHandler* Create(engine::GameObject* parent);

    // The spike shows `file` at its natural size.
    void SetSprite(std::string_view file);
    // Spike `value`, eye `value` + 2.
    void SetSleepyDepth(int32_t value);
    // Shows the eye and blinks with the "eye_" sprites; a running blink loop is replaced.
    void Play();
    // The same with the "rabbit_" sprites.
    void PlayTwinkle();
    // Both hide the eye object, which ends the blinks.
    void BlinkHide();
    void StopAnimation();
    // One pass of `eyeAnim` through the sprites named `prefix`..., not looping.
    static void EyeAnimation(toolkit::SpriteAnimation* eyeAnim, std::string_view prefix);

    engine::Ref<toolkit::Sprite> mSpike;               // child "BBL"
    engine::Ref<toolkit::SpriteAnimation> mSpikeAnim;  // on the eye object
    engine::Ref<toolkit::Sprite> mBlinkSprite;         // on the eye object
    engine::Ref<engine::Transform> mTrans;
    bool playOnAwake = false;   // set on the template
    bool ScaleOnAwake = false;  // set on the template

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void PlayEye(std::string_view prefix);
    engine::Routine CoStartAnimation(std::string_view prefix);
};

}  // namespace quillon
