// The popped fruit box: it wobbles, hops along a short arc to the pack-box counter of the
// puzzle screen (a little below its start outside a puzzle), swells, bursts into confetti
// and shrinks away, then returns itself to the object pool. Visual only: it credits nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"

namespace quillon {

class FruitBoxEffectHandler : public engine::Behaviour {
    ENGINE_TYPE(FruitBoxEffectHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/PS_FruitBoxEffect";
    static constexpr std::string_view kConfetti = "addons/briskos/PS_Confetti2DEffect";
    static constexpr std::string_view kGetFruitBox = "addons/briskos/PS_GetFruitBox";
    static constexpr float kConfettiReturn = 4;
    static constexpr float kGetFruitBoxReturn = 2;
    static constexpr float kPackboxScale = 1.2f;
    // The arc: its middle point above the midpoint, and the end outside a puzzle, world units.
    static constexpr float kArcSide = 0.08f;
    static constexpr float kArcRise = 0.2f;
    static constexpr float kFreeSide = 0.12f;
    static constexpr float kFreeDrop = 0.16f;
    // Sequence times, seconds.
    static constexpr float kHop = 0.6f;
    static constexpr float kSwell = 0.2f;
    static constexpr float kBurstAt = 0.8f;
    static constexpr float kShrink = 0.2f;
    static constexpr float kFadeDelay = 0.12f;
    static constexpr float kFade = 0.2f;

    FruitBoxEffectHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static FruitBoxEffectHandler* Create(engine::GameObject* effectParent);

    // Runs the effect once from where it stands.
    void PlayEffect();
    void StopEffect();
    // The confetti and box bursts where the effect stands.
    void CreateEffect();
    void GreenRecycle();

    engine::Ref<engine::SpriteRenderer> pr2;  // child "PACKBOX"; may be missing
    engine::Ref<engine::Transform> mTransformCache;
    std::string StringIdForFruitMotion;
    std::string StringIdForPackBox;  // set only with the pack box
    // The arc's points, shared by every play (the path tween copies them).
    static inline std::array<engine::Vector3, 3> Vector3PathArray{};

protected:
    void Awake() override;
    void OnDisable() override { StopEffect(); }
};

}  // namespace quillon
