/*
 * Checks when a scroll slot calls the Lua module it is bound to. Each test makes a slot, changes
 * its page index or nearest mark, steps a frame and reads counters that the module's functions
 * keep. Changes only leave marks on the slot, and the calls follow when the frame is stepped, so
 * several changes in one frame end in one call. Loading is different: it happens while the slot is
 * being activated.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "engine/GameObject.h"
#include "script/runtime/HostFixture.h"
#include "support/LogCapture.h"
#include "ui/InternalSurface.h"
#include "ui/ScrollSurface.h"

namespace hosttest {
namespace {

using quillon::ScrollSurface;

// The slot whose page the scripts read through `slotIndex()`.
ScrollSurface* gSurface = nullptr;

// Gives -1 while no slot is set. The returned 1 tells Lua how many results were pushed.
int SlotIndex(lua_State* L) {
    lua_pushinteger(L, gSurface ? gSurface->gid() : -1);
    return 1;
}

class ScrollSurfaceTest : public HostTest {
protected:
    // The modules are written before the host starts. slotIndex can be registered afterwards
    // because the page script looks it up only when OnScrollChanged runs, not while it loads.
    void SetUp() override {
        HostTest::SetUp();
        Write("lua/src/module.bytes", R"({"lua_core": {}, "page": {"files": ["lua/src/page"]},
            "changeOnly": {"files": ["lua/src/changeOnly"]}, "nearOnly": {"files": ["lua/src/nearOnly"]},
            "broken": {"files": ["lua/src/broken"]}, "inner": {"files": ["lua/src/inner"]}})");
        Write("lua/src/page.bytes", R"(
            loads, changed, nearest, seen = 0, 0, 0, -1
            function OnLoad(self) loads = loads + 1 end
            function OnScrollChanged(self) changed = changed + 1 seen = slotIndex() end
            function OnScrollNearest(self) nearest = nearest + 1 end
        )");
        Write("lua/src/changeOnly.bytes", "changed = 0 function OnScrollChanged(self) changed = changed + 1 end");
        Write("lua/src/nearOnly.bytes", "nearest = 0 function OnScrollNearest(self) nearest = nearest + 1 end");
        // The count goes up before the error is raised, so a failed call is still counted.
        Write("lua/src/broken.bytes",
              "calls = 0 function OnScrollChanged(self) calls = calls + 1 error('no page') end");
        Write("lua/src/inner.bytes", "function OnLoad(self) loadedBy = self.gameObject end");
        StartHost();
        lua_register(L, "slotIndex", &SlotIndex);
    }
    // The pointer is dropped before the base class tears the host down, so slotIndex cannot reach
    // a slot that is gone.
    void TearDown() override {
        gSurface = nullptr;
        HostTest::TearDown();
    }

    // A slot bound to `module`, created the way a pager's template makes it.
    ScrollSurface* Slot(const char* module) {
        // The module's name also names the object. The module is set before activation because
        // binding happens at waking, and gSurface is set after it, so an OnLoad that asked for
        // slotIndex would not see this slot yet.
        engine::GameObject* go = engine::GameObject::Create(module);
        go->SetActive(false);
        auto* slot = go->AddComponent<ScrollSurface>();
        slot->m_addon = module;
        go->SetActive(true);
        gSurface = slot;
        return slot;
    }
    void Frame() { player->Step(1.0f / 60); }
};

TEST_F(ScrollSurfaceTest, ASlotRecycledSeveralTimesInAFrameRedrawsOnceAfterIt) {
    ScrollSurface* slot = Slot("page");
    EXPECT_EQ(Eval("page.loads"), "1") << "OnLoad at creation";
    // Three indices in one frame leave one mark, and the script, called after the last of them,
    // reads 13.
    slot->set_gid(3);
    slot->set_gid(8);
    slot->set_gid(13);
    EXPECT_EQ(Eval("page.changed"), "0") << "nothing before the frame ends";
    Frame();
    EXPECT_EQ(Eval("page.changed .. ' ' .. page.seen"), "1 13");
    Frame();
    EXPECT_EQ(Eval("page.changed"), "1");

    // ResetItem asks for a redraw without a new index. Setting the index the slot already has
    // withdraws that request, so the count stays at 1; ResetItem on its own raises it to 2.
    slot->ResetItem();
    slot->set_gid(13);
    Frame();
    EXPECT_EQ(Eval("page.changed"), "1") << "the same index right after ResetItem cancels the redraw";
    slot->ResetItem();
    Frame();
    EXPECT_EQ(Eval("page.changed"), "2");

    slot->gameObject()->SetActive(false);
    slot->set_gid(20);
    Frame();
    EXPECT_EQ(Eval("page.changed"), "2") << "an inactive slot keeps its mark";
    slot->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(Eval("page.changed .. ' ' .. page.seen"), "3 20");
}

TEST_F(ScrollSurfaceTest, OnlyGainingTheNearestMarkCallsTheScript) {
    ScrollSurface* slot = Slot("page");
    slot->set_GetIsNearest(true);
    slot->set_GetIsNearest(false);
    Frame();
    EXPECT_EQ(Eval("page.nearest"), "0") << "gained and lost in one frame";
    EXPECT_FALSE(slot->nearestChanged());
    // Setting the mark a second time is no new gain, so one call follows.
    slot->set_GetIsNearest(true);
    slot->set_GetIsNearest(true);
    Frame();
    EXPECT_EQ(Eval("page.nearest"), "1");
    slot->set_GetIsNearest(false);
    Frame();
    EXPECT_EQ(Eval("page.nearest"), "1") << "losing it calls nothing";
}

TEST_F(ScrollSurfaceTest, AChangeAndANearestMarkInOneFrameByWhatTheModuleHas) {
    struct Case {
        const char* module;
        const char* afterOne;
        const char* afterTwo;
    };
    // Each string gives the changed count and then the nearest count, with nil for a counter the
    // module does not define. The page gets both calls in the first frame.
    const Case cases[] = {
        {"page", "1 1", "1 1"},
        {"changeOnly", "1 nil", "1 nil"},
        {"nearOnly", "nil 0", "nil 1"},  // the nearest call waits for a frame with no change pending
    };
    for (const Case& c : cases) {
        ScrollSurface* slot = Slot(c.module);
        slot->set_gid(5);
        slot->set_GetIsNearest(true);
        // For the page this builds tostring(page.changed) .. ' ' .. tostring(page.nearest).
        // Without tostring, joining a nil counter would raise a Lua error.
        const std::string counts =
            std::string("tostring(") + c.module + ".changed) .. ' ' .. tostring(" + c.module + ".nearest)";
        Frame();
        EXPECT_EQ(Eval(counts), c.afterOne) << c.module;
        Frame();
        EXPECT_EQ(Eval(counts), c.afterTwo) << c.module;
        engine::Object::Destroy(slot->gameObject());
    }
}

TEST_F(ScrollSurfaceTest, AScriptErrorIsLoggedAndTheSlotGoesOn) {
    testsupport::LogCapture log;
    ScrollSurface* slot = Slot("broken");
    slot->set_gid(1);
    Frame();
    // A second change after the failed call must reach the script again, so one error does not
    // switch the slot off.
    slot->set_gid(2);
    Frame();
    EXPECT_EQ(Eval("broken.calls"), "2");
    EXPECT_EQ(log.Count("failed call lua function"), 2) << log.Dump();

    ScrollSurface* unbound = Slot("nowhere");
    EXPECT_EQ(log.Count("failed init module [nowhere] by [nowhere]"), 1);
    unbound->set_gid(4);
    unbound->set_GetIsNearest(true);
    Frame();
    EXPECT_EQ(log.Count("failed call lua function"), 2) << "a slot without a module calls nothing";
}

TEST_F(ScrollSurfaceTest, AnInternalSurfaceIsBoundAndLoadedAtCreation) {
    engine::GameObject* go = engine::GameObject::Create("inside");
    go->SetActive(false);
    go->AddComponent<quillon::InternalSurface>()->m_addon = "inner";
    go->SetActive(true);
    // No frame is stepped before this, so OnLoad must have run inside SetActive.
    EXPECT_EQ(Eval("inner.loadedBy ~= nil"), "true");
}

}  // namespace
}  // namespace hosttest
