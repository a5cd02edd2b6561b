// The juice splash of a popped coloured bubble, one of seven colours: a spark picture that
// fades by the template's curve and coloured drops, with one fruit piece thrown out of it
// (JuiceParabolaHandler). Sits on the juice burst, which its spawner returns to the
// pool. Visual only; its frame step allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"

namespace quillon {

class JuiceExplosionHandler : public engine::Behaviour {
    ENGINE_TYPE(JuiceExplosionHandler, engine::Behaviour, "")
public:
    static constexpr int32_t kColors = 7;
    static constexpr std::string_view kAtlas = "JUICES";
    // By colour: red, green, blue, yellow, pink, orange, purple.
    static constexpr std::array<std::string_view, kColors> JuicesSprite{
        "juice1x1-red.png",
        "juice1x1-green.png",
        "juice1x1-blue.png",
        "juice1x1-yellow.png",
        "juice1x1-pink.png",
        "juice1x1-orange.png",
        "juice1x1-purple.png"};
    static constexpr std::array<std::string_view, kColors> WaterDropsMaterial{
        "gl-shader/PARTICLE/m_fx_piece_down1x1_red",
        "gl-shader/PARTICLE/m_fx_piece_down1x1_green",
        "gl-shader/PARTICLE/m_fx_piece_down1x1_blue",
        "gl-shader/PARTICLE/m_fx_piece_down1x1_yellow",
        "gl-shader/PARTICLE/m_fx_piece_down1x1_pink",
        "gl-shader/PARTICLE/m_fx_piece_down1x1_orange",
        "gl-shader/PARTICLE/m_fx_piece_down1x1_purple"};
    static constexpr float kDrift = 0.02f;
    static constexpr float kPieceSpeed = 0.56f;
    static constexpr float kPieceFall = 2;
    static constexpr float kInvisible = 0.0001f;

    JuiceExplosionHandler() = default;
    // Templates: "colorCurve".
    static void DescribeFields(engine::FieldList& fields);

    // Starts the splash of `color` (0 to 6); another colour logs, leaves the pictures as
    // they are and throws no piece, and the splash still fades.
    void Init(int32_t color);

    engine::Ref<engine::SpriteRenderer> pr2;  // child "Sparks"; may be missing
    engine::Ref<engine::Renderer> pr3;        // the drops' renderer on "WaterDrops"; may be missing
    engine::Ref<engine::Transform> mTransformCache;
    engine::AnimationCurve m_ColorCurve;
    float mLife0 = 0;
    float mLifeFade = 1;
    float mAlphaFade = 1;
    bool mDisappear = false;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace quillon
