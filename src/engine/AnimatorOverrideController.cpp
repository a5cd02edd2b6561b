/*
 * Plays the states of a base controller with some of its clips swapped for others. It stores only
 * a reference to the base and a list of clip pairs; states and parameters are read from the base
 * through graph(), and Clip applies the swaps on each lookup. The base must be set before any
 * override is, because SetOverride accepts only clips the base plays. Overrides can change at any
 * time, and the next Clip call sees them.
 */
#include "engine/AnimatorOverrideController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/JsonDepth.h"

namespace engine {

AnimatorOverrideController* AnimatorOverrideController::Create(std::string_view name, AnimatorController* base) {
    if (!base) {
        Debug::LogError("AnimatorOverrideController: " + std::string(name) + " needs a controller to override");
        return nullptr;
    }
    auto* c = Object::Create<AnimatorOverrideController>(name);
    c->mBase = base;
    return c;
}

AnimatorOverrideController* AnimatorOverrideController::FromJson(std::string_view name, std::span<const uint8_t> bytes,
                                                                 const Resolver& resolve, std::string& error) {
    // Three levels are the root object, the "clips" array and a pair in it.
    if (!JsonDepth::Within(bytes, 3)) {
        error = "override controller nested too deeply";
        return nullptr;
    }
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "override controller is not a JSON object";
        return nullptr;
    }
    // Gives null for a value that is not a string, a missing resolver, an unknown name or an
    // object of another type, so the static_casts below act only on null or on the right type.
    auto find = [&](const nlohmann::json& value, const Type& type) -> Object* {
        Object* found = value.is_string() && resolve ? resolve(value.get<std::string>(), type) : nullptr;
        return found && found->GetType().IsAssignableTo(type) ? found : nullptr;
    };
    AnimatorController* base = nullptr;
    std::vector<ClipPair> pairs;
    for (const auto& [key, value] : doc.items()) {
        if (key == "controller" && value.is_string()) {
            base = static_cast<AnimatorController*>(find(value, AnimatorController::StaticType()));
            if (!base) {
                error = "override controller base " + value.get<std::string>() + " not found";
                // At most 256 * 16 = 4096 pairs, one for each state a controller can have.
                return nullptr;
            }
        } else if (key == "clips" && value.is_array() && value.size() <= kMaxStates * kMaxLayers) {
            for (const nlohmann::json& pair : value) {
                if (!pair.is_array() || pair.size() != 2) {
                    error = "override controller clips are pairs of clip names";
                    return nullptr;
                }
                auto* from = static_cast<AnimationClip*>(find(pair[0], AnimationClip::StaticType()));
                auto* to = static_cast<AnimationClip*>(find(pair[1], AnimationClip::StaticType()));
                if (!from || !to) {
                    error = "override controller clip " + pair.dump() + " not found";
                    return nullptr;
                }
                // Only collected for now: members come sorted by key, so "clips" is visited before
                // "controller" and the base is still unknown.
                pairs.emplace_back(from, to);
            }
        } else {
            error = "override controller has an unknown or mistyped member \"" + key + "\"";
            return nullptr;
        }
    }
    if (!base) {
        error = "override controller needs a \"controller\"";
        return nullptr;
    }
    const std::vector<AnimationClip*> clips = base->animationClips();
    // Checked here to report an error, as SetOverride silently ignores a clip the base does not
    // play.
    for (const ClipPair& p : pairs) {
        if (std::find(clips.begin(), clips.end(), p.first) == clips.end()) {
            error = "override controller overrides " + p.first->name() + ", which its base does not play";
            return nullptr;
        }
    }
    auto* c = Object::Create<AnimatorOverrideController>(name);
    // Must come before ApplyOverrides, which does nothing without a base. When a clip is listed
    // twice, the later pair wins.
    c->mBase = base;
    c->ApplyOverrides(pairs);
    return c;
}

// Asks the base for its graph instead of returning the base itself, so a base that is an override
// too leads on to the controller holding the states.
const AnimatorController* AnimatorOverrideController::graph() const {
    const AnimatorController* base = mBase.get();
    return base ? base->graph() : nullptr;
}

AnimationClip* AnimatorOverrideController::Clip(int layer, int state) const {
    const AnimatorController* base = mBase.get();
    AnimationClip* own = base ? base->Clip(layer, state) : nullptr;
    // A clip without a replacement, or with a null one, falls back to the base's.
    if (AnimationClip* replaced = GetOverride(own)) return replaced;
    return own;
}

// Lists each distinct clip of the base, with null beside those not replaced. `out` is emptied even
// when the base has gone.
void AnimatorOverrideController::GetOverrides(std::vector<ClipPair>& out) const {
    out.clear();
    const AnimatorController* base = mBase.get();
    if (!base) return;
    for (AnimationClip* clip : base->animationClips()) out.emplace_back(clip, GetOverride(clip));
}

// Adds to the overrides already set: clips that `pairs` does not mention keep theirs. A null
// second clip restores the base's own.
void AnimatorOverrideController::ApplyOverrides(const std::vector<ClipPair>& pairs) {
    for (const ClipPair& p : pairs) SetOverride(p.first, p.second);
}

void AnimatorOverrideController::SetOverride(AnimationClip* base, AnimationClip* clip) {
    const AnimatorController* controller = mBase.get();
    if (!base || !controller) return;
    // A clip replaced before is known to be the base's: a new play allocates nothing.
    for (auto& [from, to] : mOverrides) {
        if (from == base) {
            // Changed in place, so a base clip has at most one entry; a null `clip` keeps the
            // entry but ends its effect.
            to = clip;
            return;
        }
    }
    const std::vector<AnimationClip*> clips = controller->animationClips();
    if (std::find(clips.begin(), clips.end(), base) == clips.end()) return;
    mOverrides.emplace_back(base, clip);
}

// Null means either no entry or an entry set to null; callers treat both as not replaced.
AnimationClip* AnimatorOverrideController::GetOverride(AnimationClip* base) const {
    if (!base) return nullptr;
    for (const auto& [from, to] : mOverrides) {
        if (from == base) return to.get();
    }
    return nullptr;
}

}  // namespace engine
