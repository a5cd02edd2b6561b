/*
 * Checks how handles on script functions give back their registry references. A handle dropped on
 * the main thread frees its reference at once; one dropped on another thread only queues it, and
 * the next frame step on the main thread frees what was queued, since a Lua state must not be used
 * by two threads at a time. Handles already disposed, or whose state has closed, queue nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "bridge/ScriptFunction.h"
#include "script/runtime/LuaRefQueue.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace hosttest {
namespace {

using quillon::LuaRefQueue;
using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using quillon::ScriptFunctionPtr;

class LuaRefQueueTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        ASSERT_EQ(Run("function f() end"), "");
    }

    // A handle on `f` as game functions read one.
    ScriptFunctionPtr Handle() {
        lua_getglobal(L, "f");
        ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(-1);
        lua_pop(L, 1);
        return fn;
    }

    // Looks for a function rather than for non-nil, because luaL_unref can leave a number, its
    // free-list link, in a freed slot.
    bool IsLive(int ref) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        const bool live = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return live;
    }

    // Drops the handles on another thread, first to last.
    static void DropElsewhere(std::vector<ScriptFunctionPtr> handles) {
        // Joining before the return means every drop has finished, so the caller can look at the
        // queue without a race.
        std::thread([list = std::move(handles)]() mutable {
            for (ScriptFunctionPtr& h : list) h.reset();
        }).join();
    }
};

TEST_F(LuaRefQueueTest, HandleDroppedOnTheMainThreadFreesItsReferenceAtOnce) {
    ScriptFunctionPtr fn = Handle();
    const int ref = fn->Reference();
    ASSERT_TRUE(IsLive(ref));
    fn.reset();
    EXPECT_FALSE(IsLive(ref));
    EXPECT_EQ(LuaRefQueue::refGCList().DequeueList(), nullptr);
}

TEST_F(LuaRefQueueTest, HandlesDroppedElsewhereAreFreedNewestFirstAtTheNextFrameStep) {
    std::vector<ScriptFunctionPtr> handles{Handle(), Handle(), Handle()};
    // The numbers are read first, because the handles are moved away on the next line.
    const int refs[] = {handles[0]->Reference(), handles[1]->Reference(), handles[2]->Reference()};
    DropElsewhere(std::move(handles));
    for (int ref : refs) EXPECT_TRUE(IsLive(ref)) << "not touched off the main thread";

    player->Step(1.0f / 60);  // the global timer runs the bridge's frame step
    for (int ref : refs) EXPECT_FALSE(IsLive(ref));
    EXPECT_EQ(LuaRefQueue::refGCList().DequeueList(), nullptr) << "the list is empty";

    // The registry's free list is last in, first out: the oldest reference, freed last,
    // is the first one handed out again.
    for (int ref : refs) {
        lua_pushboolean(L, 1);
        // Freed as third, second, first, the slots come back as first, second, third. luaL_ref
        // also pops the pushed value, which keeps the stack balanced.
        EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), ref);
    }
}

TEST_F(LuaRefQueueTest, DisposedOrClosedHandlesQueueNothing) {
    ScriptFunctionPtr disposed = Handle();
    const int ref = disposed->Reference();
    disposed->Dispose();
    EXPECT_FALSE(IsLive(ref));
    // One handle is already disposed and the other still holds a reference, so the drop after the
    // close covers both cases.
    std::vector<ScriptFunctionPtr> late{std::move(disposed), Handle()};
    LuaToAddonMgr::Reset();  // the state closes while a handle is still held
    L = nullptr;
    DropElsewhere(std::move(late));
    EXPECT_EQ(LuaRefQueue::refGCList().DequeueList(), nullptr);
}

TEST_F(LuaRefQueueTest, QueueIsLastInFirstOut) {
    LuaRefQueue queue;
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_EQ(queue.DequeueList(), nullptr);
    for (int ref : {1, 2, 3}) queue.Enqueue(std::make_unique<quillon::LuaRef>(nullptr, ref));
    // After 1, 2, 3 are queued, Dequeue takes 3 and cuts its link; DequeueList then hands over the
    // chain 2, 1 whole and leaves the queue empty.
    std::unique_ptr<quillon::LuaRef> newest = queue.Dequeue();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->reference, 3);
    EXPECT_EQ(newest->next, nullptr);
    std::unique_ptr<quillon::LuaRef> rest = queue.DequeueList();
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->reference, 2);
    ASSERT_NE(rest->next, nullptr);
    EXPECT_EQ(rest->next->reference, 1);
    EXPECT_EQ(queue.Dequeue(), nullptr);
}

TEST_F(LuaRefQueueTest, HandleMadeInsideAScriptThreadOutlivesIt) {
    ScriptFunctionPtr kept;
    {
        quillon::LuaRgsHelper::RgsModule lib = quillon::LuaRgsHelper::RgsM("T");
        quillon::LuaRgsHelper::FunctionX("Keep", [&kept](lua_State*) {
            kept = LuaRgsHelper::Get<ScriptFunctionPtr>(1);
            return 0;
        });
    }
    // Nothing refers to the coroutine once this chunk ends. The handle made inside it must
    // therefore not depend on that thread's state, or the call below would use a collected one.
    ASSERT_EQ(Run("coroutine.wrap(function() T.Keep(function() return 'still here' end) end)()"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);  // the finished thread is collected
    ASSERT_NE(kept, nullptr);
    // The call leaves its result on the main stack, so it is read from there and then popped.
    ASSERT_EQ(kept->PCall(0), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "still here");
    lua_pop(L, 1);
}

}  // namespace
}  // namespace hosttest
