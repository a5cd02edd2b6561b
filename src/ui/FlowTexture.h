// A flow light over a LazyTexture on the same object: a bright band that sweeps across
// the picture once, pauses, and sweeps again. The band is drawn by the shader
// "Unlit/EffectFlowLight"; its position advances each time the widget's draw call
// renders, by `mUvSpeed`, until it has gone `mUvXMax`; the next sweep starts
// `mTimeInteval` seconds after the end (a delayed call of this component). Scripts may
// set the pause and the speed and then call RetryTexture and PlayOnceAgain. When the
// component goes, a widget that still draws with its material takes the material over
// (and destroys it once it stops drawing with it); otherwise the material goes too.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Material.h"
#include "engine/Texture2D.h"

namespace quillon {

class FlowTexture : public engine::Behaviour {
    ENGINE_TYPE(FlowTexture, engine::Behaviour, "")
public:
    static constexpr std::string_view kShader = "Unlit/EffectFlowLight";
    static constexpr std::string_view kMainTex = "_MainTex";
    static constexpr std::string_view kFlowLightTex = "_FlowLightTex";
    static constexpr std::string_view kFlowLightOffset = "_FlowLightOffset";
    static constexpr std::string_view kIsOpenFlowLight = "_IsOpenFlowLight";

    FlowTexture() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The band's texture, shared by every flow-light material; the application core clears
    // it when it unloads its resident assets.
    static inline engine::Ref<engine::Texture2D> gFLOWLIGHT;

    float mUvStart = 0;
    float mUvSpeed = 0.008f;
    float mUvXMax = 0.5f;
    float mTimeInteval = 3;
    engine::Ref<engine::Material> mCurMaterial;
    float mUvAdd = 0;
    bool mIsPlaying = false;

    // A new flow-light material with the band texture; none without the shader.
    static engine::Material* CreateMaterial();
    // The widget's render callback.
    void UpdateMaterial(engine::Material* mat);
    void PlayOnceAgain();
    // The material (made when missing) takes the widget's current main texture.
    void RetryTexture();

    void Awake() override;

protected:
    void OnDetaching() override;
};

}  // namespace quillon
