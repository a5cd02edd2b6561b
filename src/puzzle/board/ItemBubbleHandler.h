// The view of the booster bubbles (the fire bomb and fire rocket) and of the balloons
// that carry a booster: a balloon sprite and an item, hung under the bubble's view object.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class ItemBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(ItemBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kBombTemplate = "addons/briskos/ItemBombBubble";
    static constexpr std::string_view kRocketTemplate = "addons/briskos/ItemRocketBubble";
    static constexpr std::string_view kRainbowTemplate = "addons/briskos/ItemRainbowBubble";
    static constexpr std::string_view kFireBombTemplate = "addons/briskos/PS_BombBubble";
    static constexpr std::string_view kFireRocketTemplate = "addons/briskos/PS_RocketBubble";

    ItemBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static ItemBubbleHandler* CreateBomb(engine::GameObject* parent);
    static ItemBubbleHandler* CreateRocket(engine::GameObject* parent);
    static ItemBubbleHandler* CreateRainbow(engine::GameObject* parent);
    static ItemBubbleHandler* CreateFireBomb(engine::GameObject* parent);
    static ItemBubbleHandler* CreateFireRocket(engine::GameObject* parent);

    // The balloon shows `name` at its natural size.
    void SetSprite(std::string_view name);

    engine::Ref<toolkit::Sprite> mItem;               // child "key"
    engine::Ref<toolkit::Sprite> mBalloon;            // child "BBL"
    engine::Ref<toolkit::SpriteAnimation> mAnimCtrl;  // on "BBL"
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
};

}  // namespace quillon
