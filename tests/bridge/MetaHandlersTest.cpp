/*
 * Checks how reads, writes and calls on object handles and class tables resolve along a chain of
 * class metatables. SetUp builds Base and Derived, fills their metatables by rawset and publishes
 * one Derived object as the global obj. The tests then run Lua asserts on these globals, where an
 * empty string from Run means that they held. A property is a table with its getter at 1 and its
 * setter at 2.
 */
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "bridge/MetaHandlers.h"

namespace bridgetest {
namespace {

// Classes built the way class registration builds them: a class table whose metatable is
// the class metatable, chained to the base class's metatable, with the bridge's handlers.
class MetaHandlersTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        MakeClass("Base", nullptr);
        MakeClass("Derived", "Base");
        ASSERT_EQ(Run(R"(
            local base, derived = debug.getmetatable(Base), debug.getmetatable(Derived)
            rawset(base, 'Hello', function(self, x) return 'hello ' .. tostring(x) end)
            rawset(base, 'New', function(...) return select('#', ...), ... end)
            rawset(base, 'Name', { function(obj, key) return 'name of ' .. key end })   -- getter only
            stored = 0
            rawset(derived, 'Level', { function(obj) return stored end,
                                       function(obj, key, v) stored = v; lastKey = key; lastObj = obj end })
            rawset(derived, 'WriteOnly', { nil, function(obj, key, v) written = v end })
        )"),
                  "");
        // The type name ties the handle to the metatable filled above, so obj sees Derived's
        // entries first and then Base's.
        obj = std::make_shared<TestObject>(TestObject{"d"});
        mgr->Registry().PushObject(L, std::make_unique<TestKey>(obj, "Derived"));
        lua_setglobal(L, "obj");
    }

    void MakeClass(const char* name, const char* base) {
        lua_newtable(L);
        bridge::ScriptObjectRegistry::PushMetatable(L, name);
        // The base metatable becomes the metatable of the class metatable, not of the class table.
        // A key missing in Derived's metatable is therefore looked for in Base's.
        if (base) {
            bridge::ScriptObjectRegistry::PushMetatable(L, base);
            lua_setmetatable(L, -2);
        }
        lua_pushliteral(L, "__call");
        lua_getfield(L, LUA_REGISTRYINDEX, bridge::MetaHandlers::kCallName);
        lua_rawset(L, -3);  // raw: the base chain's own handlers must not see this write
        lua_setmetatable(L, -2);
        lua_setglobal(L, name);
    }

    std::shared_ptr<TestObject> obj;
};

// A property without a getter reads as nil, just like an unknown key; neither is an error.
TEST_F(MetaHandlersTest, ReadsWalkTheChainToBaseFunctionsAndGetters) {
    EXPECT_EQ(Run(R"(
        assert(obj:Hello(1) == 'hello 1')
        assert(Derived.Hello(nil, 2) == 'hello 2')   -- through the class table too
        assert(obj.Name == 'name of Name')
        assert(Derived.Name == 'name of Name')
        assert(obj.WriteOnly == nil)
        assert(obj.Missing == nil and Derived.Missing == nil)
    )"),
              "");
}

TEST_F(MetaHandlersTest, WritesGoToSettersAndGetterOnlyPropertiesIgnoreThem) {
    EXPECT_EQ(Run(R"(
        obj.Level = 5
        assert(stored == 5 and lastKey == 'Level' and lastObj == obj and obj.Level == 5)
        obj.WriteOnly = 'w'
        assert(written == 'w')
        obj.Name = 'changed'
        assert(obj.Name == 'name of Name')
        obj.Hello = 'not a function'         -- a function is not replaced through an object
        assert(obj:Hello(3) == 'hello 3')
        obj.Unknown = 1                      -- an object handle has nowhere to keep it
        assert(obj.Unknown == nil)
        Derived.Extra = 'kept'               -- the class table keeps new keys itself
        assert(rawget(Derived, 'Extra') == 'kept' and obj.Extra == nil)
    )"),
              "");
}

// New counts its arguments: Derived('x', 'y') gives 2, so the class table itself is not passed on.
// Base() returns just the count 0, hence one value. The plain table borrows the handler, but its
// metatable has no New.
TEST_F(MetaHandlersTest, CallingAClassTableCallsItsNew) {
    EXPECT_EQ(Run(R"(
        local n, a, b = Derived('x', 'y')
        assert(n == 2 and a == 'x' and b == 'y')
        assert(select('#', Base()) == 1)
        local plain = setmetatable({}, { __call = debug.getmetatable(Base).__call })
        local ok, err = pcall(plain)
        assert(not ok and err:find("without a 'New' function", 1, true), err)
    )"),
              "");
}

// Level 0 keeps Lua from adding a position, so the texts can be compared whole.
TEST_F(MetaHandlersTest, ErrorsOfGettersAndSettersReachTheScript) {
    EXPECT_EQ(Run(R"(
        rawset(debug.getmetatable(Base), 'Broken', { function() error('getter failed', 0) end,
                                                    function() error('setter failed', 0) end })
        local ok, err = pcall(function() return obj.Broken end)
        assert(not ok and err == 'getter failed', err)
        ok, err = pcall(function() obj.Broken = 1 end)
        assert(not ok and err == 'setter failed', err)
    )"),
              "");
}

// The metatable is its own metatable, so following the chain for a missing key never reaches an
// end by itself. The read must still return nil instead of hanging.
TEST_F(MetaHandlersTest, MetatableCycleEndsTheWalk) {
    EXPECT_EQ(Run(R"(
        local mt = {}
        setmetatable(mt, mt)
        mt.__index = debug.getmetatable(Base).__index
        local t = setmetatable({}, mt)
        assert(t.anything == nil)
    )"),
              "");
}

}  // namespace
}  // namespace bridgetest
