// The game's handle on a script table, held by registry reference: the table stays alive
// while game code keeps the handle. It owns its reference: disposing frees it at once,
// dropping it frees it through the release list. Access is raw (metatables are never
// consulted) and works on the host's current state; every access pushes the table under
// a guard that puts the stack back however the access ends.
#pragma once

#include <lua.hpp>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/ScriptHandle.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/VarObject.h"

namespace quillon {

class LuaRgsTableX : public bridge::ScriptHandle {
public:
    // Sets the stack top of the host's current state back when it goes.
    using GuardL = LuaToAddonMgr::GuardStack;

    static constexpr int kListCapacity = 10;

    // A new empty table.
    LuaRgsTableX();
    // Adopts an existing registry reference of the main state.
    explicit LuaRgsTableX(int reference);

    // Pushes the table on the host's current state.
    void Push() const;
    // Pushes the table and returns a guard holding the top from before the push. Throws
    // std::runtime_error "[LuaRgsTableX] null data" without a reference, and "[LuaRgsTableX]
    // bad table type" (nothing left pushed) when the value held is no table.
    GuardL MakeGuard() const;

    // Every key/value pair, by a full traversal.
    int Count() const;

    // Raw read, the key pushed by its run-time type; nil gives none.
    VarObject GetValue(const VarObject& key) const;
    VarObject operator[](const VarObject& key) const { return GetValue(key); }
    bool TryGetValue(const VarObject& key, VarObject& value) const;
    // Raw write, key and value pushed by their run-time types (the indexer write). A key
    // that cannot index a table (nil, not-a-number) writes nothing.
    void Set(const VarObject& key, const VarObject& value);
    // Raw write, key and value pushed by their types' converters.
    template <class K, class V>
    void Add(const K& key, const V& value) {
        GuardL guard = MakeGuard();
        LuaRgsHelper::Put<K>(key);
        LuaRgsHelper::Put<V>(value);
        RawSet(guard.m_index + 1);
    }
    template <class K>
    bool ContainsKey(const K& key) const {
        GuardL guard = MakeGuard();
        lua_State* L = LuaRgsHelper::L();
        LuaRgsHelper::Put<K>(key);
        lua_rawget(L, guard.m_index + 1);
        return !lua_isnil(L, -1);
    }
    // Raw reads whose value is read with T's strict read (a failure raises the converter's
    // script error): the key by K's converter, by its run-time type, or as text.
    template <class K, class T>
    T GetValue(const K& key) const {
        GuardL guard = MakeGuard();
        LuaRgsHelper::Put<K>(key);
        return ReadValue<T>(guard.m_index);
    }
    template <class T>
    T GetValue(const VarObject& key) const {
        GuardL guard = MakeGuard();
        LuaRgsHelper::PutVarObject(key);
        return ReadValue<T>(guard.m_index);
    }
    template <class T>
    T GetValue(std::string_view key) const {
        GuardL guard = MakeGuard();
        LuaRgsHelper::Put(key);
        return ReadValue<T>(guard.m_index);
    }

    // Snapshots of all pairs in traversal order, keys read as K and values as V (strict
    // reads). The list is also how the table is enumerated.
    template <class K, class V>
    std::vector<std::pair<K, V>> ToList() const {
        std::vector<std::pair<K, V>> out;
        out.reserve(kListCapacity);
        Traverse<K, V>([&out](K k, V v) { out.emplace_back(std::move(k), std::move(v)); });
        return out;
    }
    template <class K, class V>
    std::unordered_map<K, V> ToDictionary() const {
        std::unordered_map<K, V> out;
        Traverse<K, V>([&out](K k, V v) { out.insert_or_assign(std::move(k), std::move(v)); });
        return out;
    }
    // ToDictionary of general values; null without a reference.
    std::unique_ptr<std::unordered_map<VarObject, VarObject>> View() const;

    // A new table with the items at keys 1, 2, ... pushed by T's converter, made with room
    // for exactly that sequence; no items give a plain new table.
    template <class T>
    static LuaRgsTableXPtr Create(std::span<const T> items) {
        if (items.empty()) return std::make_shared<LuaRgsTableX>();
        lua_State* L = LuaRgsHelper::L();
        lua_createtable(L, static_cast<int>(items.size()), 0);
        for (size_t i = 0; i < items.size(); ++i) {
            LuaRgsHelper::Put<T>(items[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return std::make_shared<LuaRgsTableX>(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    template <class T>
    static LuaRgsTableXPtr Create(const std::vector<T>& items) {
        return Create(std::span<const T>(items));
    }

private:
    // rawset of the key and value on top into the table at `t`, unless the key cannot
    // index a table, which would raise outside any protected call; false then.
    static bool RawSet(int t);

    // The table is at top + 1 and the key on top: reads the value there.
    template <class T>
    static T ReadValue(int top) {
        lua_State* L = LuaRgsHelper::L();
        lua_rawget(L, top + 1);
        return LuaRgsHelper::Get<T>(lua_gettop(L));
    }

    // Calls `visit(key, value)` for every pair. Keys are read from a copy: a text read
    // would turn a number key into a string in place and break the traversal.
    template <class K, class V, class F>
    void Traverse(F&& visit) const {
        GuardL guard = MakeGuard();
        lua_State* L = LuaRgsHelper::L();
        const int t = guard.m_index + 1;
        lua_pushnil(L);
        while (lua_next(L, t) != 0) {
            lua_pushvalue(L, t + 1);
            K key = LuaRgsHelper::Get<K>(t + 3);
            V value = LuaRgsHelper::Get<V>(t + 2);
            visit(std::move(key), std::move(value));
            lua_settop(L, t + 1);
        }
    }
};

}  // namespace quillon
