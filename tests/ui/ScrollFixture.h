// A scroll view as screens build it, on the toolkit's test UI (one UI unit is one screen
// pixel): a soft-clipping panel "Scroll" of 400 × 400 units without soft edges at the
// origin, with the scroll view on it. Tests add the content mover and drive input either
// through the toolkit (fingers on a drag collider) or by calling the scroll view's input
// steps with a fake current touch.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "toolkit/Camera.h"
#include "toolkit/Toolkit.h"
#include "toolkit/ToolkitFixture.h"
#include "ui/ScrollClasses.h"
#include "ui/SpringScroll.h"
#include "ui/VexUIDragScrollView.h"
#include "ui/VexUIScrollView.h"

namespace scrolltest {

using engine::GameObject;
using engine::Vector3;

// Records what a scroll view's slots and a content mover's callbacks send.
class Probe : public engine::Behaviour {
    ENGINE_TYPE(Probe, engine::Behaviour, "Test")
public:
    void OnStep(const Vector3& step) { steps.push_back(step); }
    void OnCall() {
        ++calls;
        journal.push_back("call");
    }
    void OnOther() {
        ++others;
        journal.push_back("other");
    }
    void OnPage(int32_t page) { pages.push_back(page); }
    std::vector<Vector3> steps;
    std::vector<int32_t> pages;
    std::vector<std::string> journal;
    int calls = 0;
    int others = 0;
};

class ScrollTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        toolkit::Toolkit::RegisterClasses();
        quillon::ScrollClasses::Register();
        scrollGo = GameObject::Create("Scroll", ui);
        scrollPanel = scrollGo->AddComponent<toolkit::Panel>();
        scrollPanel->set_clipping(toolkit::Clipping::SoftClip);
        scrollPanel->set_baseClipRegion({0, 0, 400, 400});
        scrollPanel->set_clipSoftness({0, 0});
        sv = scrollGo->AddComponent<quillon::VexUIScrollView>();
        probe = GameObject::Create("probe")->AddComponent<Probe>();
    }

    void TearDown() override {
        toolkit::Camera::currentTouch = nullptr;
        toolkit::Camera::currentCamera = nullptr;
    }

    // A collider over the whole clip that forwards fingers to the scroll view.
    void AddDragArea() {
        GameObject* drag = GameObject::Create("Drag", scrollGo);
        drag->AddComponent<engine::BoxCollider>()->set_size({400, 400, 0});
        drag->AddComponent<quillon::VexUIDragScrollView>();
    }

    // The point on the UI plane under a screen pixel, as the toolkit's press ray finds it.
    Vector3 World(engine::Vector2 pixel) const {
        const engine::Ray ray = engineCamera->ScreenPointToRay({pixel.x, pixel.y, 0});
        float d = 0;
        engine::Plane({0, 0, -1}, {}).Raycast(ray, d);
        return ray.GetPoint(d);
    }

    // Input steps as the forwarder calls them, with the current touch the toolkit would set.
    void FakePress(float x, float y) {
        pressAt = Screen(x, y);
        toolkit::Camera::lastWorldPosition = World(pressAt);
        sv->Press(true);
    }
    void FakeDrag(float x, float y) {
        touch.pos = Screen(x, y);
        touch.totalDelta = touch.pos - pressAt;
        toolkit::Camera::currentTouch = &touch;
        toolkit::Camera::currentCamera = engineCamera;
        sv->Drag();
        toolkit::Camera::currentTouch = nullptr;
        toolkit::Camera::currentCamera = nullptr;
    }
    void FakeRelease() { sv->Press(false); }

    void StepAt60(int frames = 1) { player.StepFrames(frames, 1.0f / 60); }

    // A world offset of `units` UI units along x, as drags produce.
    static float WorldUnits(float units) { return units * 2.0f / 1280.0f; }

    GameObject* scrollGo = nullptr;
    toolkit::Panel* scrollPanel = nullptr;
    quillon::VexUIScrollView* sv = nullptr;
    Probe* probe = nullptr;
    engine::Vector2 pressAt;
    toolkit::TouchInfo touch;
};

}  // namespace scrolltest
