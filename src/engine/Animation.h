// The legacy animation component: a default clip and the clips it plays by name. A clip
// added under a name that is taken replaces the one there. Headless: it plays nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Behaviour.h"
#include "engine/SerializedField.h"

namespace engine {

class Animation final : public Behaviour {
    ENGINE_TYPE(Animation, Behaviour, "Engine")
public:
    Animation() = default;
    // "clips" adds each clip under its own name.
    static void DescribeFields(FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("clip", &Animation::mClip).Field("clips", &Animation::set_clips, &Animation::clips);
    }

    AnimationClip* clip() const { return mClip.get(); }
    void set_clip(AnimationClip* clip) { mClip = clip; }

    void AddClip(AnimationClip* clip, std::string_view newName);
    // The clip added under `name`; null when there is none or it has gone.
    AnimationClip* GetClip(std::string_view name) const;
    int GetClipCount() const;

private:
    void set_clips(const std::vector<Ref<AnimationClip>>& clips);
    // The added clips in order; a copy adds each under the clip's own name again.
    std::vector<Ref<AnimationClip>> clips() const;

    Ref<AnimationClip> mClip;
    std::vector<std::pair<std::string, Ref<AnimationClip>>> mClips;  // a handful at most
};

}  // namespace engine
