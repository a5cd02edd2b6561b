// A started script host for the packed tables, with loose content files under the
// persistent folder and a few script globals that stand in for the reads of the script
// library: `cell(row, key)` reads through a row as its `__index` would, `getcell(i, v)`
// reads row i of a column value, `viewcell(view, i)` reads member i of a multi-array
// view, `raw(u)` gives a userdata's bytes as a string. `Build` leaves a built table in
// the globals `ft`, `rows` and `n`.
#pragma once

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <lua.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "content/AssetBundleUri.h"
#include "data/LuaToMB.h"
#include "data/LuaToMBContext.h"
#include "data/SaveFixture.h"
#include "script/runtime/HostFixture.h"
#include "support/LogCapture.h"

namespace mbtest {

using quillon::LuaToMB;

// A table description of `fields`, without title rows unless asked.
inline std::string Json(std::initializer_list<quillon::Zuzud::Sheet::RawField> fields, int titles = 0) {
    nlohmann::json j = {{"ignoreTitle", titles}, {"fields", nlohmann::json::array()}};
    for (const auto& f : fields) {
        j["fields"].push_back({{"name", f.name}, {"type", f.type}, {"index", f.index}, {"ignore", f.ignore}});
    }
    return j.dump();
}

inline int Cell(lua_State* L) {
    LuaToMB::MBLuaLine row{};
    std::memcpy(&row, lua_touserdata(L, 1), sizeof row);
    lua_getmetatable(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return LuaToMB::MBColumn_Push(L, row.index);
}

inline int GetCell(lua_State* L) {
    const auto i = static_cast<int32_t>(lua_tointeger(L, 1));
    lua_settop(L, 2);
    return LuaToMB::MBColumn_Push(L, i);
}

inline int ViewCell(lua_State* L) {
    LuaToMB::MBArrayMulti view{};
    std::memcpy(&view, lua_touserdata(L, 1), sizeof view);
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, view.group);
    int32_t k = 0;
    std::memcpy(&k, static_cast<const uint8_t*>(lua_touserdata(L, -1)) + 8 + 4 * lua_tointeger(L, 2), sizeof k);
    lua_pop(L, 1);
    lua_rawgeti(L, -1, k);
    return LuaToMB::MBColumn_Push(L, view.index);
}

inline int Raw(lua_State* L) {
    lua_pushlstring(L, static_cast<const char*>(lua_touserdata(L, 1)), lua_objlen(L, 1));
    return 1;
}

class MBTest : public hosttest::HostTest, public savetest::SaveFolder {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Open();
        // The loose override folder counts only when it exists as the paths are laid.
        std::filesystem::create_directories(SaveFolder::dir / "res");
        quillon::AssetBundleUri::Reset();
        StartHost();
        lua_register(L, "cell", Cell);
        lua_register(L, "getcell", GetCell);
        lua_register(L, "viewcell", ViewCell);
        lua_register(L, "raw", Raw);
    }
    void TearDown() override {
        HostTest::TearDown();
        Close();
    }

    // Writes the loose file `name` (logical name plus extension).
    void Put(std::string_view name, std::string_view text) {
        savetest::WriteBytes(SaveFolder::dir / "res" / name, std::string(text));
    }

    // Builds `text` with the description `json`; on success the results are in the
    // globals ft, rows and n, and the stack is as before either way.
    bool Build(const std::string& json, std::string text) {
        const int top = lua_gettop(L);
        LuaToMB::Context context;
        if (!context.LoadData(json, reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()))) {
            EXPECT_EQ(lua_gettop(L), top);
            return false;
        }
        EXPECT_EQ(lua_gettop(L), top + 3);
        lua_setglobal(L, "n");
        lua_setglobal(L, "rows");
        lua_setglobal(L, "ft");
        return true;
    }

    // The value of `expr` through tostring, NULs kept, or "error: <message>".
    std::string Eval(const std::string& expr) {
        const int top = lua_gettop(L);
        const std::string code = "return tostring(" + expr + ")";
        std::string out;
        if (luaL_loadbuffer(L, code.data(), code.size(), "=eval") != 0 || lua_pcall(L, 0, 1, 0) != 0) out = "error: ";
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.append(s ? s : "(no message)", s ? n : 12);
        lua_settop(L, top);
        return out;
    }

    testsupport::LogCapture log;
};

}  // namespace mbtest
