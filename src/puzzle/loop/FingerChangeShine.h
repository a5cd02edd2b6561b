// The arrow of a tutorial frame that fades in and out at a fixed rhythm: about 1 s dark,
// 5 s shown, then again. A template carries it; it runs by itself once enabled.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "toolkit/Widget.h"
#include "tween/Tween.h"

namespace quillon {

class FingerChangeShine : public engine::Behaviour {
    ENGINE_TYPE(FingerChangeShine, engine::Behaviour, "")
public:
    static constexpr float kFade = 1;
    static constexpr float kFadeOutAt = 4;
    static constexpr float kDarkTime = 1;
    static constexpr float kTurnTime = 2;

    FingerChangeShine() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    void StartShine();
    void StopShine();
    void StartAnimation();
    void StopAnimation();
    void CoStopShineCallback() { mArrowTime = 0; }
    // Turns the object to −90° about z over 2 s, again and again while it is active.
    engine::Routine CoAnimateShine();

    engine::Ref<toolkit::Widget> arrowSprite;  // child "arrow"
    float mArrowTime = 0;
    bool mIsAnimation = false;
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    tween::Tween Fade(float alpha) const;
    std::string mKey;  // the decimal text of the instance id
};

}  // namespace quillon
