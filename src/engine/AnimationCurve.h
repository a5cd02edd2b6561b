// A keyframe curve: keys of time, value and in- and out-tangent, evaluated by time with
// cubic Hermite segments. Before the first key and after the last the curve holds the
// end value; an infinite tangent on either side of a segment makes it a step that holds
// the left key's value. Stored in content as JSON: [[time, value, in, out], ...].
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // The keys are kept in ascending time; keys of equal time keep their order.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return mKeys; }
    int length() const { return static_cast<int>(mKeys.size()); }
    const Keyframe& operator[](int index) const { return mKeys.at(static_cast<size_t>(index)); }

    // The curve of a JSON array of four-number arrays; none for anything else.
    static std::optional<AnimationCurve> FromJson(const nlohmann::json& json);

private:
    std::vector<Keyframe> mKeys;
};

}  // namespace engine
