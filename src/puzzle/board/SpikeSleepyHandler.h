// The view of a sleepy spike, awake or asleep: the spike sprite and an eye object that
// blinks while the spike is awake, hung under the spike's view object. The blinks come
// with the special views; for now `Play` shows the eye and records that it was asked for.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class SpikeSleepyHandler : public engine::Behaviour {
    ENGINE_TYPE(SpikeSleepyHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SpikeSleepy";
    static constexpr std::string_view kEyePath = "BScale/blink";

    SpikeSleepyHandler() = default;
    static void DescribeFields(engine::FieldList& fields);
    static SpikeSleepyHandler* Create(engine::GameObject* parent);

    // The spike shows `file` at its natural size.
    void SetSprite(std::string_view file);
    // Spike `value`, eye `value` + 2.
    void SetSleepyDepth(int32_t value);
    void Play();
    // Both hide the eye object.
    void BlinkHide();
    void StopAnimation();

    engine::Ref<toolkit::Sprite> mSpike;               // child "BBL"
    engine::Ref<toolkit::SpriteAnimation> mSpikeAnim;  // on the eye object
    engine::Ref<toolkit::Sprite> mBlinkSprite;         // on the eye object
    engine::Ref<engine::Transform> mTrans;
    bool playOnAwake = false;   // set on the template
    bool ScaleOnAwake = false;  // set on the template

protected:
    void Awake() override;
};

}  // namespace quillon
