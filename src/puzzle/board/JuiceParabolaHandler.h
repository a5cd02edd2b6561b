// A fruit piece thrown out of a juice splash: a pooled world-space sprite that flies up,
// turns, falls back, fades by the template's curve below its fade height and returns
// itself to the object pool. Its frame step allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"

namespace quillon {

class JuiceParabolaHandler : public engine::Behaviour {
    ENGINE_TYPE(JuiceParabolaHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/FruitSprite";
    static constexpr std::string_view kAtlas = "FRUITS";
    static constexpr std::string_view kSortingLayer = "FruitEffect";
    static constexpr float ROT_SPEED = 180;
    static constexpr float kMaxAngle = 40;
    // The fall below the fade height over which the piece fades, world units.
    static constexpr float kFadeSpan = 0.6f;
    static constexpr float kGone = 0.001f;
    static constexpr int32_t kPiecesPerColor = 5;
    // Five pieces per colour: red, green, blue, yellow, pink, orange, purple.
    static constexpr std::array<std::string_view, 35> JuiceSprite{
        "piece-red-00.png", "piece-red-01.png", "piece-red-02.png", "piece-red-03.png", "piece-red-04.png",
        "piece-green-00.png", "piece-green-01.png", "piece-green-02.png", "piece-green-03.png", "piece-green-04.png",
        "piece-blue-00.png", "piece-blue-01.png", "piece-blue-02.png", "piece-blue-03.png", "piece-blue-04.png",
        "piece-yellow-00.png", "piece-yellow-01.png", "piece-yellow-02.png", "piece-yellow-03.png", "piece-yellow-04.png",
        "piece-pink-00.png", "piece-pink-01.png", "piece-pink-02.png", "piece-pink-03.png", "piece-pink-04.png",
        "piece-orange-00.png", "piece-orange-01.png", "piece-orange-02.png", "piece-orange-03.png", "piece-orange-04.png",
        "piece-purple-00.png", "piece-purple-01.png", "piece-purple-02.png", "piece-purple-03.png", "piece-purple-04.png"};

    JuiceParabolaHandler() = default;
    // Templates: "colorCurve".
    static void DescribeFields(engine::FieldList& fields);
    static JuiceParabolaHandler* Create(engine::GameObject* Parent);

    // Launches the piece at `Speed` within 40 degrees of straight up, showing piece
    // `min` (when `min == max`) or one from `min` up to `max` of colour `colorIndex`.
    void Init(int32_t colorIndex, float Speed, int32_t min, int32_t max);

    bool mDisappear = false;
    float mRollAngle = 0;
    float mDropFall = 4;
    float mDropSize = 1;
    float mAlphaFade = 1;
    float mDropFadeY = 0;
    engine::Vector3 mVelocity{0, 0, 0};
    float mSign = 1;
    engine::Ref<engine::Transform> mTransformCache;
    engine::Ref<engine::SpriteRenderer> mSpriteRenderer;
    engine::AnimationCurve m_ColorCurve;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace quillon
