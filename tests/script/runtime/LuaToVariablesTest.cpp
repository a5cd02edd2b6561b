/*
 * Checks how a scene component is bound to a Lua module: the self table it builds, the lifecycle
 * functions it calls and what it logs when they are missing or fail. Bind creates the component,
 * names its module and runs Init and the load call; events are then sent from C++, and destruction
 * takes effect when the player steps a frame. The panel module records its calls in a string,
 * which lets the tests compare their order and arguments in one go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "engine/GameObject.h"
#include "script/library/LuaToUI.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/LuaToVariables.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::LuaToAddonMgr;
using quillon::LuaToVariables;
using quillon::LuaVariable;
using quillon::VarObject;

// Supplies two modules besides lua_core: panel defines all three lifecycle functions, while quiet
// has only an OnEvent that raises an error.
class LuaToVariablesTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The list and the module files have to be in place before StartHost at the end of this
        // method.
        Write("lua/src/module.bytes", R"({"lua_core": {}, "panel": {"files": ["lua/src/panel"]},
                                        "quiet": {"files": ["lua/src/quiet"]}})");
        Write("lua/src/panel.bytes", R"(
            calls = ''
            function OnLoad(self) calls = calls .. 'load;' loaded = self end
            function OnEvent(self, name, a, b)
                calls = calls .. name .. ':' .. tostring(a) .. ':' .. tostring(b) .. ';'
            end
            function OnDestroy(self) calls = calls .. 'destroy;' destroyedSelf = self end
        )");
        Write("lua/src/quiet.bytes", "function OnEvent(self, name) error('event ' .. name .. ' broke') end");
        StartHost();
    }

    // A binding of `module` on a new scene object, created the way its subclasses do.
    LuaToVariables* Bind(const char* object, const char* module, std::vector<LuaVariable> vars = {}) {
        // The module name and variables are set before Init, which uses them to find the module
        // and fill the self table. The load call comes last because it hands that table to the
        // script.
        engine::GameObject* go = engine::GameObject::Create(object);
        auto* binding = go->AddComponent<LuaToVariables>();
        binding->m_addon = module;
        binding->m_vars = std::move(vars);
        binding->Init();
        binding->CallOnLoadFunction();
        return binding;
    }
};

TEST_F(LuaToVariablesTest, SelfTableCarriesTheObjectTheComponentAndPublishedVariables) {
    engine::GameObject* icon = engine::GameObject::Create("icon");
    // Three variables share one object and differ in name and kind. Only u_icon is published:
    // plain lacks the u_ start and u_none has the kind None.
    LuaToVariables* binding = Bind("frame", "panel",
                                   {{quillon::UIScriptObject::GameObject, "panel", "u_icon", icon},
                                    {quillon::UIScriptObject::GameObject, "panel", "plain", icon},
                                    {quillon::UIScriptObject::None, "panel", "u_none", icon}});
    ASSERT_NE(binding->mLuaModule, nullptr);
    const int self = binding->m_ref_self;
    // A registry reference is non-negative when the self table was really stored.
    ASSERT_GE(self, 0);
    binding->Init();
    EXPECT_EQ(binding->m_ref_self, self) << "a second Init builds nothing";

    EXPECT_EQ(Eval("panel.calls"), "load;");
    EXPECT_EQ(Eval("tostring(panel.loaded.gameObject) == tostring(panel.loaded.Component)"), "false");
    EXPECT_EQ(Eval("type(panel.loaded.u_icon) .. tostring(panel.loaded.plain) .. tostring(panel.loaded.u_none)"),
              "userdatanilnil");
    // Copied into globals so that C++ can fetch them, and so that owner outlives the self table
    // for the last check.
    ASSERT_EQ(Run("icon = panel.loaded.u_icon owner = panel.loaded.gameObject part = panel.loaded.Component"), "");
    lua_getglobal(L, "icon");
    lua_getglobal(L, "owner");
    lua_getglobal(L, "part");
    // The three values were pushed on an empty stack and sit at positions 1 to 3 in that order.
    // The stack is cleared afterwards because later checks use position 1 again.
    EXPECT_EQ(quillon::LuaRgsHelper::GetGameObject(1), icon);
    EXPECT_EQ(quillon::LuaRgsHelper::GetGameObject(2), binding->gameObject());
    EXPECT_EQ(quillon::LuaRgsHelper::Get<LuaToVariables*>(3), binding);
    lua_settop(L, 0);

    // A string and a double arrive as the two event arguments, and 2.0 prints as 2. The event sent
    // without arguments shows nil for both.
    const VarObject args[] = {VarObject::Box(std::string("x")), VarObject::Box(2.0)};
    binding->CallOnEvent("OPEN", args);
    binding->CallOnEvent("CLOSE", {});
    EXPECT_EQ(Eval("panel.calls"), "load;OPEN:x:2;CLOSE:nil:nil;");

    engine::Object::Destroy(binding->gameObject());
    // Destroy only marks the object; the frame carries it out and triggers the script's OnDestroy.
    player->Step(1.0f / 60);
    EXPECT_EQ(Eval("panel.calls"), "load;OPEN:x:2;CLOSE:nil:nil;destroy;");
    EXPECT_EQ(Eval("rawequal(panel.loaded, panel.destroyedSelf)"), "true");
    // A released slot may hold the registry's own bookkeeping instead of nil, so the check is only
    // that it is no longer the table.
    lua_rawgeti(L, LUA_REGISTRYINDEX, self);
    EXPECT_FALSE(lua_istable(L, -1)) << "the self table's reference is released";
    lua_pop(L, 1);
    lua_getglobal(L, "owner");
    // The script still holds the userdata, but the object behind it is gone, so it must resolve to
    // null and not to a dangling pointer.
    EXPECT_EQ(quillon::LuaRgsHelper::GetGameObject(1), nullptr) << "self.gameObject is a weak handle";
    lua_settop(L, 0);
}

TEST_F(LuaToVariablesTest, MissingModuleIsLoggedOnInitAndOnDestroyAndNothingElseRuns) {
    testsupport::LogCapture log;
    LuaToVariables* orphan = Bind("orphan", "nope");
    // A repeated Init on a failed binding must not log again, which is why the message is counted
    // once below.
    orphan->Init();
    orphan->CallOnEvent("OPEN", {});
    // -2 is LUA_NOREF, the value for having no reference.
    EXPECT_EQ(orphan->m_ref_self, -2);
    EXPECT_EQ(log.Count("failed init module [nope] by [orphan]"), 1) << log.Dump();

    engine::GameObject* never = engine::GameObject::Create("never");
    // This binding names an existing module but skips Init, so its destruction must report a
    // failure and must not load panel at that late point.
    never->AddComponent<LuaToVariables>()->m_addon = "panel";
    LuaToVariables* unnamed = Bind("unnamed", "");
    EXPECT_EQ(unnamed->mLuaModule, nullptr);
    engine::Object::Destroy(orphan->gameObject());
    engine::Object::Destroy(never);
    engine::Object::Destroy(unnamed->gameObject());
    player->Step(1.0f / 60);
    EXPECT_EQ(log.Count("Failed OnDestroy module [nope] by [orphan]"), 1) << log.Dump();
    EXPECT_EQ(log.Count("Failed OnDestroy module [panel] by [never]"), 1) << "never initialised";
    // Three lines in all: one failed init and two failed destroys.
    EXPECT_EQ(log.lines().size(), 3u) << "an unnamed binding never touches scripts";
    EXPECT_EQ(Eval("panel"), "nil") << "the panel module was never loaded";
}

TEST_F(LuaToVariablesTest, MissingLifecycleFunctionsAreSilentAndScriptErrorsAreLoggedOnce) {
    testsupport::LogCapture log;
    LuaToVariables* binding = Bind("quiet", "quiet");
    ASSERT_NE(binding->mLuaModule, nullptr);
    // Bind has already made the load call, and quiet has no OnLoad, so an absent function must
    // pass without a message.
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
    binding->CallOnEvent("TAP", {});
    EXPECT_EQ(log.Count("failed call lua function : "), 1) << log.Dump();
    EXPECT_EQ(log.Count("event TAP broke"), 1);
    // Neither the failed function nor its error message may remain on the stack, or each failing
    // event would leave it a little deeper.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaToVariablesTest, FrameEntriesOfTheUiLibraryAreCleared) {
    ASSERT_EQ(Run("ui.shop = {} ui.map = {}"), "");
    quillon::LuaToUI::Unref(L, "shop");
    quillon::LuaToUI::Unref(L, "");
    // The named frame's entry is gone and the other is still a table.
    EXPECT_EQ(Eval("tostring(ui.shop) .. type(ui.map)"), "niltable");
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace hosttest
