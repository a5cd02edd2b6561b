// A started script host over a real Lua 5.1 state, with its scripts served from a
// temporary built-in resources folder. Every test must leave the stack as it found it.
#pragma once

#include <gtest/gtest.h>

#include "support/LuaRun.h"
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace hosttest {

// Start-up scripts and modules every host test gets unless it replaces them.
inline std::map<std::string, std::string> DefaultScripts() {
    return {
        {"lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end\n"},
        {"lua/base/System/Main.bytes", "function Main() mainSawQuillon = type(Quillon) end\n"},
        {"lua/src/module.bytes", R"({"lua_core": {"files": ["lua/src/lua_core"]}})"},
        {"lua/src/lua_core.bytes", "coreLoaded = true\n"},
    };
}

// One script expression and the text it must give (HostTest::Eval).
struct Case {
    const char* expr;
    const char* expected;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = std::make_unique<engine::Player>();
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("quillon-host-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        engine::Application::set_resourcesPath(dir.string());
        for (const auto& [name, text] : DefaultScripts()) Write(name, text);
        root = engine::GameObject::Create("GameApp");
        app = root->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Browse;  // stepping the player starts nothing
    }

    void TearDown() override {
        if (L) {
            EXPECT_EQ(lua_gettop(L), 0) << "unbalanced stack";
        }
        quillon::GameAppLoad::Reset();
        player.reset();
        quillon::LuaToAddonMgr::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Starts the host as the load sequence does, in Develop mode.
    void StartHost() {
        app->gamePlay = quillon::GameChoose::Develop;
        quillon::LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        L = quillon::LuaToAddonMgr::m_L;
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(lua_gettop(L), 0);
    }

    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Runs `code` on the main state; "" on success, else the error text. Stack unchanged.
    std::string Run(const std::string& code) { return testsupport::RunLua(L, code); }

    // The value of `expr` as text (tostring), or "error: <message>".
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(L, expr); }

    void ExpectCases(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    }

    std::unique_ptr<engine::Player> player;
    std::filesystem::path dir;
    engine::GameObject* root = nullptr;
    quillon::GameApp* app = nullptr;
    lua_State* L = nullptr;
};

}  // namespace hosttest
