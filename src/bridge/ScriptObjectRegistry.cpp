/*
 * Ties C++ objects to Lua userdata through a table of numbered entries. A push looks up the
 * object's entry by target, reuses the userdata found in the weak table when its serial still
 * matches, and otherwise makes a new one with the metatable of its type. Reading goes the other
 * way: the userdata's index, serial and registry id must agree with the entry before its key is
 * returned. The Lua collector ends the cycle by calling Collect, which removes the entry, and its
 * index goes on a free list.
 */
#include "bridge/ScriptObjectRegistry.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "bridge/MetaHandlers.h"
#include "engine/Debug.h"

namespace bridge {
namespace {

// The userdata of an object handle. The magic tells it apart from other userdata of the
// same size; the serial from older handles of a reused index; the registry id names the
// registry that made it, so that a collection finds it without a lookup in the state.
struct HandleData {
    uint32_t magic;
    int32_t index;
    uint32_t serial;
    uint32_t registry;
};
constexpr uint32_t kHandleMagic = 0x686A626F;

// Just its address is used: a light userdata key cannot clash with the string names or the integer
// references that share the Lua registry.
char gRegistryKey;

// Every registry made so far by id; null once destroyed. Ids are never reused, so a handle
// that outlives its registry finds none. Never destroyed: states may close during exit.
std::vector<ScriptObjectRegistry*>& Registries() {
    static auto* const registries = new std::vector<ScriptObjectRegistry*>();
    return *registries;
}

// Two calls into the runtime, on a path every object argument takes: only userdata have a
// block, and of those a light one has no length.
const HandleData* ReadHandle(lua_State* L, int slot) {
    const auto* h = static_cast<const HandleData*>(lua_touserdata(L, slot));
    if (!h || lua_objlen(L, slot) != sizeof(HandleData)) return nullptr;
    return h->magic == kHandleMagic ? h : nullptr;
}

void PushUserdataOf(lua_State* L, int index, uint32_t serial, uint32_t registry) {
    auto* h = static_cast<HandleData*>(lua_newuserdata(L, sizeof(HandleData)));
    h->magic = kHandleMagic;
    h->index = index;
    h->serial = serial;
    h->registry = registry;
}

void PushRegistryFunction(lua_State* L, const char* name, lua_CFunction fallback) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    // A function already stored under the name wins and stays on the stack, so metatables built
    // later pick up whatever the registry holds at that time.
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, fallback);
}

}  // namespace

ScriptObjectRegistry::ScriptObjectRegistry(std::shared_ptr<ScriptState> state)
    : mState(std::move(state)), mId(static_cast<uint32_t>(Registries().size())) {
    // The id was read from the list's size before this push, so it is this registry's position:
    // the first registry gets 0 and sits at element 0.
    Registries().push_back(this);
    lua_State* L = mState->L();
    mWeakTableRef = NewWeakTable(L);

    lua_pushlightuserdata(L, &gRegistryKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, Collect);
    lua_setfield(L, LUA_REGISTRYINDEX, kCollectName);
    lua_pushcfunction(L, ToString);
    lua_setfield(L, LUA_REGISTRYINDEX, kToStringName);
}

