// A UI as screens build it, for tests that drive widgets: a root at the origin (active
// height 1280 on a 720 × 1280 screen, so one UI unit is one pixel), an orthographic UI
// camera under it that sees the plane z = 0, and a panel unless the caller makes its own.
#pragma once

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"

namespace testsupport {

struct UiScene {
    void BuildUi(bool withPanel = true) {
        engine::Screen::SetSize(720, 1280);
        ui = engine::GameObject::Create("UI");
        uiRoot = ui->AddComponent<toolkit::Root>();
        engine::GameObject* camGo = engine::GameObject::Create("Camera", ui);
        engineCamera = camGo->AddComponent<engine::Camera>();
        engineCamera->set_orthographic(true);
        engineCamera->set_orthographicSize(1);
        engineCamera->set_nearClipPlane(-10);
        engineCamera->set_farClipPlane(10);
        camera = camGo->AddComponent<toolkit::Camera>();
        if (withPanel) panel = engine::GameObject::Create("Panel", ui)->AddComponent<toolkit::Panel>();
    }

    // The screen pixel of a point in UI units.
    engine::Vector2 ScreenOf(float x, float y) const {
        const engine::Vector3 s = engineCamera->WorldToScreenPoint(ui->transform()->TransformPoint({x, y, 0}));
        return {s.x, s.y};
    }

    engine::GameObject* ui = nullptr;
    toolkit::Root* uiRoot = nullptr;
    engine::Camera* engineCamera = nullptr;
    toolkit::Camera* camera = nullptr;
    toolkit::Panel* panel = nullptr;
};

}  // namespace testsupport
