// The big fire: the lava fire of a bomb and the fire where a monster dies ("BurningCat").
// Its "Fireball" sprite animation gets a random tilt and the effect scale and replays its
// default clip; the handler goes back to its pool two seconds later.
#pragma once

#include <string_view>

#include "puzzle/board/BurstHandler.h"
#include "ui/SpriteAnim.h"

namespace quillon {

class BurningBigHandler : public BurstHandler {
    ENGINE_TYPE(BurningBigHandler, BurstHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BurningBigLava";
    static constexpr std::string_view kBurningCat = "addons/briskos/BurningCat";
    static constexpr std::string_view kFireball = "Fireball";
    // Tilt either way, degrees.
    static constexpr float kMaxTilt = 10;
    static constexpr float kLife = 2;

    BurningBigHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurstHandler::DescribeFields(fields); }
    // A pooled fire under `parent` (none: the top of the scene); none when the pool gives none.
    static BurningBigHandler* Create(engine::GameObject* parent);
    static BurningBigHandler* CreateBurningCat(engine::GameObject* parent);

    void Play() { PlayFire(kMaxTilt, 1); }

    engine::Ref<SpriteAnim> mSpriteRenderer;  // on the child "Fireball"; none without it

protected:
    void Awake() override;
    // Tilts the fireball by up to `maxTilt` degrees, scales it by `scale` × the effect
    // scale, replays it and starts the fire's life.
    void PlayFire(float maxTilt, float scale);

private:
    engine::Routine CoStartAnimation();
};

}  // namespace quillon
