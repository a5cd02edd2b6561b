/*
 * Fades the screen by tweening the alpha of one shared image. StartAlphaFade asks instance for the
 * overlay, which on first use copies the template, adds this component and runs DoInit to find the
 * image and give it its texture. The tween then works on the image alone and reports through the
 * callback.
 */
#include "ui/CameraFade.h"

#include <utility>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "tween/Tweens.h"

namespace quillon {

CameraFade* CameraFade::instance() {
    // The reference is empty once the overlay is destroyed, so the next call makes a new one.
    if (CameraFade* fade = mInstance.get()) return fade;
    GameApp* app = GameApp::mInstance.get();
    const engine::ObjectTemplate* prefab = app ? app->kFadePrefab.get() : nullptr;
    if (!prefab) return nullptr;
    engine::GameObject* copy = prefab->Instantiate(app->gameObject());
    if (!copy) return nullptr;
    copy->set_name("CameraFade");
    CameraFade* fade = copy->AddComponent<CameraFade>();
    mInstance = fade;
    fade->DoInit();
    return fade;
}

void CameraFade::DoInit() {
    m_FadeTexture = engine::Texture2D::Create("CameraFade", 1, 1, engine::TextureFormat::RGBA32, false);
    m_FadeRawImage = GCOptimize::X_GetComponent<engine::RawImage>(this);
    if (engine::RawImage* image = m_FadeRawImage.get()) image->set_texture(m_FadeTexture.get());
    // The pixel is opaque, which leaves the transparency to the image's own colour.
    SetScreenOverlayColor({0, 0, 0, 1});
}

void CameraFade::SetScreenOverlayColor(const engine::Color& color) {
    engine::Texture2D* texture = m_FadeTexture.get();
    if (!texture) return;
    texture->SetPixel(0, 0, color);
    texture->Apply();
}

void CameraFade::StartAlphaFade(float alpha0, float endAlpha, float duration, float delay, FadeFinish OnFadeFinish) {
    // Calling an empty std::function throws, so one that can be called is put in before either
    // path below uses it.
    if (!OnFadeFinish) {
        if (!DummyFadeFunc) DummyFadeFunc = [] {};
        OnFadeFinish = DummyFadeFunc;
    }
    CameraFade* fade = instance();
    engine::RawImage* image = fade ? fade->m_FadeRawImage.get() : nullptr;
    if (!image) {
        FWDebugUtil::LogWarning("CameraFade: no fade overlay, the fade ends at once");
        OnFadeFinish();
        return;
    }
    // Set at once and not by the tween, so that alpha0 also holds during the delay.
    image->set_color({0, 0, 0, alpha0});
    // The tween functions capture this reference and not the raw pointer, because the image may be
    // gone before the fade ends.
    engine::Ref<engine::RawImage> target = image;
    // No tween target: the library would kill the fade silently with its image, and whoever
    // waits for the callback would wait for ever. The fade runs its time and calls back.
    tween::Tweens::ToAlpha([target] { return target ? target->color() : engine::Color{}; },
                           [target](const engine::Color& c) {
                               if (engine::RawImage* i = target.get()) i->set_color(c);
                           },
                           endAlpha, duration)
        .SetDelay(delay)
        .SetEase(tween::Ease::Linear)
        .SetAutoKill(true)
        .OnComplete(std::move(OnFadeFinish));
}

void CameraFade::OnApplicationQuit() {
    // Another instance that quits must not clear the shared reference.
    if (mInstance.get() == this) mInstance.reset();
}

}  // namespace quillon
