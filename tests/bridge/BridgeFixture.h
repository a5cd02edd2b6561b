// A main script state from the bridge with scripts served from memory, for the bridge's
// tests. Every test must leave the Lua stack as it found it.
#pragma once

#include <gtest/gtest.h>

#include "support/LuaRun.h"

#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ObjectKey.h"
#include "bridge/ScriptStateManager.h"

namespace bridgetest {

struct TestObject {
    std::string name;
};

// A plain entry holding its object strongly; counts its destructions.
class TestKey : public bridge::ObjectKey {
public:
    TestKey(std::shared_ptr<TestObject> obj, std::string type, int* destroyed = nullptr)
        : mObj(std::move(obj)), mType(std::move(type)), mDestroyed(destroyed) {}
    ~TestKey() override {
        if (mDestroyed) ++*mDestroyed;
    }
    void* Target() const override { return mObj.get(); }
    std::string_view TypeName() const override { return mType; }
    std::string ToString() const override { return mType + ":" + (mObj ? mObj->name : "?"); }
    void Drop() { mObj.reset(); }

private:
    std::shared_ptr<TestObject> mObj;
    std::string mType;
    int* mDestroyed;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge::ScriptStateManager::SetLoader([this](std::string_view name) -> std::optional<std::vector<uint8_t>> {
            requests.emplace_back(name);
            auto it = scripts.find(std::string(name));
            if (it == scripts.end()) return std::nullopt;
            return std::vector<uint8_t>(it->second.begin(), it->second.end());
        });
        mgr = std::make_unique<bridge::ScriptStateManager>();
        L = mgr->L();
        ASSERT_EQ(lua_gettop(L), 0);
    }

    void TearDown() override {
        if (mgr) {
            EXPECT_EQ(lua_gettop(L), 0) << "unbalanced stack";
            mgr.reset();
        }
        bridge::ScriptStateManager::SetLoader(nullptr);
    }

    // Runs `code`; returns "" on success, else the error text. Leaves the stack as it was.
    std::string Run(const std::string& code) { return testsupport::RunLua(L, code); }

    // The text form of the global `name`.
    std::string Global(const char* name) {
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    std::map<std::string, std::string> scripts;
    std::vector<std::string> requests;
    std::unique_ptr<bridge::ScriptStateManager> mgr;
    lua_State* L = nullptr;
};

}  // namespace bridgetest
