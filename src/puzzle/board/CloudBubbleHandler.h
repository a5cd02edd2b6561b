// The view of a cloud: one cloud sprite that sways without end, hung under the cloud's
// view object. Each sway starts after a random wait, so that neighbouring clouds sway out
// of step; going back to the pool ends it, and a reused cloud sways again on a new Play.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "puzzle/board/BubbleData.h"
#include "toolkit/Sprite.h"

namespace quillon {

class CloudBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(CloudBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CloudBubble";
    static constexpr std::string_view kKeySuffix = "Cloud";
    // Tilt either way (degrees) and the squashed height of the sway.
    static constexpr float kTilt = 5;
    static constexpr float kSquash = 0.92f;
    static constexpr float kTiltTime = 1.2f;
    static constexpr float kSquashTime = 0.6f;
    // The waits before a sway, refilled each time one begins.
    static inline std::array<const engine::WaitForSeconds*, 5> CloudArrayYieldWait{};

    CloudBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static CloudBubbleHandler* Create(engine::GameObject* parent);

    // The sprite of the record's kind, at its natural size, shown.
    void SetSprite(const BubbleData::Bubble& bubbleInfo);
    // Starts the sway after a random wait.
    void Play();

    // The key of the sway's tweens: the text of the component's instance id and "Cloud".
    const std::string& key() const { return mKey; }

    engine::Ref<toolkit::Sprite> mCloudSprite;  // child "BBL"
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
    void OnEnable() override { StopAllCoroutines(); }
    void OnDisable() override;

private:
    engine::Routine CoCloudAnimation();

    std::string mKey;
};

}  // namespace quillon
