/*
 * Runs Lua snippets against the Engine.GameObject script class and checks their effect on the
 * native scene objects behind the handles. A test builds objects in C++, publishes them as Lua
 * globals through Make or Global, changes them with Run, and compares what Eval, ExpectCases or
 * ExpectSteps read back. The fixture starts the host first, then the asset bundle and prefab
 * managers, then adds its Lua helpers. Per-frame functions and deferred destruction take effect
 * when the test steps the player, so the place of a Step between two checks is part of what is
 * tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/GameGlobal.h"
#include "bridge/ScriptFunction.h"
#include "content/AssetBundleManager.h"
#include "content/PrefabManager.h"
#include "content/SceneLoad.h"
#include "engine/AsyncOperation.h"
#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "engine/ComponentFactory.h"
#include "engine/GameObject.h"
#include "script/library/GameIndexComponent.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/UpdateComponent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/LuaToVariables.h"
#include "script/runtime/ScriptCases.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "ui/LazyTexture.h"

namespace hosttest {
namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::GameIndexComponent;
using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using quillon::LuaToGameObject;
using quillon::UpdateComponent;
using ::testing::HasSubstr;

// Step length in seconds handed to the player. The tests count frames rather than time, so three
// steps mean three calls of a per-frame function.
constexpr float kFrame = 1.0f / 60;

// The rows of Engine.GameObject in registration order.
const std::vector<std::string> kRows = {
    "GO_GetComponent", "GO_EnableComponent", "GO_DeleteComponent", "GO_Find", "GO_DestroySelf", "GO_GetChild",
    "GO_AddChild", "GO_DestroyChild", "GO_SetPosition", "GO_GetPosition", "GO_SetScale", "GO_GetScale",
    "GO_RotateDegree", "GO_SetScript", "GO_RemoveScript", "GO_GetUILazyTexture", "GO_GetUILeftPad",
    "GO_GetFontString", "GO_GetUITexture", "GO_GetUISlider", "GO_UIClickEnable", "GO_UIClickDisable",
    "GO_SetUIDocking", "GO_SetUIGrayscale", "GO_SetUIDrawAlpha", "GO_MarkParentAsChanged", "GO_WorldPointToLocal",
    "GO_PlayAnimation", "Animator_Play", "Animator_Stop", "Animator_PlayByParam", "Animator_GetCurrentStateLength",
    "GO_TweenPosition", "GO_TweenCoinPosition", "GO_TweenUIUpDown", "GO_TweenUIScale", "GO_TweenUIFade",
    "GO_TweenUIKill", "GO_TweenUIRotate", "GO_TweenUIPunch", "GO_TweenUIPopScale", "GO_TweenUIShakePunch",
    "GO_TweenUIPudding", "GO_TweenUICoinRoutee", "GO_self", "GO_active", "GO_depth", "GO_parent", "GO_childCount",
    "GO_index", "GO_worldPoint", "GO_onUpdate",
};

// A started host with the object pools over a template "tpl" (its own transform away
// from the origin and scaled), the test functions T.Name(handle) (the name of the scene
// object behind a handle, "nil" for none) and V(vector) ("x,y,z").
class LuaToGameObjectTest : public ScriptCaseTest {
protected:
    void SetUp() override {
        ScriptCaseTest::SetUp();
        // Position 4,4,4 and scale 3,3,3 differ from the zero and one a spawned child must end up
        // with, so a spawn that forgot to reset the transform would be noticed.
        Write("tpl.prefab", R"({"name": "Tpl", "components": [{"type": "Engine.Transform",
                                "localPosition": [4, 4, 4], "localScale": [3, 3, 3]}]})");
        quillon::AssetBundleManager::Init();
        quillon::PrefabManager::Init();
        // A lookup that finds no object is turned into the text "nil", so an expected row can name
        // either an object or its absence as plain text.
        Define("Name", [](lua_State*) {
            GameObject* go = LuaRgsHelper::GetGameObject(1);
            return LuaRgsHelper::Put(go ? go->name() : std::string("nil"));
        });
        // Concatenation writes whole coordinates without a fraction, which is why the tables below
        // can expect text such as 7,0,0.
        ASSERT_EQ(Run("function V(v) return v.x .. ',' .. v.y .. ',' .. v.z end"), "");
    }
    // The exit flag goes back to false before anything is torn down: the per-frame test leaves it
    // true, and an UpdateComponent destroyed in that state keeps its Lua function.
    void TearDown() override {
        quillon::GameGlobal::IsAppExit = false;
        quillon::SceneLoad::Reset();
        HostTest::TearDown();
        engine::AsyncOperation::ClearAll();
        quillon::AssetBundleManager::Free();
        // Both tables are static members and outlive the fixture, so they are dropped here to keep
        // the assets of one test out of the next.
        quillon::AssetBundleManager::mPkgAssetInfosDic.reset();
        quillon::AssetBundleManager::mResAssetInfos.reset();
    }

    // Adds fn to the Lua table T under the given name. The module object stays in a named local so
    // that it is still alive while FunctionX registers into it.
    void Define(const char* name, LuaRgsHelper::NativeFunction fn) {
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("T");
        LuaRgsHelper::FunctionX(name, std::move(fn));
    }
    // The handle of `obj` as the global `name`.
    void Global(const char* name, engine::Object* obj) {
        // PushObject leaves the handle on the Lua stack and lua_setglobal pops it, so the stack is
        // level again afterwards.
        LuaToAddonMgr::PushObject(obj);
        lua_setglobal(L, name);
    }
    // The name serves both the scene object and the Lua global. Making a second object under the
    // same name points the global at the new one, while the older object stays in the scene; loops
    // below rely on this.
    GameObject* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        Global(name, go);
        return go;
    }
    // A statement, then an expression that must read as given.
    struct Step {
        // An empty statement changes nothing, which makes the row a pure read of the current
        // state.
        const char* run;
        const char* expr;
        const char* expected;
    };
    // Rows share one Lua state and run in order, so a later row sees what an earlier one wrote.
    // The failed row is named by its statement and expression, and the rows after it still run.
    void ExpectSteps(std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            EXPECT_EQ(Run(s.run), "") << s.run;
            EXPECT_EQ(Eval(s.expr), s.expected) << s.run << " / " << s.expr;
        }
    }
    // Registry references that hold a value (freed ones hold the next free number).
    int LiveReferences() { return testsupport::LiveReferences(L); }

    // As a member it exists before SetUp runs, so the counts in a test cover the whole life of the
    // fixture, not just the last statement.
    testsupport::LogCapture log;
};

// World values pass through parent scales and rotations in float arithmetic, so each axis is
// compared with a small tolerance instead of exactly.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// ---- Registration ----

TEST_F(LuaToGameObjectTest, ClassHoldsTheRowsInOrderAndEveryRowTakesAComponentHandle) {
    // Functions are listed before properties because kRows has that layout; the comparison is
    // sensitive to order as well as to names.
    std::vector<std::string> registered;
    for (const auto& f : LuaToGameObject::Functions()) registered.emplace_back(f.name);
    for (const auto& p : LuaToGameObject::Properties()) registered.emplace_back(p.name);
    EXPECT_EQ(registered, kRows);

    // The class metatable holds exactly those names besides its metamethods.
    ASSERT_EQ(Run(R"(
        names = {}
        for k in pairs(getmetatable(Engine.GameObject)) do
            if type(k) == 'string' and k:sub(1, 2) ~= '__' then names[#names + 1] = k end
        end
        table.sort(names)
        names = table.concat(names, ' ')
    )"),
              "");
    // pairs visits keys in no fixed order, so both sides are sorted and joined with single spaces
    // before they are compared as one string.
    std::vector<std::string> sorted = kRows;
    std::sort(sorted.begin(), sorted.end());
    std::string expected;
    for (const std::string& n : sorted) expected += (expected.empty() ? "" : " ") + n;
    EXPECT_EQ(Eval("names"), expected);
    // Inheritance is a chain of metatables: the metatable of the class's own metatable has to be
    // that of Engine.Object.
    EXPECT_EQ(Eval("getmetatable(getmetatable(Engine.GameObject)) == getmetatable(Engine.Object)"), "true");

    // A copy of an object keeps its index: the component factory knows that class alone.
    const engine::ComponentClass* index = engine::ComponentFactory::Find("Quillon.GameIndexComponent");
    // Stops the test here if the class is unknown, because the next line reads through the
    // pointer.
    ASSERT_NE(index, nullptr);
    EXPECT_NE(index->fields.Find("gameId"), nullptr);
    for (const char* other : {"Quillon.UpdateComponent", "Quillon.Rotate2DComponent",
                              "Quillon.StringIdForTweenerComponent"}) {
        EXPECT_EQ(engine::ComponentFactory::Find(other), nullptr) << other;
    }

    GameObject* go = Make("obj");
    go->transform()->set_localPosition({1, 2, 3});
    // The collider's handle goes in as the first argument of calls made through the class table,
    // which shows that a component stands for the object it sits on. J puts the number of results
    // in front: 3:1|2|3 is three values, and 1:nil is one nil for the missing child.
    Global("box", go->AddComponent<engine::BoxCollider>());
    ExpectCases({
        {"J(obj:GO_GetPosition())", "3:1|2|3"},
        {"J(Engine.GameObject.GO_GetPosition(box))", "3:1|2|3"},
        {"J(Engine.GameObject.GO_GetChild(box, 0))", "1:nil"},
        {"J(obj:GO_GetUILeftPad())", "1:0"},
        {"obj.GO_onUpdate", "nil"},
    });
    // A property without setter ignores a write.
    EXPECT_EQ(Run("obj.GO_childCount = 9"), "");
    EXPECT_EQ(Eval("obj.GO_childCount"), "0");
}

// Counts what a call returns, since a script can tell no result from a nil one. The rows act on
// one object in sequence: kid is child 0, the spawned template becomes child 1 and is the one
// GO_DestroyChild(1) removes. GO_DestroySelf comes last because the other rows need a live object.
TEST_F(LuaToGameObjectTest, RowsReturnTheirResultsAndNothingElse) {
    GameObject* go = Make("obj");
    GameObject::Create("kid", go);
    struct Row {
        const char* call;
        int results;
    };
    const Row rows[] = {
        {"obj:GO_GetComponent('Transform')", 1},
        {"obj:GO_EnableComponent('Transform', true)", 0},
        {"obj:GO_DeleteComponent('BoxCollider', true)", 0},
        {"obj:GO_Find('kid')", 1},
        {"obj:GO_GetChild(0)", 1},
        {"obj:GO_AddChild('tpl')", 1},
        {"obj:GO_DestroyChild(1)", 0},
        {"obj:GO_SetPosition(1, 2)", 0},
        {"obj:GO_GetPosition()", 3},
        {"obj:GO_SetScale(1, 2, 3)", 0},
        {"obj:GO_GetScale()", 3},
        {"obj:GO_RotateDegree(10)", 0},
        {"obj:GO_GetUILazyTexture()", 1},
        {"obj:GO_WorldPointToLocal(Vector3(1, 2, 3))", 1},
        {"obj:GO_DestroySelf()", 0},
    };
    for (const Row& row : rows) {
        // select('#', ...) counts nil results too, so GO_GetUILazyTexture must give 1 although the
        // object has no such component.
        EXPECT_EQ(Eval(std::string("select('#', ") + row.call + ")"), std::to_string(row.results)) << row.call;
    }
    // Deleting a collider that is not there belongs to the rows above, so that must not log an
    // error either.
    EXPECT_EQ(log.Count("error"), 0) << log.Dump();
}

// ---- Properties ----

TEST_F(LuaToGameObjectTest, PropertiesReadAndWriteTheObject) {
    GameObject* fresh = Make("fresh");
    GameObject* plain = Make("plain");
    GameObject* boxed = Make("boxed");
    auto* box = boxed->AddComponent<engine::BoxCollider>();
    // The three coordinates differ, so the depth of 3 read below can come from z alone.
    box->set_center({1, 2, 3});
    GameObject* shown = Make("shown");
    GameObject* hidden = Make("hidden");
    GameObject* inner = Make("inner", hidden);
    // Deactivated after inner was put below it, so inner keeps its own flag set while its place in
    // the hierarchy makes it inactive.
    hidden->SetActive(false);
    GameObject* kids = Make("kids");
    for (const char* n : {"k1", "k2", "k3"}) GameObject::Create(n, kids);
    GameObject* parent = Make("parent");
    // Offset 5 and scale 2 put the child's local x of 1 at world 5 + 2 * 1 = 7. Writing the world
    // point 9,2,0 goes the other way: (9 - 5) / 2 = 2 and 2 / 2 = 1.
    parent->transform()->set_localPosition({5, 0, 0});
    parent->transform()->set_localScale({2, 2, 2});
    GameObject* child = Make("child", parent);
    child->transform()->set_localPosition({1, 0, 0});

    // Numbers lose their fraction on the way into the index (7.9 gives 7) and numeric strings are
    // accepted. The active flag follows Lua truth, where 0 and the empty string count as true and
    // nil as false. Without a box collider the depth reads nil and a write is dropped.
    ExpectSteps({
        {"", "fresh.GO_index", "0"},
        {"", "fresh.GO_index", "0"},
        {"fresh.GO_index = 7.9", "fresh.GO_index", "7"},
        {"fresh.GO_index = '-3'", "fresh.GO_index", "-3"},
        {"", "plain.GO_depth", "nil"},
        {"plain.GO_depth = 4", "plain.GO_depth", "nil"},
        {"", "boxed.GO_depth", "3"},
        {"boxed.GO_depth = 5", "boxed.GO_depth", "5"},
        {"shown.GO_active = false", "shown.GO_active", "false"},
        {"shown.GO_active = 0", "shown.GO_active", "true"},
        {"shown.GO_active = nil", "shown.GO_active", "false"},
        {"shown.GO_active = ''", "shown.GO_active", "true"},
        {"", "inner.GO_active", "true"},
        {"", "kids.GO_childCount", "3"},
        {"", "V(child.GO_worldPoint)", "7,0,0"},
        {"", "getmetatable(child.GO_worldPoint) == getmetatable(Vector3())", "true"},
        {"child.GO_worldPoint = Vector3(9, 2, 0)", "J(child:GO_GetPosition())", "3:2|1|0"},
    });
    EXPECT_NE(fresh->GetComponent<GameIndexComponent>(), nullptr) << "reading the index adds its component";
    EXPECT_EQ(plain->GetComponent<engine::BoxCollider>(), nullptr);
    // Writing the depth replaced z and left x and y of the centre as they were.
    EXPECT_EQ(box->center(), (Vector3{1, 2, 5}));
    EXPECT_FALSE(inner->activeInHierarchy()) << "the read is the own flag";
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(shown->activeSelf());
}

TEST_F(LuaToGameObjectTest, ParentAssignmentKeepsTheWorldTransform) {
    GameObject* dead = GameObject::Create("dead");
    Global("dead", dead);
    // The global keeps its handle after the object is gone, which supplies the dead value for the
    // loop below.
    engine::Object::DestroyImmediate(dead);
    GameObject* other = Make("other");
    other->transform()->set_localPosition({10, 0, 0});
    other->transform()->set_localScale({4, 4, 4});
    // A recognisable number, read back later through child.GO_parent to prove that the handle
    // leads to this object.
    other->AddComponent<GameIndexComponent>()->gameId = 42;

    // None of these four values is a live scene object: nil, a number, a dead handle and a string
    // that merely spells an object's name. Each must detach the child to the top of the scene and
    // leave it where it was in the world.
    for (const char* value : {"nil", "5", "dead", "'other'"}) {
        GameObject* parent = Make("parent");
        parent->transform()->set_localPosition({5, 0, 0});
        parent->transform()->set_localScale({2, 2, 2});
        GameObject* child = Make("child", parent);
        child->transform()->set_localPosition({1, 0, 0});
        child->transform()->set_localEulerAngles({0, 0, 30});
        EXPECT_EQ(Eval("parent.GO_parent"), "nil") << "a top object";
        EXPECT_EQ(Eval("T.Name(child.GO_parent)"), "parent");

        EXPECT_EQ(Run(std::string("child.GO_parent = ") + value), "") << value;
        engine::Transform* t = child->transform();
        EXPECT_EQ(t->parent(), nullptr) << value;
        // The child was at 5 + 2 * 1 = 7 with an inherited scale of 2, so once the parent is gone
        // its local values have to carry these numbers themselves.
        ExpectNear(t->position(), {7, 0, 0}, value);
        ExpectNear(t->lossyScale(), {2, 2, 2}, value);
        EXPECT_NEAR(t->rotation().eulerAngles().z, 30, 1e-3) << value;
        // The child no longer hangs below the parent, so destroying the parent would not take it
        // along; both are removed before the next pass makes a new pair.
        engine::Object::DestroyImmediate(parent);
        engine::Object::DestroyImmediate(child);
    }

    GameObject* child = Make("child");
    child->transform()->set_localPosition({7, 0, 0});
    child->transform()->set_localScale({2, 2, 2});
    EXPECT_EQ(Run("child.GO_parent = other"), "");
    EXPECT_EQ(Eval("child.GO_parent.GO_index"), "42");
    ExpectNear(child->transform()->position(), {7, 0, 0}, "reparented");
    // Under a parent at 10 with scale 4, world x 7 becomes (7 - 10) / 4 = -0.75. World position
    // and scale must come out unchanged.
    ExpectNear(child->transform()->localPosition(), {-0.75f, 0, 0}, "reparented");
    ExpectNear(child->transform()->lossyScale(), {2, 2, 2}, "reparented");
    // Below itself it cannot go: it stays where it is.
    EXPECT_EQ(Run("other.GO_parent = child"), "");
    // child already sits below other, so this assignment would close a loop in the hierarchy;
    // other has to stay a top object with its scale untouched.
    EXPECT_EQ(other->transform()->parent(), nullptr);
    ExpectNear(other->transform()->localScale(), {4, 4, 4}, "refused");
}

TEST_F(LuaToGameObjectTest, PerFrameFunctionIsCalledOwnedAndReleased) {
    GameObject* go = Make("obj");
    // Taken after the object and its global exist, so that later differences come from the
    // per-frame functions.
    const int base = LiveReferences();
    // Storing select('#', ...) shows that the function is called without arguments; the check
    // below expects 3:0, three calls and zero arguments.
    ASSERT_EQ(Run("n = 0 obj.GO_onUpdate = function(...) n = n + 1 argc = select('#', ...) end"), "");
    auto* updater = go->GetComponent<UpdateComponent>();
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(LiveReferences(), base + 1);
    player->StepFrames(3, kFrame);
    EXPECT_EQ(Eval("n .. ':' .. argc"), "3:0");

    // A new function releases the old one at once; nil stops the calls, the component stays.
    EXPECT_EQ(Run("obj.GO_onUpdate = function() n = n + 10 end"), "");
    // Still one above the base: the new function took a reference and the replaced one gave its
    // own back, without waiting for a frame or a garbage collection.
    EXPECT_EQ(LiveReferences(), base + 1);
    player->Step(kFrame);
    EXPECT_EQ(Run("obj.GO_onUpdate = nil"), "");
    EXPECT_EQ(LiveReferences(), base);
    player->StepFrames(2, kFrame);
    // Three calls of the first function and one of the second make 3 + 10 = 13; the two frames
    // after the nil assignment add nothing.
    EXPECT_EQ(Eval("n"), "13");
    EXPECT_EQ(go->GetComponent<UpdateComponent>(), updater);
    // Values other than a function or nil are refused with an error raised in the assigning
    // script.
    EXPECT_THAT(Run("obj.GO_onUpdate = 5"), HasSubstr("Converter : bad function"));

    // A failing function is logged and called again.
    EXPECT_EQ(Run("fails = 0 obj.GO_onUpdate = function() fails = fails + 1 error('boom') end"), "");
    // Two frames give two calls and two log lines, so an error neither unhooks the function nor is
    // reported just once.
    player->StepFrames(2, kFrame);
    EXPECT_EQ(Eval("fails"), "2");
    EXPECT_EQ(log.Count("boom"), 2) << log.Dump();

    // Destroying the object releases the function, even while someone else holds its handle.
    const quillon::ScriptFunctionPtr held = updater->fnUpdate;
    engine::Object::Destroy(go);
    // Destroy is deferred to the end of the frame, so the function runs once more in this step and
    // raises fails from 2 to 3 before the component lets go of it.
    player->Step(kFrame);
    EXPECT_TRUE(held->IsDisposed());
    EXPECT_EQ(LiveReferences(), base);
    EXPECT_EQ(Eval("fails"), "3") << "the frame it went still called it";

    // While the application quits the component releases nothing.
    GameObject* late = Make("late");
    EXPECT_EQ(Run("late.GO_onUpdate = function() end"), "");
    const quillon::ScriptFunctionPtr kept = late->GetComponent<UpdateComponent>()->fnUpdate;
    // With the flag set, destroying the object must leave the function undisposed, and its
    // reference remains counted as base + 1.
    quillon::GameGlobal::IsAppExit = true;
    engine::Object::DestroyImmediate(late);
    EXPECT_FALSE(kept->IsDisposed());
    EXPECT_EQ(LiveReferences(), base + 1);
}

// A thousand objects share one Lua function, so an allocation per call or per object in a frame
// would show up as a large count.
TEST_F(LuaToGameObjectTest, WarmFrameOfPerFrameFunctionsAllocatesNothing) {
    ASSERT_EQ(Run("n = 0 function Count() n = n + 1 end"), "");
    for (int i = 0; i < 1000; ++i) {
        Make("o");
        ASSERT_EQ(Run("o.GO_onUpdate = Count"), "");
    }
    // The first frames may still grow buffers and caches, so they run before the counter starts.
    // Three warm frames and ten measured ones give 13 * 1000 = 13000 calls.
    player->StepFrames(3, kFrame);
    testsupport::AllocationCounter counter;
    player->StepFrames(10, kFrame);
    // Read ahead of Eval, whose own string work could allocate and add to the count.
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(Eval("n"), "13000");
}

// A handle's GO_self needs two things: a LuaToVariables component on the object, and the table its
// Init builds. If either is missing the property reads nil.
TEST_F(LuaToGameObjectTest, SelfIsTheBindingsTableOnceBuilt) {
    GameObject* bare = Make("bare");
    GameObject* bound = Make("bound");
    auto* binding = bound->AddComponent<quillon::LuaToVariables>();
    binding->m_addon = "lua_core";
    EXPECT_EQ(Eval("bare.GO_self"), "nil");
    EXPECT_EQ(Eval("bound.GO_self"), "nil") << "no self table yet";
    binding->Init();
    // A negative value is no registry slot with a table in it, so the test stops before using it
    // as an index.
    ASSERT_GE(binding->m_ref_self, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, binding->m_ref_self);
    lua_setglobal(L, "selfTable");
    // rawequal compares identity without metamethods: two reads must give the very table held in
    // the registry, not a copy or a new wrapper.
    EXPECT_EQ(Eval("rawequal(bound.GO_self, selfTable) and rawequal(bound.GO_self, bound.GO_self)"), "true");
    EXPECT_EQ(Eval("T.Name(bound.GO_self.gameObject)"), "bound");
    // Unlike GO_index, reading GO_self does not add the component it looks for.
    EXPECT_EQ(bare->GetComponent<quillon::LuaToVariables>(), nullptr);
}

// ---- Hierarchy and components ----

TEST_F(LuaToGameObjectTest, ChildArgumentChoosesTheObjectToSearch) {
    GameObject* host = Make("host");
    host->AddComponent<GameIndexComponent>();
    // The child named 5 sits at index 4, which keeps a numeric index and a name of digits apart:
    // Pick(4) and Pick('5') reach the same child, while Pick(5) is past the end.
    for (const char* n : {"a", "b", "c", "d", "5"}) {
        GameObject* kid = GameObject::Create(n, host);
        // b goes without the component so that Pick(1) must give nil; falling back to the host,
        // which has one, would show as "host".
        if (std::string(n) != "b") kid->AddComponent<GameIndexComponent>();
    }
    GameObject::Create("x", host->transform()->GetChild(0)->gameObject())->AddComponent<GameIndexComponent>();
    host->transform()->GetChild(2)->gameObject()->AddComponent<quillon::LazyTexture>();
    // Passing the varargs on lets Pick() call the row with no child argument at all, which is
    // different from passing nil.
    ASSERT_EQ(Run("T_ = 'GameIndexComponent' function Pick(...) return T.Name(host:GO_GetComponent(T_, ...)) end"),
              "");
    // A number is an index cut toward zero, so 4.9 means 4 and -0.5 means 0. A string is a path
    // below the host. Values of other types, or no value, leave the host itself as the object to
    // search.
    ExpectCases({
        {"Pick(5)", "nil"},
        {"Pick(4)", "5"},
        {"Pick(4.9)", "5"},
        {"Pick(0)", "a"},
        {"Pick(-0.5)", "a"},
        {"Pick(1)", "nil"},
        {"Pick('5')", "5"},
        {"Pick('a/x')", "x"},
        {"Pick('x/y')", "nil"},
        {"Pick(true)", "host"},
        {"Pick({})", "host"},
        {"Pick()", "host"},
        {"T.Name(host:GO_GetComponent('Transform', 'b'))", "b"},
        {"T.Name(host:GO_GetComponent(nil))", "nil"},
        {"T.Name(host:GO_GetUILazyTexture(2))", "c"},
        {"T.Name(host:GO_GetUILazyTexture('c'))", "c"},
        {"T.Name(host:GO_GetUILazyTexture())", "nil"},
    });
    // Below zero the index raises an error, whereas an index past the end quietly gives nil.
    EXPECT_THAT(Eval("Pick(-1)"), HasSubstr("no child at index -1"));
    EXPECT_THAT(Eval("host:GO_GetComponent('Nope')"), HasSubstr("bad type name : Nope"));
    EXPECT_THAT(Eval("host:GO_GetComponent(host)"), HasSubstr("need Type, got Engine.GameObject"));
}

// Here the optional third argument is a child path in which a number counts as a name: 7 finds the
// child called 7, though the host has just two children. The 0 in the calls fills the second slot.
TEST_F(LuaToGameObjectTest, SelfComponentOfOtherCodeTakesAChildPath) {
    GameObject* host = Make("host");
    host->AddComponent<GameIndexComponent>();
    GameObject::Create("a", host)->AddComponent<GameIndexComponent>();
    GameObject::Create("7", host)->AddComponent<GameIndexComponent>();
    Define("Self3", [](lua_State*) {
        auto* c = LuaToGameObject::GetSelfComponent<GameIndexComponent>(3);
        return LuaRgsHelper::Put(c ? c->gameObject()->name() : std::string("none"));
    });
    ExpectCases({
        {"T.Self3(host, 0)", "host"},
        {"T.Self3(host, 0, 'a')", "a"},
        {"T.Self3(host, 0, 7)", "7"},
    });
    // Leaving the argument out is normal use and stays silent; an explicit nil or a table in that
    // slot also falls back to the host but logs a line, hence the count of 2 below.
    EXPECT_EQ(log.Count("need child name"), 0) << "no value at the slot: no line";
    ExpectCases({
        {"T.Self3(host, 0, nil)", "host"},
        {"T.Self3(host, 0, {})", "host"},
    });
    EXPECT_EQ(log.Count("bad arg 3, need child name."), 2) << log.Dump();
    // A path that leads nowhere raises an error instead of returning the null that a missing
    // component would give.
    EXPECT_THAT(Eval("T.Self3(host, 0, 'zz')"), HasSubstr("no child at path zz"));
    EXPECT_THAT(Eval("T.Self3(nil, 0, 'a')"), HasSubstr("no scene object"));
}

TEST_F(LuaToGameObjectTest, ComponentsAreSwitchedAndDeleted) {
    GameObject* go = Make("obj");
    auto* behaviour = go->AddComponent<engine::Behaviour>();
    auto* box = go->AddComponent<engine::BoxCollider>();
    auto* index = go->AddComponent<GameIndexComponent>();
    EXPECT_EQ(Run("obj:GO_EnableComponent('Behaviour', false)"), "");
    EXPECT_FALSE(behaviour->enabled());
    // The number 1 switches the behaviour on, so the flag is read by Lua truth and not just from
    // booleans.
    EXPECT_EQ(Run("obj:GO_EnableComponent('Behaviour', 1)"), "");
    EXPECT_TRUE(behaviour->enabled());
    // The object has no UpdateComponent, so this also shows that switching a component that is not
    // there raises nothing.
    EXPECT_EQ(Run("obj:GO_EnableComponent('BoxCollider', false) obj:GO_EnableComponent('UpdateComponent', false)"),
              "");
    EXPECT_TRUE(box->enabled()) << "no behaviour: left alone";

    // The last argument chooses the moment: true removes the collider within the call, false
    // leaves the index component in place until the frame ends.
    EXPECT_EQ(Run("obj:GO_DeleteComponent('BoxCollider', true) obj:GO_DeleteComponent('GameIndexComponent', false)"),
              "");
    EXPECT_EQ(go->GetComponent<engine::BoxCollider>(), nullptr) << "at once";
    EXPECT_EQ(go->GetComponent<GameIndexComponent>(), index) << "at the end of the frame";
    // Naming a component the object lacks is accepted without an error.
    EXPECT_EQ(Run("obj:GO_DeleteComponent('LazyTexture', true)"), "");
    player->Step(kFrame);
    EXPECT_EQ(go->GetComponent<GameIndexComponent>(), nullptr);
    EXPECT_EQ(go->GetComponent<engine::Behaviour>(), behaviour);
}

TEST_F(LuaToGameObjectTest, ChildrenAreFoundSpawnedAndReturned) {
    GameObject* go = Make("obj");
    GameObject* a = GameObject::Create("a", go);
    GameObject::Create("b", a);
    GameObject::Create("5", go);
    // GO_Find takes a path from the object, so the grandchild b is reached as a/b and not as b,
    // and the number 5 is read as a name. GO_GetChild counts direct children and drops the
    // fraction, so 1.7 means index 1.
    ExpectCases({
        {"T.Name(obj:GO_Find('a/b'))", "b"},
        {"T.Name(obj:GO_Find(5))", "5"},
        {"T.Name(obj:GO_Find('b'))", "nil"},
        {"T.Name(obj:GO_Find(''))", "nil"},
        {"T.Name(obj:GO_Find())", "nil"},
        {"T.Name(obj:GO_GetChild(0))", "a"},
        {"T.Name(obj:GO_GetChild(1.7))", "5"},
        {"T.Name(obj:GO_GetChild(2))", "nil"},
    });
    EXPECT_THAT(Eval("obj:GO_GetChild(-1)"), HasSubstr("no child at index -1"));

    // A spawned template sits under the object, active, at local zero with unit scale.
    ASSERT_EQ(Run("spawned = obj:GO_AddChild('tpl')"), "");
    // Guards the GetChild(2) below: a and 5 hold places 0 and 1, and the new child must have been
    // appended after them.
    ASSERT_EQ(go->transform()->childCount(), 3);
    GameObject* spawned = go->transform()->GetChild(2)->gameObject();
    EXPECT_EQ(Eval("T.Name(spawned)"), spawned->name());
    EXPECT_TRUE(spawned->activeSelf());
    EXPECT_EQ(spawned->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(spawned->transform()->localScale(), Vector3::one());
    // An unknown template is reported as an error of the call, and the unchanged child count shows
    // that no empty child is left behind.
    EXPECT_THAT(Eval("obj:GO_AddChild('missing/template')"),
                HasSubstr("invalid arguments to method: GO_AddChild"));
    EXPECT_EQ(go->transform()->childCount(), 3);

    // With three children the valid range is 0 to 2, so -1 and 3 lie just outside it. Both calls
    // are ignored, and the frame that follows would reveal a deferred destruction.
    EXPECT_EQ(Run("obj:GO_DestroyChild(-1) obj:GO_DestroyChild(obj.GO_childCount)"), "");
    player->Step(kFrame);
    EXPECT_EQ(go->transform()->childCount(), 3);
    EXPECT_EQ(Run("obj:GO_DestroyChild(2)"), "");
    // Checked without stepping a frame: a pooled child is switched off and moved below the pool
    // object during the call, and its native object lives on for reuse.
    EXPECT_FALSE(spawned->destroyed());
    EXPECT_FALSE(spawned->activeSelf()) << "back in its pool";
    EXPECT_EQ(spawned->transform()->parent()->gameObject()->name(), "ObjectsPool");
    // The reference turns false once its object is destroyed, which the raw pointer a could not
    // show.
    const engine::Ref<GameObject> first(a);
    EXPECT_EQ(Run("obj:GO_DestroyChild(0)"), "");
    player->Step(kFrame);
    EXPECT_FALSE(first) << "no pool knows it: destroyed";

    // On a dead handle only the spawn works, at the top of the scene.
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(Eval("J(obj:GO_DestroySelf())"), "0:");
    EXPECT_EQ(Eval("J(obj:GO_AddChild('tpl').GO_parent)"), "1:nil");
    EXPECT_THAT(Eval("obj:GO_GetChild(0)"), HasSubstr("no scene object"));
    EXPECT_THAT(Eval("obj.GO_index"), HasSubstr("no scene object"));
}

// ---- Transforms ----

TEST_F(LuaToGameObjectTest, TransformRowsMoveScaleAndTurn) {
    // Starting at z 9 makes it visible that leaving out z keeps the old depth when positioning.
    // Scaling differs: a missing z becomes 1. Arguments that do not convert to a number count as
    // 0, and numeric strings are accepted.
    GameObject* go = Make("obj");
    go->transform()->set_localPosition({0, 0, 9});
    ExpectSteps({
        {"obj:GO_SetPosition(1, 2)", "J(obj:GO_GetPosition())", "3:1|2|9"},
        {"obj:GO_SetPosition(1, 2, 3)", "J(obj:GO_GetPosition())", "3:1|2|3"},
        {"obj:GO_SetPosition('a', {})", "J(obj:GO_GetPosition())", "3:0|0|3"},
        {"obj:GO_SetPosition('4', 5, '6')", "J(obj:GO_GetPosition())", "3:4|5|6"},
        {"obj:GO_SetScale(2, 3)", "J(obj:GO_GetScale())", "3:2|3|1"},
        {"obj:GO_SetScale(2, 3, 4)", "J(obj:GO_GetScale())", "3:2|3|4"},
    });
    // The turn is relative to the current angle and about z, so two calls of 45 add up to 90.
    EXPECT_EQ(Run("obj:GO_RotateDegree(45) obj:GO_RotateDegree(45)"), "");
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(go->transform()->localEulerAngles().x, 0, 1e-3);
}

TEST_F(LuaToGameObjectTest, WorldPointsComeIntoTheObjectsSpaceRoundedUp) {
    GameObject* parent = Make("parent");
    parent->transform()->set_localPosition({4, 0, 0});
    parent->transform()->set_localScale({2, 2, 2});
    GameObject* go = Make("obj", parent);
    // Sets the world position, so the parent's offset does not enter it; the parent's scale of 2
    // still applies to the object.
    go->transform()->set_position({10, 20, 0});
    go->transform()->set_localScale({1, 1, 1});
    go->transform()->set_localEulerAngles({0, 0, 90});
    // With mode 1 the result is the plain world offset rounded up: 12.5 - 10 = 2.5 gives 3 and
    // 18.2 - 20 = -1.8 gives -1. Other modes also undo the 90 degree turn and the scale of 2: the
    // offset 3,0 becomes 0,-3, then 0,-1.5, and rounds up to 0,-1. The offset 0,4.2 becomes 2.1,0
    // and gives 3,0. The mode itself loses its fraction, so 1.9 means 1.
    ExpectCases({
        {"V(obj:GO_WorldPointToLocal(Vector3(12.5, 18.2, 0), 1))", "3,-1,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(13, 20, 0), 1.9))", "3,0,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(13, 20, 0), '1'))", "3,0,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(13, 20, 0)))", "0,-1,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(13, 20, 0), 0))", "0,-1,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(13, 20, 0), 2))", "0,-1,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(13, 20, 0), 'x'))", "0,-1,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(10, 24.2, 0)))", "3,0,0"},
        {"V(obj:GO_WorldPointToLocal(Vector3(10, 20, 0)))", "0,0,0"},
        {"V(obj:GO_WorldPointToLocal({x = 10, y = 16}))", "-2,0,0"},
        {"getmetatable(obj:GO_WorldPointToLocal(Vector3())) == getmetatable(Vector3())", "true"},
    });
}

}  // namespace
}  // namespace hosttest
