/*
 * Builds clips from plain values or from a small JSON object, where FromJson checks each member
 * strictly and leaves the construction to Create.
 */
#include "engine/AnimationClip.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/JsonDepth.h"
#include "engine/JsonNumber.h"

namespace engine {

AnimationClip* AnimationClip::Create(std::string_view name, float length, bool loop) {
    AnimationClip* clip = Object::Create<AnimationClip>(name);
    // NaN and infinity fail isfinite, so a stored length is finite and not negative.
    clip->mLength = std::isfinite(length) && length > 0 ? length : 0;
    clip->mLoop = loop;
    return clip;
}

AnimationClip* AnimationClip::FromJson(std::string_view name, std::span<const uint8_t> bytes, std::string& error) {
    // Comes before the parse, so deep nesting is refused without building a document from it.
    if (!JsonDepth::Within(bytes, 1)) {
        error = "clip nested too deeply";
        return nullptr;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "clip is not a JSON object";
        return nullptr;
    }
    float length = 0;
    bool loop = false;
    for (const auto& [key, value] : doc.items()) {
        // A negative length fails here and ends in the error branch, whereas Create would turn it
        // into 0.
        if (key == "length" && JsonFloat(value, length) && length >= 0) {
            continue;
        } else if (key == "loop" && value.is_boolean()) {
            loop = value.get<bool>();
        } else {
            error = "clip has an unknown or mistyped member \"" + key + "\"";
            return nullptr;
        }
    }
    return Create(name, length, loop);
}

}  // namespace engine
