// The view of a copy bubble: its balloon and a shine that plays at random waits while the
// view is out of the pool, hung under the bubble's view object.
#pragma once

#include <array>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class CopyBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(CopyBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CopyColorBubble";
    // The waits between shines (2, 5, 1, 3, 2 s), drawn with equal chances.
    static const std::array<const engine::WaitForSeconds*, 5>& ArrayYieldWait();

    CopyBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static CopyBubbleHandler* Create(engine::GameObject* parent);

    // Starts the shine loop; it ends when the view goes back to the pool.
    void Play();

    engine::Ref<toolkit::Sprite> mBalloon;             // child "BBL"
    engine::Ref<toolkit::Sprite> mShine;               // child "SHINE"
    engine::Ref<toolkit::SpriteAnimation> mShineCtrl;  // on "SHINE"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;

private:
    engine::Routine CoStartAnimation();
};

}  // namespace quillon
