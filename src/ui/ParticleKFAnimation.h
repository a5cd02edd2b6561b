// Steps a frame sheet on the material of its object's renderer at a fixed real-time
// interval: in order, back and forth, looping, one chosen frame, or one frame drawn at
// random. A material without the sheet properties disables it for the life of the object.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "ui/FrameSheet.h"

namespace quillon {

class ParticleKFAnimation : public engine::Behaviour {
    ENGINE_TYPE(ParticleKFAnimation, engine::Behaviour, "")
public:
    using LoopType = FrameLoopType;
    static constexpr std::string_view kTag = "[ParticleKFAnimation]";

    ParticleKFAnimation() = default;
    // Templates: "loopType", "interval", "specifyFrame".
    static void DescribeFields(engine::FieldList& fields);

    void UpdateFrameIndex();

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<engine::Renderer> mRenderer;  // none when unusable
    LoopType mLoopType = LoopType::Loop;
    float mInterval = 0.5f;
    int32_t mSpecifyFrame = 0;
    int32_t mFrameMaxIndex = 0;
    int32_t mCurIndex = 0;
    int32_t mDirection = 1;
    double mNextTime = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::Material> mMaterial;
};

}  // namespace quillon
