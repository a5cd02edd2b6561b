// A clip override of a state machine: it plays the states of the controller it is based
// on, with some of their clips replaced. Several objects can share one state machine
// and each play its own clips through an override of its own. Changes to the overrides
// reach the animators that play it at once. Stored in content as JSON
// (".overrideController"): {"controller": asset name, "clips": [[base clip, override clip], ...]},
// the clips by asset name, the controller and clips looked up in the same bundle (or
// among the built-in resources) when it loads.
#pragma once

#include <utility>
#include <vector>

#include "engine/AnimatorController.h"

namespace engine {

class AnimatorOverrideController final : public AnimatorController {
    ENGINE_TYPE(AnimatorOverrideController, AnimatorController, "Engine")
public:
    using ClipPair = std::pair<AnimationClip*, AnimationClip*>;  // (base clip, override or null)

    // Null (engine log) without a base.
    static AnimatorOverrideController* Create(std::string_view name, AnimatorController* base);
    static AnimatorOverrideController* FromJson(std::string_view name, std::span<const uint8_t> bytes,
                                                const Resolver& resolve, std::string& error);

    // Null once the base has gone; the override then plays nothing.
    AnimatorController* baseController() const { return mBase.get(); }
    const AnimatorController* graph() const override;
    AnimationClip* Clip(int layer, int state) const override;

    // One pair for every clip of the base, in state order.
    void GetOverrides(std::vector<ClipPair>& out) const;
    // Sets the override of each pair whose base clip the base plays; others are ignored.
    void ApplyOverrides(const std::vector<ClipPair>& pairs);
    void SetOverride(AnimationClip* base, AnimationClip* clip);
    AnimationClip* GetOverride(AnimationClip* base) const;
    int overridesCount() const { return static_cast<int>(mBase ? mBase->animationClips().size() : 0); }

private:
    explicit AnimatorOverrideController(std::string_view name) : AnimatorController(name) {}
    friend class Object;

    Ref<AnimatorController> mBase;
    std::vector<std::pair<Ref<AnimationClip>, Ref<AnimationClip>>> mOverrides;
};

}  // namespace engine
