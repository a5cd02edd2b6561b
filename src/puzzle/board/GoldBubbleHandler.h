// The view of the collectables in a balloon (gold coin, juice cup) and of the fruit
// pack: a balloon sprite and an animated item, hung under the bubble's view object.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class GoldBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(GoldBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kCoinTemplate = "addons/briskos/GoldCoinBubble";
    static constexpr std::string_view kJuiceCupTemplate = "addons/briskos/JuiceCupBubble";
    static constexpr std::string_view kFruitPackboxTemplate = "addons/briskos/FruitBoxBubble";

    GoldBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static GoldBubbleHandler* CreateCoin(engine::GameObject* parent);
    static GoldBubbleHandler* CreateJuiceCup(engine::GameObject* parent);
    static GoldBubbleHandler* CreateFruitPackbox(engine::GameObject* parent);

    // The balloon shows `name` at its natural size.
    void SetSprite(std::string_view name);
    // Restarts the animation from its first frame; nothing without one.
    void Play();

    engine::Ref<toolkit::Sprite> mGoldkey;              // child "key"
    engine::Ref<toolkit::SpriteAnimation> mAnimSprite;  // on "key"
    engine::Ref<toolkit::Sprite> mBalloon;              // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
