// The view of the booster bubbles (the fire bomb and fire rocket) and of the balloons
// that carry a booster: a balloon sprite and an item, hung under the bubble's view object.
// Also the rocket-shot fire that runs from the shooter along the aim.
#pragma once

#include <string>
#include <string_view>

#include "engine/Math.h"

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
    static constexpr std::string_view kRocketShockTemplate = "addons/briskos/PS_FireRocket";
    static constexpr float kShockMove = 0.28f;
    static constexpr float kShockLife = 2;

    ItemBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static ItemBubbleHandler* CreateBomb(engine::GameObject* parent);
    static ItemBubbleHandler* CreateRocket(engine::GameObject* parent);
    static ItemBubbleHandler* CreateRainbow(engine::GameObject* parent);
    static ItemBubbleHandler* CreateFireBomb(engine::GameObject* parent);
    static ItemBubbleHandler* CreateFireRocket(engine::GameObject* parent);
    static ItemBubbleHandler* CreateRocketShock(engine::GameObject* parent);

    // The balloon shows `name` at its natural size.
    void SetSprite(std::string_view name);
    // Turns up onto `ToDirection` and runs from `from` to `from + ToDirection * num` in
    // 0.28 s, then goes back to the pool 2 s after the call. A second call restarts both.
    void PlayRocketShock(const engine::Vector3& from, const engine::Vector3& ToDirection, float num);
    // The rotation that turns the up axis onto `direction` (identity for none).
    static engine::Quaternion UpTo(const engine::Vector3& direction);

    engine::Ref<toolkit::Sprite> mItem;               // child "key"
    engine::Ref<toolkit::Sprite> mBalloon;            // child "BBL"
    engine::Ref<toolkit::SpriteAnimation> mAnimCtrl;  // on "BBL"
    engine::Ref<engine::Transform> mTransformCache;
    std::string StringIdForShock;  // the text of the object's instance id

protected:
    void Awake() override;
    // Kills the fire's move.
    void OnDisable() override;

private:
    engine::Routine CoStartRocketShock(engine::Vector3 from, engine::Vector3 ToDirection, float num);
    engine::Coroutine mShock;
};

}  // namespace quillon
