// A device and a UI for the texture, flow-light, sorting and drag-drop tests: the content
// folders of the content tests with the catalogue started on built-in resources only
// (files under `resources()`), a player, and a UI as screens build it: a root (one UI unit
// a pixel on a 720 × 1280 screen), an orthographic UI camera that sees the plane z = 0 and
// a panel. The built-in shader list names the widgets' default shader and the flow light.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/AssetBundleManager.h"
#include "content/ContentFixture.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Texture2D.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "toolkit/ToolkitDrawCall.h"

namespace uitest {

inline engine::Texture2D* MakeTexture(const char* name, int w, int h) {
    return engine::Texture2D::Create(name, w, h, engine::TextureFormat::RGBA32, false);
}

class WidgetTest : public contenttest::ContentFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        ContentFixture::SetUp();
        contenttest::WriteText(resources() / "builtin_shaders.txt",
                               "Unlit/Transparent Colored\nUnlit/EffectFlowLight\nUnlit/Text\nUnlit/GrayShader\n");
        player = std::make_unique<engine::Player>();
        quillon::AssetBundleManager::Init();
        engine::Screen::SetSize(720, 1280);
        ui = engine::GameObject::Create("UI");
        ui->AddComponent<toolkit::Root>();
        engine::GameObject* camGo = engine::GameObject::Create("Camera", ui);
        engineCamera = camGo->AddComponent<engine::Camera>();
        engineCamera->set_orthographic(true);
        engineCamera->set_orthographicSize(1);
        engineCamera->set_nearClipPlane(-10);
        engineCamera->set_farClipPlane(10);
        camera = camGo->AddComponent<toolkit::Camera>();
        panel = engine::GameObject::Create("Panel", ui)->AddComponent<toolkit::Panel>();
    }

    void TearDown() override {
        player.reset();
        engine::Screen::Reset();
        ContentFixture::TearDown();
    }

    void Frames(int n = 1, float seconds = kFrame) { player->StepFrames(n, seconds); }

    // The screen pixel of a point in UI units.
    engine::Vector2 ScreenOf(float x, float y) const {
        const engine::Vector3 s = engineCamera->WorldToScreenPoint(ui->transform()->TransformPoint({x, y, 0}));
        return {s.x, s.y};
    }

    std::unique_ptr<engine::Player> player;
    engine::GameObject* ui = nullptr;
    engine::Camera* engineCamera = nullptr;
    toolkit::Camera* camera = nullptr;
    toolkit::Panel* panel = nullptr;
};

}  // namespace uitest
