// The view of a lightning bubble: an animated lightning over a plain balloon widget,
// hung under the bubble's view object.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"
#include "toolkit/Widget.h"

namespace quillon {

class LightningBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(LightningBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/LightningBubble";

    LightningBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static LightningBubbleHandler* Create(engine::GameObject* parent);

    // Restarts the animation from its first frame; nothing without one.
    void Play();

    engine::Ref<toolkit::Sprite> mLightning;            // child "BBL"
    engine::Ref<toolkit::SpriteAnimation> mAnimSprite;  // on "BBL"
    engine::Ref<toolkit::Widget> mBalloon;              // child "bubble"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
