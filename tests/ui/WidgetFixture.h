// A device and a UI for the texture, flow-light, sorting and drag-drop tests: the asset
// pools over a catalogue of built-in resources (files under `resources()`, written by
// WriteResources before the catalogue is built), a player on the stepped clock, and a UI
// as screens build it (testsupport::UiScene). The built-in shader list names the widgets'
// default shader and the flow light.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>

#include "bridge/ScriptFunction.h"
#include "bridge/ScriptState.h"
#include "content/AssetPoolFixture.h"
#include "engine/Texture2D.h"
#include "support/UiScene.h"
#include "toolkit/ToolkitDrawCall.h"

namespace uitest {

inline engine::Texture2D* MakeTexture(const char* name, int w, int h) {
    return engine::Texture2D::Create(name, w, h, engine::TextureFormat::RGBA32, false);
}

// A handle on a new empty script function of `state`, as widgets get them from scripts.
inline std::shared_ptr<bridge::ScriptFunction> NewScriptFunction(const std::shared_ptr<bridge::ScriptState>& state) {
    luaL_dostring(state->L(), "return function() end");
    std::shared_ptr<bridge::ScriptFunction> f = bridge::ScriptFunction::FromStack(state, state->L(), -1);
    lua_pop(state->L(), 1);
    return f;
}

class WidgetTest : public contenttest::AssetPoolFixture, protected testsupport::UiScene {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void WriteResources() override {
        contenttest::WriteText(resources() / "builtin_shaders.txt",
                               "Unlit/Transparent Colored\nUnlit/EffectFlowLight\nUnlit/Text\nUnlit/GrayShader\n");
    }
    void SetUp() override {
        AssetPoolFixture::SetUp();
        BuildUi();
    }
    void TearDown() override {
        engine::Screen::Reset();
        AssetPoolFixture::TearDown();
    }

    void Frames(int n = 1, float seconds = kFrame) { player->StepFrames(n, seconds); }
};

}  // namespace uitest
