// The release list of script references: a handle dropped where the script runtime must
// not be touched (another thread) only pushes {state, reference} here, under the list's
// lock; the main thread takes the whole list once a frame and frees every reference,
// newest first.
#pragma once

#include <memory>
#include <mutex>

#include "bridge/ScriptState.h"

namespace quillon {

// One released registry reference.
class LuaRef {
public:
    LuaRef(std::shared_ptr<bridge::ScriptState> s, int ref) : state(std::move(s)), reference(ref) {}

    std::unique_ptr<LuaRef> next;
    std::shared_ptr<bridge::ScriptState> state;  // a closed state reads a null pointer
    int reference;
};

class LuaRefQueue {
public:
    LuaRefQueue() = default;
    LuaRefQueue(const LuaRefQueue&) = delete;
    LuaRefQueue& operator=(const LuaRefQueue&) = delete;

    void Enqueue(std::unique_ptr<LuaRef> p);
    // The newest node, taken off the list (its `next` cleared); null when empty.
    std::unique_ptr<LuaRef> Dequeue();
    // The whole list, newest first, linked through `next`; the list is empty afterwards.
    std::unique_ptr<LuaRef> DequeueList();

    // The process's release list.
    static LuaRefQueue& refGCList();
    // Frees every queued reference on its own state, newest first; a closed state is
    // skipped. The frame step of the main state, main thread only.
    static void ReleaseAll();
    // The deferred release the handles use: on the state's own thread the reference is
    // freed at once, on any other thread it is queued.
    static void Release(std::shared_ptr<bridge::ScriptState> state, int reference);

private:
    std::mutex mLock;
    std::unique_ptr<LuaRef> head;
};

}  // namespace quillon
