// Tweens its object's local scale from one value to another over a duration, once, in a
// loop or back and forth; on unscaled time unless told otherwise. A tween that ran once
// switches itself off at its end.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "toolkit/EventList.h"

namespace toolkit {

enum class TweenStyle : int32_t { Once = 0, Loop = 1, PingPong = 2 };
const engine::Type& TweenStyleType();

class ScaleTween : public engine::Behaviour {
    ENGINE_TYPE(ScaleTween, engine::Behaviour, "Toolkit")
public:
    ScaleTween() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Vector3 from = engine::Vector3::one();
    engine::Vector3 to = engine::Vector3::one();
    float duration = 1;
    TweenStyle style = TweenStyle::Once;
    bool ignoreTimeScale = true;
    EventList onFinished;

    // The object's local scale.
    engine::Vector3 value() const;
    void set_value(const engine::Vector3& v);
    // From 0 (at `from`) to 1 (at `to`).
    float tweenFactor() const { return mFactor; }
    void ResetToBeginning();
    // Plays toward `to` (forward) or back toward `from`, switching the tween on.
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }

    void Update() override;

private:
    void Play(bool forward);
    float mFactor = 0;
    float mDirection = 1;
};

}  // namespace toolkit
