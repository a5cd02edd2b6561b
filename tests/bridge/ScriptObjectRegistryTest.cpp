#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "bridge/ScriptObjectRegistry.h"

namespace bridgetest {
namespace {

class ScriptObjectRegistryTest : public BridgeTest {
protected:
    bridge::ScriptObjectRegistry& Reg() { return mgr->Registry(); }

    std::unique_ptr<TestKey> Key(const std::shared_ptr<TestObject>& obj, int* destroyed = nullptr) {
        return std::make_unique<TestKey>(obj, "Test.Thing", destroyed);
    }

    void FullCollect() { lua_gc(L, LUA_GCCOLLECT, 0); }
};

TEST_F(ScriptObjectRegistryTest, GenericPushGivesOneHandlePerLiveObject) {
    auto obj = std::make_shared<TestObject>(TestObject{"box"});
    int destroyed = 0;
    Reg().PushObject(L, Key(obj, &destroyed));
    Reg().PushObject(L, Key(obj, &destroyed));
    EXPECT_EQ(destroyed, 1);  // the second key was not needed
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    const int index = Reg().HandleIndex(L, 1);
    ASSERT_GT(index, 0);
    EXPECT_EQ(Reg().IndexOf(obj.get()), index);
    EXPECT_EQ(Reg().Get(index)->Target(), obj.get());
    EXPECT_EQ(Reg().getRawNetObject(L, 1), Reg().Get(index));

    // The handle carries the metatable registered under the type name, made generic here.
    lua_getmetatable(L, 1);
    luaL_getmetatable(L, "Test.Thing");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    lua_setglobal(L, "thing");
    lua_pop(L, 1);
    EXPECT_EQ(Run("assert(tostring(thing) == 'Test.Thing:box', tostring(thing))"), "");

    // Once the script lets go, collection removes the entry and destroys its key.
    EXPECT_EQ(Run("thing = nil"), "");
    FullCollect();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(Reg().Get(index), nullptr);
    EXPECT_EQ(Reg().IndexOf(obj.get()), -1);
    EXPECT_EQ(Reg().Count(), 0u);
}

TEST_F(ScriptObjectRegistryTest, NilForNothingAndMinusOneForValuesThatAreNoHandles) {
    Reg().PushObject(L, nullptr);
    Reg().PushObject(L, std::make_unique<TestKey>(nullptr, "Test.Thing"));
    EXPECT_TRUE(lua_isnil(L, 1));
    EXPECT_TRUE(lua_isnil(L, 2));
    lua_settop(L, 0);
    lua_pushinteger(L, 3);
    lua_newtable(L);
    lua_pushlightuserdata(L, &L);
    lua_newuserdata(L, 12);  // same size as a handle, no magic
    *static_cast<int*>(lua_touserdata(L, -1)) = 0;
    lua_pushnil(L);
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(Reg().HandleIndex(L, slot), -1) << slot;
        EXPECT_EQ(Reg().getRawNetObject(L, slot), nullptr) << slot;
    }
    lua_settop(L, 0);
}

TEST_F(ScriptObjectRegistryTest, RemovedEntryLeavesItsHandlesStaleEvenWhenTheIndexIsReused) {
    auto first = std::make_shared<TestObject>(TestObject{"first"});
    auto second = std::make_shared<TestObject>(TestObject{"second"});
    int destroyed = 0;
    const int index = Reg().Add(Key(first, &destroyed), true);
    EXPECT_EQ(Reg().IndexOf(first.get()), -1);  // weak entries are never found by target
    Reg().PushUserdata(L, index);
    ASSERT_EQ(Reg().HandleIndex(L, 1), index);

    Reg().Remove(index);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Reg().HandleIndex(L, 1), -1);
    const int reused = Reg().Add(Key(second), true);
    ASSERT_EQ(reused, index);
    EXPECT_EQ(Reg().HandleIndex(L, 1), -1);  // the old handle does not read the new object

    // Collecting the stale handle leaves the entry that reused its index alone.
    luaL_getmetatable(L, bridge::ScriptStateManager::kArrayMetatable);
    lua_setmetatable(L, 1);  // any bridge metatable: it has the collection handler
    lua_settop(L, 0);
    FullCollect();
    EXPECT_NE(Reg().Get(reused), nullptr);
    Reg().Remove(reused);
    Reg().Remove(reused);  // twice: nothing
    EXPECT_EQ(Reg().Count(), 0u);
}

