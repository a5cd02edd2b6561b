// The view of a copy bubble: its balloon and a shine that plays at random waits, hung
// under the bubble's view object. The shine loop comes with the special views; for now
// `Play` records that it was asked for.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class CopyBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(CopyBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CopyColorBubble";

    CopyBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static CopyBubbleHandler* Create(engine::GameObject* parent);

    void Play();

    engine::Ref<toolkit::Sprite> mBalloon;             // child "BBL"
    engine::Ref<toolkit::Sprite> mShine;               // child "SHINE"
    engine::Ref<toolkit::SpriteAnimation> mShineCtrl;  // on "SHINE"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