ScriptObjectRegistry::~ScriptObjectRegistry() {
    // This comes before the early return below, because userdata can be collected after the
    // registry is gone even when the state's key needs no clearing.
    Registries()[mId] = nullptr;
    lua_State* L = mState->L();
    // Another registry created later on the same state has overwritten the key, and its
    // registration must survive this destructor.
    if (!L || FromState(L) != this) return;
    lua_pushlightuserdata(L, &gRegistryKey);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int ScriptObjectRegistry::NewWeakTable(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

ScriptObjectRegistry* ScriptObjectRegistry::FromState(lua_State* L) {
    lua_pushlightuserdata(L, &gRegistryKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* registry = static_cast<ScriptObjectRegistry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return registry;
}

ScriptObjectRegistry::Entry* ScriptObjectRegistry::EntryAt(int index) {
    // Testing for values below 1 first also keeps a negative index, such as the -1 that lookups
    // return, from turning into a huge size_t in the cast.
    if (index < 1 || static_cast<size_t>(index) > mEntries.size()) return nullptr;
    return &mEntries[index - 1];
}

const ScriptObjectRegistry::Entry* ScriptObjectRegistry::EntryAt(int index) const {
    if (index < 1 || static_cast<size_t>(index) > mEntries.size()) return nullptr;
    return &mEntries[index - 1];
}

int ScriptObjectRegistry::Add(std::unique_ptr<ObjectKey> key, bool weak) {
    if (!key) return -1;
    int index;
    if (!mFree.empty()) {
        // The index freed last is reused first: after Remove(3), the next Add returns 3.
        index = mFree.back();
        mFree.pop_back();
    } else {
        mEntries.emplace_back();
        index = static_cast<int>(mEntries.size());
    }
    Entry& e = mEntries[index - 1];
    e.key = std::move(key);
    // The serial carries on across reuse and is not reset. A first use gives 1, removal makes it 2
    // and the next Add 3, so a userdata made with serial 1 no longer matches.
    ++e.serial;
    e.target = nullptr;
    if (!weak) {
        if (const void* target = e.key->Target()) {
            e.target = target;
            // A second plain entry for the same target takes over the mapping, while the earlier
            // entry remains reachable by its index.
            mIndexOf[target] = index;
        }
    }
    ++mCount;
    return index;
}

void ScriptObjectRegistry::Remove(int index) {
    Entry* e = EntryAt(index);
    if (!e || !e->key) return;
    if (e->target) {
        auto it = mIndexOf.find(e->target);
        // The mapping may by now belong to a later entry for the same target, so it is erased only
        // when it still names this index.
        if (it != mIndexOf.end() && it->second == index) mIndexOf.erase(it);
        e->target = nullptr;
    }
    ++e->serial;
    std::unique_ptr<ObjectKey> key = std::move(e->key);
    --mCount;
    mFree.push_back(index);
    // `key` goes last, so that whatever its destructor does sees a consistent registry.
}

ObjectKey* ScriptObjectRegistry::Get(int index) const {
    const Entry* e = EntryAt(index);
    return e ? e->key.get() : nullptr;
}

int ScriptObjectRegistry::IndexOf(const void* target) const {
    auto it = mIndexOf.find(target);
    return it == mIndexOf.end() ? -1 : it->second;
}

void ScriptObjectRegistry::PushUserdata(lua_State* L, int index) {
    const Entry* e = EntryAt(index);
    if (!e || !e->key) {
        lua_pushnil(L);
        return;
    }
    // The serial is passed on unchanged, so userdata already made for this entry stay valid beside
    // the new one.
    PushUserdataOf(L, index, e->serial, mId);
}

int ScriptObjectRegistry::HandleIndex(lua_State* L, int slot) const {
    const HandleData* h = ReadHandle(L, slot);
    if (!h || h->registry != mId) return -1;
    const Entry* e = EntryAt(h->index);
    if (!e || !e->key || e->serial != h->serial) return -1;
    return h->index;
}

bool ScriptObjectRegistry::PushCached(lua_State* L, int index) {
    const Entry* e = EntryAt(index);
    if (!e || !e->key) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, mWeakTableRef);
    lua_rawgeti(L, -1, index);
    const HandleData* h = ReadHandle(L, -1);
    // The slot can be empty, or hold a userdata from before its index was reused. If the script
    // keeps an old userdata of index 3 while entry 3 is removed and filled again, the index
    // matches but the serial does not.
    if (h && h->index == index && h->serial == e->serial && h->registry == mId) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

void ScriptObjectRegistry::FinishHandle(lua_State* L, int index) {
    // Expects the userdata with its metatable on top. Setting the metatable pops it, and the weak
    // table is popped at the end, so the userdata is left on top for the caller.
    lua_setmetatable(L, -2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, mWeakTableRef);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);
}

void ScriptObjectRegistry::PushNew(lua_State* L, int index, int metatableRef) {
    Entry* e = EntryAt(index);
    if (!e || !e->key) {
        lua_pushnil(L);
        return;
    }
    // The serial rises before the userdata is allocated. That allocation can start a collection,
    // and Collect on an older userdata must find a mismatch, or it would remove the entry being
    // pushed.
    PushUserdataOf(L, index, ++e->serial, mId);
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatableRef);
    FinishHandle(L, index);
}

void ScriptObjectRegistry::PushFresh(lua_State* L, int index) {
    // There is no check here: callers must pass the index of an entry that holds a key. PushKnown
    // gets it from the target map, PushObject from Add with a non-null key.
    Entry& e = mEntries[index - 1];
    PushUserdataOf(L, index, ++e.serial, mId);
    PushMetatable(L, e.key->TypeName());
    FinishHandle(L, index);
}

bool ScriptObjectRegistry::PushKnown(lua_State* L, const void* target) {
    const int index = target ? IndexOf(target) : -1;
    if (index < 0) return false;
    // A handle the script dropped may still await collection: it becomes stale and the
    // entry gets a new handle.
    if (!PushCached(L, index)) PushFresh(L, index);
    return true;
}

void ScriptObjectRegistry::PushObject(lua_State* L, std::unique_ptr<ObjectKey> key) {
    // The target is read while the key is still owned here, since the key is moved into the entry
    // further down.
    const void* target = key ? key->Target() : nullptr;
    if (!target) {
        lua_pushnil(L);
        return;
    }
    if (PushKnown(L, target)) return;
    PushFresh(L, Add(std::move(key), false));
}

void ScriptObjectRegistry::PushMetatable(lua_State* L, std::string_view typeName) {
    lua_pushlstring(L, typeName.data(), typeName.size());
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Whatever table is already stored under the type name is used as it stands; the fields below
    // go only into a newly made one.
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_setfield(L, -2, "cache");
    MetaHandlers::PushTag(L);
    lua_pushinteger(L, 1);
    lua_rawset(L, -3);
    MetaHandlers::InstallIndexHandlers(L, -1);
    lua_pushliteral(L, "__gc");
    PushRegistryFunction(L, kCollectName, Collect);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__tostring");
    PushRegistryFunction(L, kToStringName, ToString);
    lua_rawset(L, -3);
    lua_pushlstring(L, typeName.data(), typeName.size());
    // The copy is consumed by the store into the registry, which leaves the original on the stack
    // as the result.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

ObjectKey* ScriptObjectRegistry::getRawNetObject(lua_State* L, int slot) const {
    if (mLookup) return mLookup(L, slot);
    // A value that is no valid handle gives -1, which Get turns into null, so this one test covers
    // foreign values, stale handles and dead targets.
    ObjectKey* key = Get(HandleIndex(L, slot));
    return key && key->Target() ? key : nullptr;
}

int ScriptObjectRegistry::Collect(lua_State* L) {
    const HandleData* h = ReadHandle(L, 1);
    if (!h) return 0;
    const std::vector<ScriptObjectRegistry*>& registries = Registries();
    // The bounds test comes before the element is read, and a destroyed registry reads as null, so
    // its late userdata are collected without effect.
    ScriptObjectRegistry* registry = h->registry < registries.size() ? registries[h->registry] : nullptr;
    if (!registry) return 0;
    const Entry* e = registry->EntryAt(h->index);
    if (!e || !e->key || e->serial != h->serial) return 0;
    try {
        registry->Remove(h->index);
    } catch (const std::exception& ex) {
        engine::Debug::LogError(std::string("__gc : exception \n") + ex.what());
    }
    return 0;
}

int ScriptObjectRegistry::ToString(lua_State* L) {
    std::string error;
    try {
        ScriptObjectRegistry* registry = FromState(L);
        ObjectKey* key = registry ? registry->getRawNetObject(L, 1) : nullptr;
        if (!key) {
            lua_pushliteral(L, "null");
            return 1;
        }
        const std::string text = key->ToString();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    } catch (const std::exception& ex) {
        // The text is carried out of the catch block so that the exception is finished with before
        // the Lua error is raised, which does not return.
        error = ex.what();
    }
    return ScriptState::RaiseCallbackError(L, "__tostring", error);
}

}  // namespace bridge
