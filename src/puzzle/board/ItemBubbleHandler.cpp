/*
 * Spawns item bubble views from six templates and flies the rocket shock. PlayRocketShock starts a
 * coroutine that turns the object with UpTo, places it, starts a move tween and recycles the
 * object after a fixed life. The tween runs under StringIdForShock, made in Awake, so a restart or
 * a disable can kill it.
 */
#include "puzzle/board/ItemBubbleHandler.h"

#include <cmath>

#include "app/CoroutineTool.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"

namespace quillon {

ItemBubbleHandler* ItemBubbleHandler::CreateBomb(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kBombTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateRocket(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kRocketTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateRainbow(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kRainbowTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateFireBomb(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kFireBombTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateFireRocket(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kFireRocketTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateRocketShock(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kRocketShockTemplate);
}

void ItemBubbleHandler::Awake() {
    mTransformCache = transform();
    StringIdForShock = GCOptimize::X_IntToString(gameObject()->GetInstanceID());
    mItem = KindViews::PartAt<toolkit::Sprite>(gameObject(), "key");
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mAnimCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "BBL");
}

void ItemBubbleHandler::SetSprite(std::string_view name) { KindViews::SetNaturalSprite(mBalloon.get(), name); }

}  // namespace quillon

namespace quillon {

// Without this, a move still running would go on shifting an object already returned to the pool.
void ItemBubbleHandler::OnDisable() { tween::Tweens::Kill(StringIdForShock); }

// Gives the rotation that turns the y axis towards a direction of any length; a zero vector gives
// no rotation. For (2, 0, 0) the axis is (0, 0, -1) and the half angle 45 degrees, so the result
// is about (0, 0, -0.707, 0.707), a quarter turn clockwise.
engine::Quaternion ItemBubbleHandler::UpTo(const engine::Vector3& direction) {
    const float length = direction.magnitude();
    if (length <= 0) return engine::Quaternion::identity();
    const engine::Vector3 d = direction * (1 / length);
    const engine::Vector3 up{0, 1, 0};
    engine::Vector3 axis = engine::Vector3::Cross(up, d);
    // Near zero the two directions are parallel and the cross product gives no usable axis, so
    // that case is answered before the division by sine.
    const float sine = axis.magnitude();
    const float cosine = engine::Vector3::Dot(up, d);
    // Straight down: half a turn about z.
    if (sine < 1e-6f) return cosine > 0 ? engine::Quaternion::identity() : engine::Quaternion{0, 0, 1, 0};
    axis = axis * (1 / sine);
    // Using both sine and cosine covers angles from 0 to 180 degrees; a quaternion takes half the
    // angle.
    const float half = std::atan2(sine, cosine) / 2;
    const float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void ItemBubbleHandler::PlayRocketShock(const engine::Vector3& from, const engine::Vector3& ToDirection, float num) {
    // An earlier flight left running would reach its recycle step and take the object away in the
    // middle of the new one.
    StopCoroutine(mShock);
    static constexpr std::string_view kName = "CoStartRocketShock";
    mShock = StartCoroutine(kName, CoroutineTool::BoostCoroutine(kName, CoStartRocketShock(from, ToDirection, num)));
}

// The vectors are taken by value because the coroutine outlives the call that passed them.
engine::Routine ItemBubbleHandler::CoStartRocketShock(engine::Vector3 from, engine::Vector3 ToDirection, float num) {
    // The old move goes first, or it would pull the object away from its new start.
    tween::Tweens::Kill(StringIdForShock);
    engine::Transform* t = transform();
    t->set_localRotation(UpTo(ToDirection));
    t->set_position(from);
    t->set_localScale(engine::Vector3::one());
    // ToDirection is not normalised here, so its length counts: (0, 2, 0) with num 3 moves the
    // object 6 units.
    tween::Tweens::Move(t, from + ToDirection * num, kShockMove).SetId(StringIdForShock);
    gameObject()->set_name("RocketShock");
    co_yield CoroutineTool::GetWaitForSeconds(kShockLife);
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