TEST_F(ScriptObjectRegistryTest, HandleAwaitingCollectionIsReplacedNotShared) {
    auto obj = std::make_shared<TestObject>(TestObject{"box"});
    Reg().PushObject(L, Key(obj));
    const int index = Reg().HandleIndex(L, 1);
    lua_setglobal(L, "old");
    // The weak table lets go of a handle before its collection runs: simulate that window.
    lua_rawgeti(L, LUA_REGISTRYINDEX, Reg().WeakTableRef());
    lua_pushnil(L);
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);

    ASSERT_TRUE(Reg().PushKnown(L, obj.get()));
    EXPECT_EQ(Reg().HandleIndex(L, 1), index);
    lua_setglobal(L, "new");
    EXPECT_EQ(Run("assert(old ~= new)"), "");
    lua_getglobal(L, "old");
    EXPECT_EQ(Reg().HandleIndex(L, -1), -1);
    lua_pop(L, 1);

    EXPECT_EQ(Run("old = nil"), "");
    FullCollect();
    lua_getglobal(L, "new");
    EXPECT_EQ(Reg().HandleIndex(L, -1), index);
    EXPECT_EQ(Reg().getRawNetObject(L, -1)->Target(), obj.get());
    lua_pop(L, 1);
}

TEST_F(ScriptObjectRegistryTest, PushNewUsesTheGivenMetatableAndCachesTheHandle) {
    auto obj = std::make_shared<TestObject>(TestObject{"box"});
    const int index = Reg().Add(Key(obj), false);
    EXPECT_FALSE(Reg().PushCached(L, index));
    lua_newtable(L);
    const int meta = luaL_ref(L, LUA_REGISTRYINDEX);
    Reg().PushNew(L, index, meta);
    ASSERT_TRUE(Reg().PushCached(L, index));
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    lua_getmetatable(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    luaL_unref(L, LUA_REGISTRYINDEX, meta);
}

TEST_F(ScriptObjectRegistryTest, InstalledLookupDecidesWhatAHandleStandsFor) {
    auto obj = std::make_shared<TestObject>(TestObject{"box"});
    auto key = Key(obj);
    TestKey* raw = key.get();
    Reg().PushObject(L, std::move(key));
    raw->Drop();  // the object has gone: the default lookup gives nothing
    EXPECT_EQ(Reg().getRawNetObject(L, 1), nullptr);
    int calls = 0;
    Reg().SetObjectLookup([&](lua_State*, int slot) -> bridge::ObjectKey* {
        ++calls;
        return slot == 1 ? raw : nullptr;
    });
    EXPECT_EQ(Reg().getRawNetObject(L, 1), raw);
    lua_setglobal(L, "thing");
    EXPECT_EQ(Run("assert(tostring(thing) == 'Test.Thing:?')"), "");
    EXPECT_EQ(calls, 2);
    Reg().SetObjectLookup(nullptr);
}

TEST_F(ScriptObjectRegistryTest, ClosingTheStateDestroysEveryKey) {
    int destroyed = 0;
    std::vector<std::shared_ptr<TestObject>> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(std::make_shared<TestObject>());
        Reg().PushObject(L, Key(objects.back(), &destroyed));
    }
    lua_setglobal(L, "held");
    lua_settop(L, 0);
    mgr.reset();
    EXPECT_EQ(destroyed, 3);
}

// A registry may go while the state stays open: its handles are collected later without
// touching it, and another registry on that state takes none of them for its own.
TEST_F(ScriptObjectRegistryTest, HandlesOutlivingTheirRegistryAreLeftAlone) {
    int destroyed = 0;
    auto first = std::make_unique<bridge::ScriptObjectRegistry>(mgr->MainState());
    auto object = std::make_shared<TestObject>();
    first->PushObject(L, Key(object, &destroyed));
    first.reset();
    EXPECT_EQ(destroyed, 1) << "the registry took its entries with it";
    bridge::ScriptObjectRegistry second(mgr->MainState());
    second.Add(Key(std::make_shared<TestObject>()), false);
    EXPECT_EQ(second.HandleIndex(L, -1), -1);
    lua_settop(L, 0);
    FullCollect();
    EXPECT_EQ(second.Count(), 1u);
}

}  // namespace
}  // namespace bridgetest
