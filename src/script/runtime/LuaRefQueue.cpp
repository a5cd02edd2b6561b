#include "script/runtime/LuaRefQueue.h"

#include <lua.hpp>
#include <utility>

namespace quillon {

void LuaRefQueue::Enqueue(std::unique_ptr<LuaRef> p) {
    std::lock_guard<std::mutex> guard(mLock);
    p->next = std::move(head);
    head = std::move(p);
}

std::unique_ptr<LuaRef> LuaRefQueue::Dequeue() {
    std::lock_guard<std::mutex> guard(mLock);
    std::unique_ptr<LuaRef> p = std::move(head);
    if (p) head = std::move(p->next);
    return p;
}

std::unique_ptr<LuaRef> LuaRefQueue::DequeueList() {
    std::lock_guard<std::mutex> guard(mLock);
    return std::move(head);
}

LuaRefQueue& LuaRefQueue::refGCList() {
    // Never destroyed: a handle may still be dropped on another thread while the process ends.
    static LuaRefQueue* list = new LuaRefQueue();
    return *list;
}

void LuaRefQueue::ReleaseAll() {
    std::unique_ptr<LuaRef> p = refGCList().DequeueList();
    while (p) {
        if (p->state) {
            if (lua_State* L = p->state->L()) luaL_unref(L, LUA_REGISTRYINDEX, p->reference);
        }
        // Unlinked one by one, so a long list does not recurse through its destructors.
        std::unique_ptr<LuaRef> next = std::move(p->next);
        p = std::move(next);
    }
}

void LuaRefQueue::Release(std::shared_ptr<bridge::ScriptState> state, int reference) {
    if (!state) return;
    lua_State* L = state->L();
    if (!L) return;  // closed: its registry went with it
    if (state->IsOwnerThread()) {
        luaL_unref(L, LUA_REGISTRYINDEX, reference);
        return;
    }
    refGCList().Enqueue(std::make_unique<LuaRef>(std::move(state), reference));
}

}  // namespace quillon
