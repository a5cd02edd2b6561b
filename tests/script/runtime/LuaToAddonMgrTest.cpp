/*
 * Checks the manager that owns the script state: when a state is created, what start-up runs and
 * in which order, how modules are listed, loaded, called and unloaded, and how engine objects and
 * arrays appear to scripts. Tests write script files first and then start the host, because
 * start-up reads them. Afterwards they inspect the manager's static members, the raw stack, the
 * captured log and the results of script expressions. The state and these static members are
 * shared by all calls within a test, so many checks compare against a count taken beforehand or
 * reset the stack between steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "bridge/ScriptStateManager.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Weak = quillon::LuaToAddonMgr::Weak;

class LuaToAddonMgrTest : public HostTest {};

TEST_F(LuaToAddonMgrTest, BrowseModeOrNoRootObjectCreatesNoState) {
    LuaToAddonMgr::Init();  // the fixture's root object is in Browse mode
    EXPECT_EQ(LuaToAddonMgr::mScriptMgr, nullptr);
    EXPECT_EQ(LuaToAddonMgr::m_L, nullptr);
    EXPECT_FALSE(LuaToAddonMgr::_isInit);

    // Destroying the root also clears the app instance, so this Init finds no mode to read at all.
    engine::Object::DestroyImmediate(root);
    ASSERT_EQ(quillon::GameApp::mInstance.get(), nullptr);
    LuaToAddonMgr::Init();
    EXPECT_EQ(LuaToAddonMgr::mScriptMgr, nullptr);
    EXPECT_FALSE(LuaToAddonMgr::_isInit);
}

TEST_F(LuaToAddonMgrTest, StartRunsTheScriptsThenTheRegistrationsInOrderOnce) {
    StartHost();
    EXPECT_EQ(Eval("mainSawQuillon"), "nil") << "Main runs before any registration";
    EXPECT_EQ(Eval("coreLoaded"), "nil") << "lua_core runs in its own module table";
    EXPECT_EQ(Eval("lua_core.coreLoaded"), "true");

    struct Row {
        const char* className;
        const char* table;
    };
    const Row rows[] = {
        {"LuaToUI", "ui"},
        {"LuaToGameObject", "Engine.GameObject"},
        {"LuaToHttpRequest", "HTTPRequest"},
        {"LuaToQuillon", "Quillon.CONST"},
        {"LuaToGameFunc", "Quillon"},
        {"LuaToCString", "string"},
        {"LuaToMB", "Quillon.MB"},
        {"LuaToFrame", "LuaCSFrame"},
        {"LuaToFontString", "FontString"},
        {"LuaToSlider", "Slider"},
        {"LuaToTexture", "TextureGraphic"},
        {"LuaToInputField", "InputField"},
        {"LuaToDragDropItem", "DragDropItem"},
        {"LuaToCheckButton", "CheckButton"},
        {"LuaToScrollSurface", "ScrollSurface"},
        {"LuaToScrollView", "ScrollView"},
        {"LuaToScrollObjects", "ScrollObjects"},
        {"LuaToScrollEndless", "ScrollEndless"},
        {"LuaToLazyTexture", "LazyTexture"},
        {"LuaToHttpTexture", "HttpTexture"},
        {"numunit", "numunit"},
        {"PopupAnimation", "UIPopup"},
        {"DoraraDezozidScene", "DoraraDezozid"},
        {"BubbleGlobal", "BubbleGlobal"},
        {"BubblePuzzle", "BubblePuzzle"},
        {"BlockFlowHandler", "BlockFlowing"},
        {"BubbleLINE", "BubbleLINE"},
        {"BubbleStoreHandler", "BriskoStore"},
        {"BallAnimationHandler", "RABBIT"},
        {"LuckySpinPopupHandler", "LuckySpinPopup"},
        {"LocalSave", "LocalSave"},
    };
    const auto& registrations = LuaToAddonMgr::Registrations();
    // The sizes are asserted first so that the loop below cannot index past the end of rows.
    ASSERT_EQ(registrations.size(), std::size(rows));
    for (size_t i = 0; i < registrations.size(); ++i) {
        EXPECT_STREQ(registrations[i].className, rows[i].className) << "row " << i + 1;
        EXPECT_EQ(Eval("type(" + std::string(rows[i].table) + ")"), "table") << rows[i].table;
    }
    EXPECT_EQ(Eval("type(Quillon.AppLoad_SetTicker)"), "function");
    EXPECT_EQ(Eval("type(string.format)"), "function") << "the standard string table is kept";

    // A second start changes nothing: one state, no second registration.
    lua_State* first = L;
    // This count would grow if the registrations ran again.
    const int entries = LuaRgsHelper::SafeCall::Count();
    ASSERT_EQ(Run("keep = Quillon.AppLoad_SetTicker"), "");
    // Init in Browse mode creates nothing anyway, so the mode is switched to Develop to show that
    // the earlier start is what stops this one. It goes back to Browse right after the call.
    app->gamePlay = quillon::GameChoose::Develop;
    LuaToAddonMgr::Init();
    app->gamePlay = quillon::GameChoose::Browse;
    EXPECT_EQ(LuaToAddonMgr::m_L, first);
    EXPECT_EQ(LuaRgsHelper::SafeCall::Count(), entries);
    // Comparing the function value itself shows that the table was not filled again with new
    // functions.
    EXPECT_EQ(Eval("keep == Quillon.AppLoad_SetTicker"), "true");
}

// The tables the registrations open, as they open them.
std::vector<std::string>& Opened() {
    // The list is static, so the observer below needs no capture to reach it. It also outlives a
    // test, which is why the user clears it first.
    static std::vector<std::string> names;
    return names;
}

TEST_F(LuaToAddonMgrTest, RegistrationsRunInTheirFixedOrder) {
    Opened().clear();
    // The observer has to be in place before the host starts, since the registrations run during
    // the start. It is removed afterwards so that later opens are not recorded.
    LuaRgsHelper::OpenObserver = [](std::string_view name) { Opened().emplace_back(name); };
    StartHost();
    LuaRgsHelper::OpenObserver = nullptr;
    // The 31 registrations open 35 tables: Engine.Object is opened ahead of Engine.GameObject, and
    // Quillon.MB brings three nested tables of its own.
    const std::vector<std::string> expected = {
        "ui",
        "Engine.Object",
        "Engine.GameObject",
        "HTTPRequest",
        "Quillon.CONST",
        "Quillon",
        "string",
        "Quillon.MB",
        "Quillon.MB.IdColumn",
        "Quillon.MB.Array",
        "Quillon.MB.ArrayMulti",
        "LuaCSFrame",
        "FontString",
        "Slider",
        "TextureGraphic",
        "InputField",
        "DragDropItem",
        "CheckButton",
        "ScrollSurface",
        "ScrollView",
        "ScrollObjects",
        "ScrollEndless",
        "LazyTexture",
        "HttpTexture",
        "numunit",
        "UIPopup",
        "DoraraDezozid",
        "BubbleGlobal",
        "BubblePuzzle",
        "BlockFlowing",
        "BubbleLINE",
        "BriskoStore",
        "RABBIT",
        "LuckySpinPopup",
        "LocalSave",
    };
    EXPECT_EQ(Opened(), expected);
}

TEST_F(LuaToAddonMgrTest, NameKeysAndTheModuleFallbackLiveInTheRegistry) {
    StartHost();
    const std::pair<int, const char*> keys[] = {
        {LuaToAddonMgr::m_ref_gameObject, "gameObject"},
        {LuaToAddonMgr::m_ref_Component, "Component"},
        {LuaToAddonMgr::m_ref_OnLoad, "OnLoad"},
        {LuaToAddonMgr::m_ref_OnEvent, "OnEvent"},
        {LuaToAddonMgr::m_ref_OnDestroy, "OnDestroy"},
        {LuaToAddonMgr::m_ref___tostring, "__tostring"},
        {LuaToAddonMgr::m_ref_tostring, "tostring"},
        {LuaToAddonMgr::m_ref_OnData, "OnData"},
        {LuaToAddonMgr::m_ref_OnScrollChanged, "OnScrollChanged"},
        {LuaToAddonMgr::m_ref_OnScrollNearest, "OnScrollNearest"},
    };
    for (const auto& [ref, text] : keys) {
        // Each reference is an integer slot in the registry holding the name as a string, so a
        // name can be pushed without building the string again.
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        ASSERT_TRUE(lua_isstring(L, -1)) << text;
        EXPECT_STREQ(lua_tostring(L, -1), text);
        lua_pop(L, 1);
    }
    EXPECT_EQ(LuaToAddonMgr::m_ref_ad->size(), 11u);
    // This metatable sends missing keys to the globals table. Module tables rely on such a
    // fallback to see the standard functions.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToAddonMgr::m_ref_G_metatable);
    lua_getfield(L, -1, "__index");
    EXPECT_TRUE(lua_rawequal(L, -1, LUA_GLOBALSINDEX));
    lua_pop(L, 2);
}

TEST_F(LuaToAddonMgrTest, LoaderHookReadsTheRequireFolderWithTheSuffixCutAndCaseKept) {
    // The script counts its own runs in a global, so the test can tell a second read of the file
    // from a cached result.
    Write("lua/base/a/b.bytes", "reads = (reads or 0) + 1 return 'ab'");
    // Only the suffix is matched without regard to case: A.LUA loses its ending but still looks
    // for a capital A.
    Write("lua/base/A.bytes", "return 'upper A'");
    StartHost();
    // Lua caches modules under the exact name passed to require, so a.b.lua and a.b are two
    // entries for one file, and the file runs twice.
    EXPECT_EQ(Run(R"(
        assert(require('a.b.lua') == 'ab')
        assert(require('a.b') == 'ab')
        assert(reads == 2, 'both names read the file')
        assert(require('A.LUA') == 'upper A')
    )"),
              "");
    EXPECT_THAT(Run("require 'no.such.module'"), HasSubstr("no script for module 'no.such.module'"));

    const auto bytes = LuaToAddonMgr::ReadLuaFile("a.b.Lua");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "reads = (reads or 0) + 1 return 'ab'");
    EXPECT_FALSE(LuaToAddonMgr::ReadLuaFile("a.lua.b"));  // only a final suffix is cut
    EXPECT_FALSE(LuaToAddonMgr::ReadLuaFile("../outside"));
}

TEST_F(LuaToAddonMgrTest, StartScriptErrorReachesTheCallerAndNothingIsRegistered) {
    Write("lua/base/System/Main.bytes", "function Main() error('System.Main failed') end");
    // The start is made by hand here, with the mode set around Init, because the test has to catch
    // the exception itself.
    app->gamePlay = quillon::GameChoose::Develop;
    testsupport::LogCapture log;
    try {
        LuaToAddonMgr::Init();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("System.Main failed"));
    }
    app->gamePlay = quillon::GameChoose::Browse;
    // The flag stays set after a failed start, and the state also exists; only the steps after
    // Main were not reached.
    EXPECT_TRUE(LuaToAddonMgr::_isInit);
    EXPECT_TRUE(log.Has("Perf [LuaToAddonMgr.Start]")) << "the profiling scope closed";
    // L is taken from the manager by hand so that Eval can look into the half-started state.
    L = LuaToAddonMgr::m_L;
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("type(Quillon)"), "nil");
    EXPECT_EQ(LuaToAddonMgr::mAddons, nullptr);
}

TEST_F(LuaToAddonMgrTest, MissingCoreModuleIsLoggedOnceAndTheTimerStillRuns) {
    // The list is valid but names no lua_core, so the failure comes from the missing module and
    // not from unreadable JSON.
    Write("lua/src/module.bytes", R"({"other": {"files": []}})");
    testsupport::LogCapture log;
    StartHost();
    EXPECT_EQ(log.Count("failed load lua_core"), 1) << log.Dump();
    auto* timer = root->GetComponent<quillon::GlobalTimer>();
    ASSERT_NE(timer, nullptr);
    // Two frames give two timer updates, and the repeated count below shows that the message is
    // not written again on each frame.
    player->StepFrames(2);
    EXPECT_EQ(timer->tickUpdate, 2);
    EXPECT_EQ(log.Count("failed load lua_core"), 1);
}

TEST_F(LuaToAddonMgrTest, CoreModuleNamedTwiceRunsTheLaterEntrysFiles) {
    // A list may be an array of further list files. They are read in order, and a later entry with
    // the same module name replaces the earlier one, so only second.bytes runs.
    Write("lua/src/module.bytes", R"(["lua/src/list1", "lua/src/list2"])");
    Write("lua/src/list1.bytes", R"({"lua_core": {"files": ["lua/src/first"]}})");
    Write("lua/src/list2.bytes", R"({"lua_core": {"files": ["lua/src/second"]}})");
    Write("lua/src/first.bytes", "which = 'first'");
    Write("lua/src/second.bytes", "which = 'second'");
    StartHost();
    EXPECT_EQ(Eval("lua_core.which"), "second");
}

TEST_F(LuaToAddonMgrTest, ModuleListThatNamesItselfEndsInsteadOfRecursing) {
    Write("lua/src/module.bytes", R"(["lua/src/module"])");
    testsupport::LogCapture log;
    StartHost();
    EXPECT_EQ(log.Count("failed load lua_core"), 1) << log.Dump();
    // The file lists only itself, so the result is an empty module map, which still exists.
    EXPECT_TRUE(LuaToAddonMgr::mAddons->empty());
}

// Three numbers 10, 20, 30, as a managed array.
class NumberArray final : public quillon::IManagedArray {
public:
    int Length() const override { return 3; }
    // The index counts from 0, so 0, 1 and 2 give 10, 20 and 30. There is no range check here; the
    // bounds errors expected below have to come from the caller, which compares with Length first.
    void PushElement(int index) const override { LuaRgsHelper::Put<int32_t>((index + 1) * 10); }
};

// An array whose elements cannot be read: the game side throws something that is no
// exception class.
class BrokenArray final : public quillon::IManagedArray {
public:
    int Length() const override { return 1; }
    // An int is thrown because a handler for std::exception would not catch it. It has to be
    // turned into a script error before it reaches the interpreter.
    void PushElement(int) const override { throw 42; }
};

TEST_F(LuaToAddonMgrTest, ManagedArraysAnswerLengthAndZeroBasedElements) {
    StartHost();
    // The pointer is declared with the interface type so that Box receives exactly that type, not
    // a pointer to NumberArray.
    std::shared_ptr<quillon::IManagedArray> array = std::make_shared<NumberArray>();
    Weak::Push(quillon::VarObject::Box(array));
    lua_setglobal(L, "arr");
    struct Case {
        const char* expr;
        const char* expected;
    };
    // A fractional key is cut towards zero, so 2.7 reads element 2, which is 30. A string or
    // boolean key other than Length gives nil, while a number out of range is an error naming the
    // key and the length. The coroutine case reads the array on a thread other than the main one.
    const Case cases[] = {
        {"arr.Length", "3"},
        {"arr[0]", "10"},
        {"arr[2.7]", "30"},
        {"arr.foo", "nil"},
        {"arr[true]", "nil"},
        {"arr[3]", "error: array index out of bounds: 3 3"},
        {"arr[-1]", "error: array index out of bounds: -1 3"},
        {"coroutine.wrap(function() return arr[1] end)()", "20"},
        // Keys no integer index stands for are named as the script wrote them.
        {"arr[2^31]", "error: array index out of bounds: 2147483648 3"},
        {"arr[-2^31 - 1]", "error: array index out of bounds: -2147483649 3"},
        {"arr[1e300]", "error: array index out of bounds: 1e+300 3"},
        {"arr[-math.huge]", "error: array index out of bounds: -inf 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    // The text of a NaN, with or without a sign, differs between platforms, so the expected
    // message takes it from the script itself.
    EXPECT_EQ(Eval("arr[0/0]"), "error: array index out of bounds: " + Eval("0/0") + " 3");
    Weak::Push(quillon::VarObject::Box(std::shared_ptr<quillon::IManagedArray>(std::make_shared<BrokenArray>())));
    lua_setglobal(L, "broken");
    EXPECT_EQ(Eval("broken[0]"), "error: IndexArray : exception \nunknown exception");

    // Another userdata carrying the array metatable is no array.
    lua_newuserdata(L, 4);
    // The metatable alone does not prove what a userdata holds. This 4-byte block carries the
    // right metatable but was never pushed as an array, and indexing it has to end in a script
    // error.
    luaL_getmetatable(L, bridge::ScriptStateManager::kArrayMetatable);
    lua_setmetatable(L, -2);
    lua_setglobal(L, "fake");
    EXPECT_EQ(Eval("fake[0]"), "error: Trying to index an invalid Array reference");
}

TEST_F(LuaToAddonMgrTest, JsonAndSocketCoreAreInTheMainState) {
    StartHost();
    // Run returns the error text of the chunk, so an empty result means that every assert in it
    // held. The plain decoder raises its error, while the safe one returns nil and a message.
    EXPECT_EQ(Run(R"(
        local cjson = require('cjson')
        local ok, err = pcall(cjson.decode, '{bad')
        assert(ok == false, 'decode error is a script error')
        assert(type(err) == 'string' and err:find('Expected'), tostring(err))
        local safe = require('cjson.safe')
        local value, msg = safe.decode('[1,')
        assert(value == nil and type(msg) == 'string')
        assert(cjson.decode('{"a":[1,2]}').a[2] == 2)
        assert(type(require('socket.core').gettime) == 'function')
    )"),
              "");
}

TEST_F(LuaToAddonMgrTest, EngineObjectsPassAsWeakHandles) {
    StartHost();
    engine::GameObject* go = engine::GameObject::Create("box");
    // Both counters are read beforehand because the start may already have pushed objects of its
    // own.
    const int pushesBefore = Weak::TypeInfo_Weak::weakPush;
    const size_t entriesBefore = LuaToAddonMgr::mTranslator->Count();
    LuaToAddonMgr::PushObject(go);
    LuaToAddonMgr::PushObject(go);
    // While the script holds a handle, pushing its object again gives that handle; every
    // push still counts.
    EXPECT_TRUE(lua_rawequal(L, 1, 2)) << "a push gives the handle the script holds";
    EXPECT_EQ(Weak::TypeInfo_Weak::weakPush, pushesBefore + 2);
    ASSERT_NE(Weak::GetObject(1), nullptr);
    EXPECT_EQ(Weak::GetObject(1)->EngineObject(), go);
    EXPECT_EQ(LuaRgsHelper::Get<engine::GameObject*>(2), go);
    // Two pushes add a single entry, since the second one reuses the handle of the first.
    EXPECT_EQ(LuaToAddonMgr::mTranslator->Count(), entriesBefore + 1);
    // So scripts compare handles and key tables by them as by the object.
    lua_setglobal(L, "a");
    // Setting a global pops the top, so a takes slot 2 and b takes slot 1; both hold the same
    // userdata. This also empties the stack for the reads at index 1 further down.
    lua_setglobal(L, "b");
    LuaToAddonMgr::PushObject(go);
    lua_setglobal(L, "c");
    EXPECT_EQ(Eval("a == b and b == c and ({[a] = 1})[c] == 1"), "true");

    // The handle does not keep the object; once it is gone the handle reads null, the read
    // dropping its entry.
    engine::Object::Destroy(go);
    // Destroy takes effect at the end of a frame, so one step is needed before the object counts
    // as gone.
    player->Step(1.0f / 60);
    lua_getglobal(L, "a");
    EXPECT_EQ(Weak::GetObject(1), nullptr);
    // The entry disappears during the GetObject call above; the global a still holds the handle
    // itself.
    EXPECT_EQ(LuaToAddonMgr::mTranslator->Count(), entriesBefore);
    EXPECT_EQ(LuaRgsHelper::Get<engine::GameObject*>(1), nullptr);
    lua_settop(L, 0);

    // A destroyed object (a weak reference reading null) pushes nil and counts nothing.
    engine::Ref<engine::GameObject> gone(engine::GameObject::Create("gone"));
    engine::Object::DestroyImmediate(gone.get());
    LuaToAddonMgr::PushObject(gone.get());
    EXPECT_TRUE(lua_isnil(L, -1));
    // The three counted pushes are the two at the start and the one stored in c; the push of a
    // destroyed object is not among them.
    EXPECT_EQ(Weak::TypeInfo_Weak::weakPush, pushesBefore + 3);
    lua_settop(L, 0);
}

// The handle kept for an object lives exactly as long as the script holds it and the object
// lives, and never stands for another object.
TEST_F(LuaToAddonMgrTest, AKeptHandleGoesWithTheScriptsHoldAndWithItsObject) {
    StartHost();
    auto entries = [] { return LuaToAddonMgr::mTranslator->Count(); };
    // The slot of `id` in the table of kept handles, on top.
    auto pushSlot = [&](int32_t id) {
        // The table is pushed, then the slot's value, and then the table is removed from beneath
        // it, so one value is left on top, nil for an empty slot.
        lua_rawgeti(L, LUA_REGISTRYINDEX, Weak::mRefHandles);
        lua_rawgeti(L, -1, id);
        lua_remove(L, -2);
    };
    // A full collection cycle, so that unreferenced handles are gone when it returns.
    auto collect = [&] { lua_gc(L, LUA_GCCOLLECT, 0); };

    // Let go by the script: collected with its entry, and the next push makes a new one.
    engine::GameObject* go = engine::GameObject::Create("box");
    const int32_t id = go->GetInstanceID();
    const size_t before = entries();
    LuaToAddonMgr::PushObject(go);
    // After this pop nothing but the table of kept handles refers to the userdata. That table must
    // not keep it alive, or the counts below would not fall back.
    lua_pop(L, 1);
    collect();
    EXPECT_EQ(entries(), before);
    pushSlot(id);
    EXPECT_TRUE(lua_isnil(L, -1)) << "the collected handle left its slot";
    lua_pop(L, 1);
    LuaToAddonMgr::PushObject(go);
    EXPECT_EQ(LuaRgsHelper::Get<engine::GameObject*>(-1), go);
    EXPECT_EQ(entries(), before + 1);
    // Held by the script: it outlives collections and comes back.
    lua_setglobal(L, "held");
    // The global held is a strong reference, so this collection must spare the handle and the next
    // push must find it.
    collect();
    LuaToAddonMgr::PushObject(go);
    lua_getglobal(L, "held");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(entries(), before + 1);
    lua_settop(L, 0);

    // Destroyed: the read that finds it gone also drops its slot.
    engine::Object::DestroyImmediate(go);
    lua_getglobal(L, "held");
    EXPECT_EQ(Weak::GetObject(-1), nullptr);
    // The slot is looked at only after the read above, since that read is what clears it. The
    // script still holds the dead handle in held.
    pushSlot(id);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    // A slot whose handle holds another object (as when an id comes back for a new object)
    // is never handed out: the object gets its own handle, the old one keeps its object.
    // Both for a live holder and for one destroyed but not read since.
    engine::GameObject* first = engine::GameObject::Create("first");
    // The live holder comes first because the second round destroys first for good.
    for (const bool destroyFirst : {false, true}) {
        SCOPED_TRACE(destroyFirst ? "holder destroyed" : "holder alive");
        engine::GameObject* next = engine::GameObject::Create("next");
        LuaToAddonMgr::PushObject(first);  // slot 1: the old handle
        lua_rawgeti(L, LUA_REGISTRYINDEX, Weak::mRefHandles);
        // The handle of first is copied into the slot belonging to the id of next. This imitates a
        // reused id without depending on when the engine hands one out again.
        lua_pushvalue(L, 1);
        lua_rawseti(L, -2, next->GetInstanceID());
        lua_pop(L, 1);
        if (destroyFirst) engine::Object::DestroyImmediate(first);
        LuaToAddonMgr::PushObject(next);
        EXPECT_FALSE(lua_rawequal(L, 1, 2));
        EXPECT_EQ(LuaRgsHelper::Get<engine::GameObject*>(2), next);
        // The old handle at index 1 still answers for its own object: first while that lives, and
        // null once it has been destroyed.
        EXPECT_EQ(LuaRgsHelper::Get<engine::GameObject*>(1), destroyFirst ? nullptr : first);
        pushSlot(next->GetInstanceID());
        // The wrong entry was replaced, so a further push of next would find its own handle.
        EXPECT_TRUE(lua_rawequal(L, 2, -1)) << "the new handle took the slot";
        lua_settop(L, 0);
    }
}

TEST_F(LuaToAddonMgrTest, EveryEngineTypeGetsItsOwnWeakRuleAndMetatable) {
    StartHost();
    engine::GameObject* go = engine::GameObject::Create("box");
    // The pointer is passed as the base class, so the type has to be taken from the object at run
    // time and not from the parameter.
    LuaToAddonMgr::PushObject(static_cast<engine::Object*>(go->transform()));
    auto it = Weak::mDictTypeInfos.find(&engine::Transform::StaticType());
    ASSERT_NE(it, Weak::mDictTypeInfos.end());
    EXPECT_NE(dynamic_cast<Weak::TypeInfo_Weak*>(it->second.get()), nullptr);
    // Transform is no registered class: its handles carry a generic metatable under its name.
    lua_getmetatable(L, -1);
    // Generic metatables are stored in the registry under the type's full name, which is where
    // this call looks them up.
    luaL_getmetatable(L, "Engine.Transform");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    // The bridge's text function reads the handle on the thread it runs on.
    lua_setglobal(L, "t");
    // Inside a coroutine the argument lies on the coroutine's own stack. Reading it from the main
    // state would find another value or none.
    EXPECT_EQ(Eval("coroutine.wrap(function() return tostring(t) end)()"), go->transform()->ToString());
    lua_settop(L, 0);

    // A scene object's handle carries the class metatable of Engine.GameObject.
    LuaToAddonMgr::PushObject(go);
    lua_getmetatable(L, -1);
    lua_getglobal(L, "Engine");
    lua_getfield(L, -1, "GameObject");
    lua_getmetatable(L, -1);
    // The stack holds, from the bottom, the handle, its metatable, Engine, GameObject and the
    // metatable of GameObject, so index 2 is compared with the top.
    EXPECT_TRUE(lua_rawequal(L, 2, -1));
    lua_settop(L, 0);

    // A plain object (a type object) keeps one handle while the script holds it.
    LuaRgsHelper::Put<const engine::Type*>(&engine::GameObject::StaticType());
    LuaRgsHelper::Put<const engine::Type*>(&engine::GameObject::StaticType());
    // Sharing one handle is not limited to engine objects: a type object pushed twice gives the
    // same userdata too.
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    lua_settop(L, 0);
}

TEST_F(LuaToAddonMgrTest, TypeLookupRemembersMissesUntilATypeIsAdded) {
    StartHost();
    EXPECT_EQ(LuaToAddonMgr::GetType("Engine.GameObject"), &engine::GameObject::StaticType());
    EXPECT_EQ(LuaToAddonMgr::GetType("System.Int32"), &quillon::TypeOf<int32_t>());
    EXPECT_EQ(LuaToAddonMgr::GetType("Engine.Transform"), &engine::Transform::StaticType());
    EXPECT_EQ(LuaToAddonMgr::GetType("Engine.Object"), &engine::Object::StaticType());

    // A miss is cached, so a type registered later is only found once it is added.
    EXPECT_EQ(LuaToAddonMgr::GetType("Test.Later"), nullptr);
    // The type is static because the lookup hands out its address, which has to stay valid beyond
    // this block.
    static const engine::Type later("Test", "Later", &engine::Object::StaticType());
    // Creating the type does not clear the remembered miss. Only AddType below does, so a type
    // made at run time has to be added explicitly.
    EXPECT_EQ(LuaToAddonMgr::GetType("Test.Later"), nullptr);
    LuaToAddonMgr::AddType(later);
    EXPECT_EQ(LuaToAddonMgr::GetType("Test.Later"), &later);
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

using quillon::LuaToAddonMgr;
using quillon::VarObject;
using ::testing::HasSubstr;
using State = quillon::LuaToAddonMgr::AddonStruct::State;

class LuaToAddonMgrModuleTest : public HostTest {
protected:
    // The list is read during the start, so it has to be written before StartHost.
    void List(const std::string& json) { Write("lua/src/module.bytes", json); }
};

TEST_F(LuaToAddonMgrModuleTest, DottedNamesMakeModuleTablesThatFallBackToTheGlobals) {
    // The names cover different cases: nested names sharing the part a, a name whose table already
    // exists, and n.x, whose first part is turned into a number below.
    List(R"({"lua_core": {}, "a.b": {"files": ["lua/src/ab"]}, "a.c": {}, "string": {"files": ["lua/src/str"]},
             "n.x": {}, "empty": {}})");
    Write("lua/src/ab.bytes", "function Hello() return type(print) end here = _M");
    Write("lua/src/str.bytes", "function shout(s) return s:upper() .. '!' end");
    StartHost();
    // With n holding a number there is no table in which x could be created, so loading n.x fails
    // and its record is marked Failed.
    ASSERT_EQ(Run("n = 5"), "");

    const auto ab = LuaToAddonMgr::GetModule(L, "a.b");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->m_LoadState, State::Loaded);
    EXPECT_EQ(Eval("a.b.Hello()"), "function") << "globals are read through the fallback";
    // The raw read shows that print is not copied into the module, and the plain Hello shows that
    // a function defined in the file does not leak into the globals.
    EXPECT_EQ(Eval("rawget(a.b, 'print') == nil and Hello == nil"), "true") << "definitions stay in the module";
    // Each table along the path gets its own _M, the outer a as well as a.b, and the file sees the
    // innermost one.
    EXPECT_EQ(Eval("a._M == a and a.b._M == a.b and a.b.here == a.b"), "true");
    EXPECT_EQ(Eval("getmetatable(a).__index == _G and getmetatable(a.b) == getmetatable(a)"), "true");
    ASSERT_NE(LuaToAddonMgr::GetModule(L, "a.c"), nullptr);
    EXPECT_EQ(Eval("a.c._M == a.c and a.b ~= nil"), "true") << "a second module reuses the table a";

    ASSERT_NE(LuaToAddonMgr::GetModule(L, "string"), nullptr);
    EXPECT_EQ(Eval("string.shout('hi')"), "HI!") << "an existing table is the module's environment";
    // An existing table gets no fallback metatable, so string behaves as before apart from the
    // added function.
    EXPECT_EQ(Eval("getmetatable(string)"), "nil");

    EXPECT_EQ(LuaToAddonMgr::GetModule(L, "n.x"), nullptr);
    EXPECT_EQ(LuaToAddonMgr::mAddons->at("n.x")->m_LoadState, State::Failed);
    EXPECT_EQ(LuaToAddonMgr::GetModule(L, "unlisted"), nullptr);

    // Load order counts from 1 (lua_core first); a reload keeps it and renews the time.
    const auto empty = LuaToAddonMgr::GetModule(L, "empty");
    // The index is given when a module loads and not by its place in the list: lua_core is loaded
    // by the start and gets 1, and a.b is the first one asked for and gets 2.
    EXPECT_EQ(LuaToAddonMgr::mAddons->at("lua_core")->m_Index, 1);
    EXPECT_EQ(ab->m_Index, 2);
    const int index = empty->m_Index;
    const auto loadedAt = empty->m_Time;
    LuaToAddonMgr::LoadModuleScript(*empty);
    EXPECT_EQ(empty->m_Index, index);
    EXPECT_GE(empty->m_Time, loadedAt);
}

TEST_F(LuaToAddonMgrModuleTest, FilesCompileWithoutAByteOrderMarkAndFailuresSkipOnlyTheirFile) {
    // One module lists all the good and bad files, with last at the end to show that the files
    // after a failure still run.
    List(R"({"lua_core": {}, "m": {"files": ["lua/src/bom", "lua/src/onlybom", "lua/src/half", "lua/src/raise",
             "lua/src/missing", "lua/ab", "lua/src/last"]}})");
    // These three bytes are the UTF-8 byte order mark, which Lua's buffer loader does not accept
    // as source; the chunk compiles only once they are cut off.
    Write("lua/src/bom.bytes", "\xEF\xBB\xBFseen = 'bom'");
    Write("lua/src/onlybom.bytes", "\xEF\xBB\xBF");
    // Two bytes are not a complete mark, so they stay in the text and the file fails to compile.
    Write("lua/src/half.bytes", "\xEF\xBB");
    Write("lua/src/raise.bytes", "before = 1 error('raised in file') after = 1");
    Write("lua/ab.bytes", "local x = ");
    Write("lua/src/last.bytes", "last = true");
    testsupport::LogCapture log;
    StartHost();
    const auto m = LuaToAddonMgr::GetModule(L, "m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_LoadState, State::Loaded) << "a module counts as loaded whatever failed";
    EXPECT_EQ(Eval("m.seen"), "bom");
    // The file ran up to its error: before is kept as 1, after is nil, and last comes from the
    // final file, which gives 1niltrue.
    EXPECT_EQ(Eval("m.before .. tostring(m.after) .. tostring(m.last)"), "1niltrue");

    // A compile failure is logged twice, once by the buffer loader with the short chunk name and
    // once by the module loader with the full path and module.
    EXPECT_EQ(log.Count("LuaToAddonMgr.LoadBuffer : failed load file half.bytes"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[LuaToAdodnMgr] failed load file lua/src/half in module m"), 1);
    EXPECT_EQ(log.Count("[LuaToAdodnMgr] failed load file lua/src/onlybom"), 0) << "an empty chunk compiles";
    EXPECT_EQ(log.Count("[LuaToAdodnMgr] failed call file lua/src/raise in module m, err :\n"
                        "[string \"raise.bytes\"]:1: raised"),
              1);
    // Of all the failing files only raise got as far as running, so one traceback is expected.
    EXPECT_EQ(log.Count("stack traceback"), 1) << "the traceback function was the handler";
    EXPECT_EQ(log.Count("AssetBundleManager.ABLoadRaw : failed open file lua/src/missing"), 1);
    // A name no longer than the folder prefix keeps all of it as the chunk name.
    EXPECT_EQ(log.Count("LuaToAddonMgr.LoadBuffer : failed load file lua/ab.bytes"), 1);
}

TEST_F(LuaToAddonMgrModuleTest, CallsLoadTheirModuleLogScriptErrorsOnceAndRestoreTheStack) {
    List(R"({"lua_core": {}, "m": {"files": ["lua/src/m"]}})");
    // Echo stores its arguments joined as text in the module, so the test can see what crossed
    // over and in which order. Using select keeps nil arguments in the count.
    Write("lua/src/m.bytes", R"(
        function Three() return 1, 2, 3 end
        function Fail() local t = nil; return t.x end
        function Echo(...)
            local parts = {}
            for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
            echoed = table.concat(parts, ',')
        end
        notAFunction = 5
    )");
    testsupport::LogCapture log;
    StartHost();
    ASSERT_EQ(Run("function GlobalOnly() end"), "");
    // The start loads only lua_core; other listed modules wait until they are first asked for.
    EXPECT_EQ(LuaToAddonMgr::mAddons->at("m")->m_LoadState, State::None);

    const VarObject args[] = {VarObject::Box(std::string("a")), VarObject::Box(2.5), VarObject::Box(true)};
    LuaToAddonMgr::Call("m", "Echo", args);
    EXPECT_EQ(Eval("m.echoed"), "a,2.5,true") << "the module was loaded by the call";
    LuaToAddonMgr::Call("m", "Echo");
    // A call without arguments joins nothing, so the text becomes empty and does not keep the
    // earlier value.
    EXPECT_EQ(Eval("m.echoed"), "");

    // A value already on the stack shows whether the calls below restore the height they found or
    // simply clear everything.
    lua_pushliteral(L, "below");
    ASSERT_TRUE(LuaToAddonMgr::CallCheck("m", "Three"));
    // A successful check leaves two values above the marker, the error handler and the function.
    // The arguments would be pushed next, and CallFunction has to follow to consume them.
    EXPECT_EQ(lua_gettop(L), 3);
    // Three returns 1, 2 and 3, but two results are asked for, so the 3 is dropped.
    ASSERT_TRUE(LuaToAddonMgr::CallFunction(0, 2));
    ASSERT_EQ(lua_gettop(L), 3) << "two results, no handler under them";
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(lua_tointeger(L, 2), 1);
    EXPECT_EQ(lua_tointeger(L, 3), 2);
    lua_settop(L, 1);

    ASSERT_TRUE(LuaToAddonMgr::CallCheck("m", "Fail"));
    EXPECT_FALSE(LuaToAddonMgr::CallFunction(0, 0));
    // On failure the handler, the function and the error value are all removed, so the caller has
    // nothing to clean up after a false result.
    EXPECT_EQ(lua_gettop(L), 1) << "the stack is back at its height before the check";
    ASSERT_EQ(log.Count("failed call lua function : "), 1) << log.Dump();
    EXPECT_THAT(log.lines().back().text, HasSubstr("attempt to index local 't'"));
    EXPECT_THAT(log.lines().back().text, HasSubstr("stack traceback"));

    // Missing functions: by name logged, by name reference silent; values that are no
    // function and globals seen only through the fallback count as missing.
    log.Clear();
    const auto m = LuaToAddonMgr::GetModule(L, "m");
    EXPECT_FALSE(LuaToAddonMgr::CallCheck("m", "notAFunction"));
    // GlobalOnly can be read through the module's fallback, but the lookup ignores that, so a
    // module is never credited with a global function of the same name.
    EXPECT_FALSE(LuaToAddonMgr::CallCheck(m.get(), "GlobalOnly"));
    EXPECT_FALSE(LuaToAddonMgr::CallCheck(m.get(), LuaToAddonMgr::m_ref_OnLoad));
    EXPECT_FALSE(LuaToAddonMgr::CallCheck("nope", "Three"));
    EXPECT_FALSE(LuaToAddonMgr::CallCheckGlobal(LuaToAddonMgr::m_ref_tostring));
    EXPECT_EQ(log.Count("Call check : bad function notAFunction in module m"), 1) << log.Dump();
    EXPECT_EQ(log.Count("Call check : bad function GlobalOnly in module m"), 1);
    EXPECT_EQ(log.Count("Call check : failed get module nope"), 1);
    // Three messages in all: two bad functions and one unknown module. The checks made with a name
    // reference add none.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(lua_gettop(L), 1);

    {
        // The guard remembers the height when it is made and puts it back when the block ends,
        // which drops the five integers pushed in between.
        LuaToAddonMgr::GuardStack guard = LuaToAddonMgr::MakeGuard();
        for (int i = 0; i < 5; ++i) lua_pushinteger(L, i);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaToAddonMgrModuleTest, UnloadClearsTheGlobalsOfLoadedModulesUntilTheNextStartReadsTheListAgain) {
    List(R"({"lua_core": {}, "a.b": {"files": ["lua/src/ab"]}, "a.c": {}, "c": {}, "idle": {}})");
    Write("lua/src/ab.bytes", "runs = (runs or 0) + 1");
    StartHost();
    const auto ab = LuaToAddonMgr::GetModule(L, "a.b");
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(LuaToAddonMgr::GetModule(L, "c"), nullptr);
    // The global shares its name with a module that is listed but not loaded, so Unload could
    // clear it by mistake if it went by the list alone.
    ASSERT_EQ(Run("idle = 5"), "");

    LuaToAddonMgr::Unload();
    EXPECT_TRUE(LuaToAddonMgr::IsUnload());
    EXPECT_EQ(LuaToAddonMgr::mAddons, nullptr);
    EXPECT_EQ(Eval("type(a) .. type(c) .. type(lua_core)"), "nilnilnil") << "first name part of every loaded module";
    EXPECT_EQ(Eval("idle"), "5") << "a module never loaded leaves its global alone";
    EXPECT_EQ(LuaToAddonMgr::GetModule(L, "c"), nullptr);
    // The record keeps its state and its reference, which still holds the table.
    EXPECT_EQ(ab->m_LoadState, State::Loaded);
    // Only the global name was cleared. The registry reference still keeps the table and its data
    // from being collected.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ab->m_Ref_Module);
    lua_getfield(L, -1, "runs");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_pop(L, 2);
    // With the module map gone, a second call has to cope with null and must not touch any
    // globals.
    LuaToAddonMgr::Unload();  // again: nothing left to forget
    EXPECT_EQ(Eval("idle"), "5");

    // The next start reads the list again and loads the core module into a new table.
    app->gamePlay = quillon::GameChoose::Develop;
    // The state survives Unload, so this Init does not build a new one; it reads the list again
    // and loads the core module.
    LuaToAddonMgr::Init();
    app->gamePlay = quillon::GameChoose::Browse;
    EXPECT_FALSE(LuaToAddonMgr::IsUnload());
    ASSERT_NE(LuaToAddonMgr::mAddons, nullptr);
    EXPECT_EQ(LuaToAddonMgr::mAddons->size(), 5u);
    EXPECT_EQ(LuaToAddonMgr::mAddons->at("lua_core")->m_LoadState, State::Loaded);
    // The core module is back at once, while a stays nil until a module beneath it is asked for.
    EXPECT_EQ(Eval("type(lua_core) .. type(a)"), "tablenil");
    const auto again = LuaToAddonMgr::GetModule(L, "a.b");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, ab);
    // Had the old table been reused, runs would have gone from 1 to 2.
    EXPECT_EQ(Eval("a.b.runs"), "1") << "a fresh table, its files run once more";
}

TEST_F(LuaToAddonMgrModuleTest, TracebackWritesAtMostNineLinesOfTheScriptStack) {
    StartHost();
    std::string sb;
    // With no script running there are no levels to describe, so the result is empty and the
    // buffer is left untouched.
    EXPECT_FALSE(LuaToAddonMgr::MakeTraceback(sb).has_value()) << "no script runs";
    EXPECT_TRUE(sb.empty());
    {
        // FunctionX is not told which table to fill, so it depends on lib being open. The block
        // ends lib before the script runs.
        quillon::LuaRgsHelper::RgsModule lib = quillon::LuaRgsHelper::RgsM("T");
        quillon::LuaRgsHelper::FunctionX(
            "Trace", [](lua_State*) { return quillon::LuaRgsHelper::Put(LuaToAddonMgr::GetTraceback()); });
    }
    // The recursive call is not a tail call, so deep(11) down to deep(0) leaves twelve frames on
    // the stack, more than the nine lines allowed.
    ASSERT_EQ(Run("local function deep(n) if n == 0 then trace = T.Trace() return end deep(n - 1) end deep(11)"), "");
    const std::string trace = Eval("trace");
    // Nine lines joined without a final line break contain eight breaks.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 8) << trace;
    // The innermost script function comes first. The host function Trace, which asked for the
    // traceback, does not lead the text.
    EXPECT_THAT(trace, ::testing::StartsWith("    =test(1) : deep upvalue Lua\n"));
}

}  // namespace
}  // namespace hosttest
