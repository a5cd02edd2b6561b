// The one full-screen black overlay of the application, for fading the screen out and
// in (scene loading fades to black around a scene change). The overlay is a copy of the
// root object's fade template under the root object, whose raw image shows a one-pixel
// black texture; a fade tweens the image's alpha. A new fade does not stop a running
// one: both write the alpha and both call back. A fade calls back once, at its end, also
// when its overlay is destroyed meanwhile (it then writes nothing). Without the overlay a
// fade logs a warning and calls back at once, so that whoever waits for it goes on.
#pragma once

#include <functional>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/RawImage.h"
#include "engine/Texture2D.h"

namespace quillon {

class CameraFade : public engine::Behaviour {
    ENGINE_TYPE(CameraFade, engine::Behaviour, "")
public:
    using FadeFinish = std::function<void()>;

    static inline engine::Ref<CameraFade> mInstance;

    engine::Ref<engine::Texture2D> m_FadeTexture;
    engine::Ref<engine::RawImage> m_FadeRawImage;

    // The overlay, made on first use under the root object from its `kFadePrefab`; null
    // without a root object or a template.
    static CameraFade* instance();
    static void StartAlphaFade(float alpha0, float endAlpha, float duration, float delay,
                               FadeFinish OnFadeFinish = {});
    void SetScreenOverlayColor(const engine::Color& color);
    void DoInit();

    CameraFade() = default;

protected:
    void OnApplicationQuit() override;

private:
    // The shared do-nothing callback, made on the first fade without one.
    static inline FadeFinish DummyFadeFunc;
};

}  // namespace quillon
