/*
 * Moves a factor by the frame's time over the duration and writes the scale blended at that
 * factor. Play sets the direction and enables the component but keeps the factor, so a tween
 * turned midway runs back from where it stands. To start from an end, set the direction first:
 * ResetToBeginning picks 0 or 1 by it.
 */
#include "toolkit/ScaleTween.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"

namespace toolkit {

const engine::Type& TweenStyleType() {
    static const engine::Type type("Toolkit", "TweenStyle", {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});
    return type;
}

void ScaleTween::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("from", &ScaleTween::from)
        .Field("to", &ScaleTween::to)
        .Field("duration", &ScaleTween::duration)
        .Field("style", &ScaleTween::style, TweenStyleType())
        .Field("ignoreTimeScale", &ScaleTween::ignoreTimeScale);
}

engine::Vector3 ScaleTween::value() const { return transform()->localScale(); }

void ScaleTween::set_value(const engine::Vector3& v) { transform()->set_localScale(v); }

void ScaleTween::ResetToBeginning() {
    mFactor = mDirection > 0 ? 0.0f : 1.0f;
    set_value(engine::Vector3::Lerp(from, to, mFactor));
}

void ScaleTween::Play(bool forward) {
    mDirection = forward ? 1.0f : -1.0f;
    set_enabled(true);
}

void ScaleTween::Update() {
    const float dt = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    // A duration of zero or less takes the whole way in one update.
    const float step = duration > 0 ? dt / duration : 1.0f;
    mFactor += step * mDirection;
    bool finished = false;
    switch (style) {
        case TweenStyle::Once:
            if (mFactor >= 1 || mFactor <= 0) {
                mFactor = mFactor >= 1 ? 1.0f : 0.0f;
                finished = true;
            }
            break;
        case TweenStyle::Loop:
            // Wraps both ways: 1.25 becomes 0.25, and -0.25 in reverse becomes 0.75.
            mFactor -= std::floor(mFactor);
            break;
        case TweenStyle::PingPong:
            if (mFactor > 1) {
                // Reflects the overshoot instead of dropping it: 1.2 turns back to 0.8.
                mFactor = 2 - mFactor;
                mDirection = -1;
            } else if (mFactor < 0) {
                mFactor = -mFactor;
                mDirection = 1;
            }
            break;
    }
    set_value(engine::Vector3::Lerp(from, to, mFactor));
    if (finished) {
        // Switched off before the listeners run, so one that plays the tween again leaves it on.
        set_enabled(false);
        onFinished.Execute();
    }
}

}  // namespace toolkit
