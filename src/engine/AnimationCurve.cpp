/*
 * Sorts keys once on construction so that Evaluate can find the segment around a time by binary
 * search; FromJson rejects the whole curve on the first bad key.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/JsonNumber.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : mKeys(std::move(keys)) {
    std::stable_sort(mKeys.begin(), mKeys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (mKeys.empty()) return 0;
    // Written as a negation so that a NaN time also returns here. Past both checks the time lies
    // strictly between the end keys, so the search below finds a key that has one before it.
    if (!(time > mKeys.front().time)) return mKeys.front().value;
    if (!(time < mKeys.back().time)) return mKeys.back().value;
    // First key after `time`; the segment runs from the key before it.
    const auto next =
        std::upper_bound(mKeys.begin(), mKeys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Must come before the polynomial, where an infinite tangent times a zero weight would give
    // NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // With flat tangents and values 0 at time 0 and 10 at time 2, time 0.5 gives s = 0.25, a
    // right-hand weight of 0.15625 and the result 1.5625.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * dt + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * b.inTangent * dt;
}

std::optional<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<Keyframe> keys;
    keys.reserve(json.size());
    for (const nlohmann::json& item : json) {
        if (!item.is_array() || item.size() != 4) return std::nullopt;
        float v[4];
        for (size_t i = 0; i < 4; ++i) {
            if (!JsonFloat(item[i], v[i])) return std::nullopt;
        }
        keys.push_back({v[0], v[1], v[2], v[3]});
    }
    return AnimationCurve(std::move(keys));
}

}  // namespace engine
