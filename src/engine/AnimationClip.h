// An animation clip as the animator plays it: a length and whether it loops. Clips key
// no fields here; what they animate is content outside the engine's reach. Stored in
// content as JSON (".anim"): {"length": seconds, "loop": bool}, both optional (0, false).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

class AnimationClip final : public Object {
    ENGINE_TYPE(AnimationClip, Object, "Engine")
public:
    // A length below 0 or not finite counts as 0.
    static AnimationClip* Create(std::string_view name, float length, bool loop = false);
    // Null with `error` set when the bytes do not check out.
    static AnimationClip* FromJson(std::string_view name, std::span<const uint8_t> bytes, std::string& error);

    float length() const { return mLength; }
    bool isLooping() const { return mLoop; }

private:
    explicit AnimationClip(std::string_view name) : Object(name) {}
    friend class Object;

    float mLength = 0;
    bool mLoop = false;
};

}  // namespace engine
