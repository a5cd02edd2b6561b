#include "ui/CameraFade.h"

#include <algorithm>

#include "app/GameApp.h"
#include "engine/Time.h"

namespace quillon {
namespace {

engine::Routine Fade(float alpha0, float endAlpha, float duration, float delay, CameraFade::FadeFinish done,
                     float& alpha) {
    if (delay > 0) co_yield engine::WaitForSeconds(delay);
    alpha = alpha0;
    for (float t = 0; t < duration;) {
        co_yield nullptr;
        t += engine::Time::deltaTime();
        alpha = alpha0 + (endAlpha - alpha0) * std::min(t / duration, 1.0f);
    }
    alpha = endAlpha;
    if (done) done();
}

}  // namespace

void CameraFade::StartAlphaFade(float alpha0, float endAlpha, float duration, float delay, FadeFinish OnFadeFinish) {
    if (engine::Behaviour* host = sHost.get()) host->StopCoroutine(sFade);
    sFade = {};
    GameApp* app = GameApp::mInstance.get();
    if (!app) {
        sAlpha = endAlpha;
        if (OnFadeFinish) OnFadeFinish();
        return;
    }
    sHost = app;
    sFade = app->StartCoroutine(Fade(alpha0, endAlpha, duration, delay, std::move(OnFadeFinish), sAlpha));
}

void CameraFade::Reset() {
    if (engine::Behaviour* host = sHost.get()) host->StopCoroutine(sFade);
    sFade = {};
    sHost.reset();
    sAlpha = 0;
}

}  // namespace quillon
