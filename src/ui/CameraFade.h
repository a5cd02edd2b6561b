// The single full-screen fade overlay. Until the UI framework draws it, only its alpha
// is kept: a fade runs on the root object, linear over its duration after its delay,
// then calls back; a new fade replaces a running one, whose callback then never comes.
// Without a root object a fade ends at once.
#pragma once

#include <functional>

#include "engine/Behaviour.h"

namespace quillon {

class CameraFade {
public:
    using FadeFinish = std::function<void()>;

    static void StartAlphaFade(float alpha0, float endAlpha, float duration, float delay, FadeFinish OnFadeFinish = {});
    static float alpha() { return sAlpha; }
    static void Reset();

private:
    static inline float sAlpha = 0;
    static inline engine::Coroutine sFade;
    static inline engine::Ref<engine::Behaviour> sHost;
};

}  // namespace quillon
