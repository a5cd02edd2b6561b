// A started host with the UI framework's test modules (uitest::UITest) and a UI as screens
// build it (testsupport::UiScene: a 720 × 1280 screen, one UI unit a pixel, the origin at
// the screen's centre) installed as the UI root and its camera. Scripts get J(...)
// ("<count>:<values joined by |>"), V(v) ("x,y[,z]") and the handles the test gives them.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LuaRun.h"
#include "support/UiScene.h"
#include "toolkit/Sprite.h"
#include "ui/OrlUI2DParent.h"
#include "ui/UIFixture.h"

namespace uitest {

class UiScriptTest : public UITest, protected testsupport::UiScene {
protected:
    void SetUp() override {
        UITest::SetUp();
        BuildUi();
        quillon::OrlUI2DParent::ParentCanvas = ui;
        quillon::OrlUI2DParent::UICamera = camera;
        ASSERT_EQ(Run(testsupport::kJoinFunction), "");
        ASSERT_EQ(Run(R"(
            function V(v)
                if type(v) ~= 'table' then return tostring(v) end
                return v.x .. ',' .. v.y .. (v.z and (',' .. v.z) or '')
            end
            -- The error text of a call that must fail.
            function E(f, ...)
                local ok, e = pcall(f, ...)
                return ok and 'no error' or tostring(e)
            end
        )"),
                  "");
    }
    void TearDown() override {
        engine::Input::Reset();
        UITest::TearDown();
    }

    std::string Run(const std::string& code) { return testsupport::RunLua(L, code); }
    // The value of `expr` as text (tostring), or "error: <message>".
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(L, expr); }
    // The handle of `obj` as the global `name`.
    void Global(const char* name, engine::Object* obj) {
        quillon::LuaToAddonMgr::PushObject(obj);
        lua_setglobal(L, name);
    }
    int LiveReferences() { return testsupport::LiveReferences(L); }
    // A w × h sprite under the UI root at (x, y) in UI units, with a box collider of its size.
    toolkit::Sprite* Button(const char* name, int w, int h, float x, float y) {
        auto* s = engine::GameObject::Create(name, panel->gameObject())->AddComponent<toolkit::Sprite>();
        s->SetDimensions(w, h);
        s->transform()->set_localPosition({x, y, 0});
        s->gameObject()->AddComponent<engine::BoxCollider>()->set_size(
            {static_cast<float>(w), static_cast<float>(h), 0});
        return s;
    }
    // The UI point under a screen pixel.
    static engine::Vector2 UiAt(float px, float py) { return {px - 360, py - 640}; }
    void Step(int frames = 1) { player->StepFrames(frames, 1.0f / 60); }
};

}  // namespace uitest
