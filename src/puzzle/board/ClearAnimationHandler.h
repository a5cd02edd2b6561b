// The congratulation pop at the start of a level clear: after a short pause its picture
// fades in with an overshoot; the pop gives itself back to its pool 3.6 s after it played.
#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "ui/LazyTexture.h"

namespace quillon {

class ClearAnimationHandler : public engine::Behaviour {
    ENGINE_TYPE(ClearAnimationHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ClearAnimator";
    static constexpr std::string_view kGreatPath = "ring00/CONGRAT";
    static constexpr float kFadeIn = 1.5f;

    ClearAnimationHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static ClearAnimationHandler* Create(engine::GameObject* parent);

    void PlayHappyPop();

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<LazyTexture> mGreatTex;  // child "ring00/CONGRAT"; none without it

protected:
    void Awake() override;

private:
    engine::Routine CoHappyPop();

    std::string mKey;  // the text of the object's instance id
};

}  // namespace quillon
