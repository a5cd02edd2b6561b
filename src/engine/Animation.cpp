/*
 * Keeps clips in a short list of name and reference pairs, searched from the front; AddClip
 * overwrites in place, so names stay unique and the order holds.
 */
#include "engine/Animation.h"

namespace engine {

void Animation::AddClip(AnimationClip* clip, std::string_view newName) {
    if (!clip) return;
    for (auto& [name, held] : mClips) {
        if (name == newName) {
            held = clip;
            return;
        }
    }
    mClips.emplace_back(std::string(newName), clip);
}

AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const auto& [held, clip] : mClips) {
        if (held == name) return clip.get();
    }
    return nullptr;
}

int Animation::GetClipCount() const {
    int n = 0;
    // An entry whose clip has gone stays in the list but is not counted.
    for (const auto& entry : mClips) n += entry.second ? 1 : 0;
    return n;
}

std::vector<Ref<AnimationClip>> Animation::clips() const {
    std::vector<Ref<AnimationClip>> out;
    out.reserve(mClips.size());
    for (const auto& [name, clip] : mClips) out.push_back(clip);
    return out;
}

// Merges into the list without clearing it. A clip held under two names arrives twice and ends as
// one entry under its own name.
void Animation::set_clips(const std::vector<Ref<AnimationClip>>& clips) {
    for (const Ref<AnimationClip>& clip : clips) {
        if (clip) AddClip(clip.get(), clip->name());
    }
}

}  // namespace engine
