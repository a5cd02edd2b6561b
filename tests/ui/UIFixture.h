// A device with a started script host for the UI framework's tests: the content folders
// of the content tests, a main script state whose test modules report to C++ through the
// globals `test_load(go)`, `test_event(go, name, ...)` and `test_destroy(go)`, templates
// from JSON, and the game clock held at a set time. The registry, the bus, the UI root
// and the clock are put back after every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "content/ContentFixture.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "platform/qv_gameware.h"
#include "puzzle/board/BubblesFooter.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Toolkit.h"
#include "ui/OrlUI2DParent.h"

namespace uitest {

// The game clock of every test starts here (whole seconds).
constexpr int64_t kNow = 1700000000;

// The test modules: "frame" reports everything (and keeps the self table of the frame
// loaded last as `frame.loaded`), "broken" raises in OnEvent, "silent" has no OnEvent,
// "empty" has an OnEvent that does nothing.
inline const char* kModuleList = R"({"lua_core": {"files": ["lua/src/lua_core"]},
    "frame": {"files": ["lua/src/frame"]}, "broken": {"files": ["lua/src/broken"]},
    "silent": {"files": ["lua/src/silent"]}, "empty": {"files": ["lua/src/empty"]}})";
inline const char* kFrameModule = R"(
    function OnLoad(self) loaded = self test_load(self.gameObject) end
    function OnEvent(self, name, ...) test_event(self.gameObject, name, ...) end
    function OnDestroy(self) test_destroy(self.gameObject) end
)";

class UITest : public contenttest::ContentFixture {
protected:
    // What the test modules reported, as "load:<name>", "<name>:<event>[:arg...]" and "destroy".
    static inline std::vector<std::string> calls;
    // Run by test_event after it recorded the call, by the frame's object name.
    static inline std::map<std::string, std::function<void(const std::string& event)>> reactions;
    // Run by test_load.
    static inline std::function<void(engine::GameObject*)> onLoad;

    void SetUp() override {
        ContentFixture::SetUp();
        player = std::make_unique<engine::Player>();
        toolkit::Toolkit::RegisterClasses();
        quillon::OrlUI2DParent::RegisterClasses();
        for (const auto& [name, text] : hosttest::DefaultScripts()) contenttest::WriteText(resources() / name, text);
        contenttest::WriteText(resources() / "lua/src/module.bytes", kModuleList);
        contenttest::WriteText(resources() / "lua/src/frame.bytes", kFrameModule);
        contenttest::WriteText(resources() / "lua/src/broken.bytes", "function OnEvent(self, name) error('broke ' .. name) end");
        contenttest::WriteText(resources() / "lua/src/silent.bytes", "function OnLoad(self) end");
        contenttest::WriteText(resources() / "lua/src/empty.bytes", "function OnEvent(self, name) end");
        engine::GameObject* root = engine::GameObject::Create("GameApp");
        quillon::GameApp* app = root->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Develop;
        quillon::LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        L = quillon::LuaToAddonMgr::m_L;
        ASSERT_NE(L, nullptr);
        lua_register(L, "test_load", TestLoad);
        lua_register(L, "test_event", TestEvent);
        lua_register(L, "test_destroy", TestDestroy);
        quillon::qv_gameware::SetDeviceClock(kNow);
        calls.clear();
        reactions.clear();
        onLoad = nullptr;
    }

    void TearDown() override {
        if (L) {
            EXPECT_EQ(lua_gettop(L), 0) << "unbalanced stack";
        }
        quillon::OrlUI2DParent::Clear();
        quillon::OrlUI2DParent::ParentCanvas.reset();
        quillon::OrlUI2DParent::UICamera.reset();
        quillon::qv_gameware::SetDeviceClock({});
        quillon::BubblesFooter::Reset();
        engine::Screen::Reset();
        reactions.clear();
        onLoad = nullptr;
        quillon::GameAppLoad::Reset();
        player.reset();
        quillon::LuaToAddonMgr::Reset();
        ContentFixture::TearDown();
    }

    // A template from its JSON form; the test fails when it does not load.
    engine::ObjectTemplate* Template(const std::string& json) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(json.data());
        engine::ObjectTemplate* t = engine::ObjectTemplate::CreateFromJson("test", {bytes, json.size()});
        EXPECT_NE(t, nullptr) << json;
        return t;
    }
    // A frame template of `module` with panels authored at `depths` (the first on the root).
    engine::ObjectTemplate* FrameTemplate(const std::string& module = "frame", std::vector<int> depths = {}) {
        std::string panels, children;
        for (size_t i = 0; i < depths.size(); ++i) {
            const std::string panel = R"({"type": "Toolkit.Panel", "depth": )" + std::to_string(depths[i]) + "}";
            if (i == 0) {
                panels = ", " + panel;
            } else {
                children += std::string(children.empty() ? "" : ", ") + R"({"name": "p)" + std::to_string(i) +
                            R"(", "components": [)" + panel + "]}";
            }
        }
        return Template(R"({"name": "Tpl", "components": [{"type": "Quillon.LuaCSFrame", "m_addon": ")" + module +
                        "\"}" + panels + R"(], "children": [)" + children + "]}");
    }
    quillon::LuaCSFrame* Open(const std::string& name, const std::string& module = "frame") {
        return quillon::OrlUI2DParent::GetOrCreateFrame(name, FrameTemplate(module));
    }
    // The frame ends: deferred destruction runs.
    void Frame() { player->Step(1.0f / 60); }

    std::unique_ptr<engine::Player> player;
    lua_State* L = nullptr;

private:
    static std::string NameAt(lua_State* s, int index) {
        const engine::GameObject* go = quillon::LuaRgsHelper::GetGameObject(index);
        return go ? go->name() : std::string("?");
    }
    static int TestLoad(lua_State* s) {
        calls.push_back("load:" + NameAt(s, 1));
        if (onLoad) onLoad(quillon::LuaRgsHelper::GetGameObject(1));
        return 0;
    }
    static int TestEvent(lua_State* s) {
        const std::string name = NameAt(s, 1);
        const std::string event = lua_tostring(s, 2);
        std::string line = name + ":" + event;
        for (int i = 3; i <= lua_gettop(s); ++i) {
            line += std::string(":") + luaL_typename(s, i) + "=";
            if (lua_isstring(s, i)) line += lua_tostring(s, i);
        }
        calls.push_back(line);
        if (auto it = reactions.find(name); it != reactions.end()) {
            const auto reaction = it->second;  // a reaction may replace itself
            reaction(event);
        }
        return 0;
    }
    static int TestDestroy(lua_State* s) {
        calls.push_back("destroy");
        return 0;
    }
};

}  // namespace uitest
