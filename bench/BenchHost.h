// A started script host for benchmarks: the main script state, run from a temporary
// built-in resources folder with the smallest start-up scripts, and the files a benchmark
// adds or replaces (the module list among them); every registration of the host is in
// place. One per program, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace benchhost {

class BenchHost {
public:
    using Files = std::vector<std::pair<std::string, std::string>>;

    explicit BenchHost(const Files& files = {}) {
        player = std::make_unique<engine::Player>();
        dir = std::filesystem::temp_directory_path() / ("quillon-bench-" + std::to_string(::getpid()));
        Write("lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end");
        Write("lua/base/System/Main.bytes", "function Main() end");
        Write("lua/src/module.bytes", R"({"lua_core": {"files": []}})");
        for (const auto& [name, text] : files) Write(name, text);
        engine::Application::set_resourcesPath(dir.string());
        root = engine::GameObject::Create("GameApp");
        auto* app = root->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Develop;
        quillon::LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        L = quillon::LuaToAddonMgr::m_L;
    }

    ~BenchHost() {
        player.reset();
        quillon::LuaToAddonMgr::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    // A registry reference of the compiled chunk.
    int Compile(const std::string& code) {
        luaL_loadbuffer(L, code.data(), code.size(), "=bench");
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // Runs a compiled chunk once.
    void RunLoop(int ref) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            std::fprintf(stderr, "bench loop failed: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }

    lua_State* L = nullptr;
    std::filesystem::path dir;  // the resources folder; benchmarks may put their own files below it

private:
    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::unique_ptr<engine::Player> player;
    engine::GameObject* root = nullptr;
};

}  // namespace benchhost
