// The object registry of a script state: maps objects to integer indices that object
// handles (userdata) carry. An entry lives until the script collects its handle
// (`__gc`) or the host removes it. A weak table of live handles lets one object keep
// one handle for as long as the script holds it.
//
// A handle also carries the serial of its entry: a removed or re-handled entry bumps
// the serial, so a stale handle (collected late, or outliving its removed entry) reads
// as no object and its collection cannot remove an entry that reused its index. It
// carries its registry's id as well, by which its collection finds the registry.
#pragma once

#include <cstdint>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/ObjectKey.h"
#include "bridge/ScriptState.h"

namespace bridge {

class ScriptObjectRegistry {
public:
    // Registry names of the bridge's collection and text functions.
    static constexpr const char* kCollectName = "bridge.gc";
    static constexpr const char* kToStringName = "bridge.tostring";

    // Lookup of the object behind a handle; the host routes it through its own handles.
    using ObjectLookup = std::function<ObjectKey*(lua_State* L, int slot)>;

    // Creates the weak table and registers this registry on `state`. Destroying the
    // registry while the state is open unregisters it: later collections find no entry.
    explicit ScriptObjectRegistry(std::shared_ptr<ScriptState> state);
    ScriptObjectRegistry(const ScriptObjectRegistry&) = delete;
    ScriptObjectRegistry& operator=(const ScriptObjectRegistry&) = delete;
    ~ScriptObjectRegistry();

    // The registry of the state `L` (or of the state a thread `L` belongs to); null when none.
    static ScriptObjectRegistry* FromState(lua_State* L);

    // Adds an entry and returns its index (1 and up). A weak entry stays out of the
    // object-to-index map, so a later push never reuses it; a plain one is found by target.
    int Add(std::unique_ptr<ObjectKey> key, bool weak);
    // Frees the entry of `index`; the key is destroyed. Unknown indices are ignored.
    void Remove(int index);
    // The entry of `index`, null when there is none.
    ObjectKey* Get(int index) const;
    // The index of the plain entry whose target is `target`; -1 when none.
    int IndexOf(const void* target) const;
    // Registry reference of the weak table of live handles (index -> handle).
    int WeakTableRef() const { return mWeakTableRef; }
    // A new table with weak values on `L`, held by the registry reference returned.
    static int NewWeakTable(lua_State* L);
    size_t Count() const { return mCount; }

    // Pushes a new handle of `index` without metatable, not cached in the weak table; nil
    // when `index` has no entry.
    void PushUserdata(lua_State* L, int index);
    // The index held by the handle at `slot`; -1 for any other value and for stale handles.
    int HandleIndex(lua_State* L, int slot) const;
    // Pushes the cached handle of `index` and returns true; false, pushing nothing, when
    // the script no longer holds it.
    bool PushCached(lua_State* L, int index);
    // Pushes a new handle of `index` with the metatable held by registry reference
    // `metatableRef`, cached in the weak table. Earlier handles of `index` become stale.
    void PushNew(lua_State* L, int index, int metatableRef);
    // Generic object push: one handle per live object, with the metatable registered under
    // the key's type name (a generic one is made when there is none). An object already
    // registered keeps its entry and `key` is dropped. A null key or target pushes nil.
    void PushObject(lua_State* L, std::unique_ptr<ObjectKey> key);
    // Pushes the handle of the plain entry of `target` (a new one when the script has let go
    // of the old) and returns true; false, pushing nothing, when there is no such entry.
    bool PushKnown(lua_State* L, const void* target);

    // Pushes the metatable registered under `typeName`, first making a generic one:
    // "cache" = {}, the bridge's tag = 1, and the bridge's `__index`, `__newindex`, `__gc`
    // and `__tostring`.
    static void PushMetatable(lua_State* L, std::string_view typeName);

    // The object behind the handle at `slot`, through the installed lookup; without one,
    // the entry when its target is alive. Null for anything else.
    ObjectKey* getRawNetObject(lua_State* L, int slot) const;
    // `lookup` receives the state and the stack slot of the value.
    void SetObjectLookup(ObjectLookup lookup) { mLookup = std::move(lookup); }

    // `__gc` of handles: removes the handle's entry unless the handle is stale. It never
    // raises (a collection can start anywhere); a failure is logged.
    static int Collect(lua_State* L);
    // `__tostring` of handles: the object's text form; "null" without one.
    static int ToString(lua_State* L);

private:
    struct Entry {
        std::unique_ptr<ObjectKey> key;
        const void* target = nullptr;  // map key of a plain entry, null for weak ones
        uint32_t serial = 0;
    };

    Entry* EntryAt(int index);
    const Entry* EntryAt(int index) const;
    // Pushes a new cached handle of the entry at `index` with its type's metatable.
    void PushFresh(lua_State* L, int index);
    // Sets the metatable on top as the handle's (below it) and caches the handle.
    void FinishHandle(lua_State* L, int index);

    std::shared_ptr<ScriptState> mState;
    uint32_t mId;  // carried by every handle this registry makes
    int mWeakTableRef = LUA_NOREF;
    std::vector<Entry> mEntries;  // index i lives at mEntries[i - 1]
    std::vector<int> mFree;
    std::unordered_map<const void*, int> mIndexOf;
    size_t mCount = 0;
    ObjectLookup mLookup;
};

}  // namespace bridge
