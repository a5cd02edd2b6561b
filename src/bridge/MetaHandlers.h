// Metamethods that class and object metatables take from the bridge. Reads and writes
// walk the metatable chain (a class's metatable, then its base class's, and so on):
// a function found is the value; a two-slot property table {getter, setter} is read
// through getter(object, key) and written through setter(object, key, value).
// Calling a class table calls the class's "New" function with the call's arguments.
#pragma once

#include <lua.hpp>

namespace bridge {

class MetaHandlers {
public:
    // Registry names under which the bridge keeps its metamethods on the main state.
    static constexpr const char* kIndexName = "bridge.index";
    static constexpr const char* kNewIndexName = "bridge.newindex";
    static constexpr const char* kCallName = "bridge.call";
    // Longest metatable chain walked; a cycle stops here instead of hanging.
    static constexpr int kMaxChain = 64;

    // `__index`: the value found along the chain; nil when none (a property without
    // getter reads nil too).
    static int Index(lua_State* L);
    // `__newindex`: a property's setter; a property without setter, or a function,
    // ignores the write. A key found nowhere is stored raw in a table (the class table
    // itself) and ignored for an object handle.
    static int NewIndex(lua_State* L);
    // `__call` of class tables: the class's "New" found along the chain, called with the
    // arguments after the class table; all its results are returned.
    static int Call(lua_State* L);

    // Sets `__index` and `__newindex` of the metatable at `metatable` (raw writes).
    static void InstallIndexHandlers(lua_State* L, int metatable);
    // Pushes the key of the bridge's metatable tag (its value in a bridge metatable is 1).
    static void PushTag(lua_State* L);
    // Stores the three handlers in the registry under their names.
    static void Register(lua_State* L);

    // Pushes the value of the key at `key` found along the metatable chain of the value at
    // `object`, raw reads only, and returns true; pushes nothing and returns false when absent.
    static bool FindInChain(lua_State* L, int object, int key);
};

}  // namespace bridge
