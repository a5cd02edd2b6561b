#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/GameApp.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "script/library/YieldObject.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace {

using quillon::LuaToAddonMgr;
using quillon::YOWaitSeconds;

// The wait ends at the first host tick at or past its own, wherever the tick counters stand:
// the engine's 32-bit count wrapping to 0, and the host's signed count passing its maximum.
TEST(YieldObjectTest, WaitSecondsEndsExactlyAtItsTickAcrossTheWraps) {
    engine::Player player;
    const uint32_t start = quillon::GameApp::mStartTickCount();
    struct Case {
        const char* what;
        uint32_t base;  // engine tick count when the wait starts
    };
    const Case cases[] = {
        {"near start", start + 10},
        {"engine count wraps", 0xFFFFFF00u},
        {"host count wraps", start + 0x7FFFFF00u},
    };
    for (const Case& c : cases) {
        // The stepped tick count is its base plus the player's milliseconds so far.
        engine::Time::SetTickBase(c.base - static_cast<uint32_t>(std::llround(engine::Time::realtimeSinceStartup() * 1000)));
        ASSERT_EQ(engine::Time::TickCount(), c.base) << c.what;
        const YOWaitSeconds wait(YOWaitSeconds::TickAfter(0.5f));
        EXPECT_EQ(static_cast<uint32_t>(wait.tick), static_cast<uint32_t>(LuaToAddonMgr::GetTickCount()) + 500u)
            << c.what;
        int32_t doneAt = 0;
        for (int ms = 1; ms <= 600 && !doneAt; ++ms) {
            player.Step(0.001f);
            if (wait.isDone()) doneAt = LuaToAddonMgr::GetTickCount();
            EXPECT_EQ(wait.keepWaiting(), !wait.isDone());
        }
        EXPECT_EQ(doneAt, wait.tick) << c.what;
    }
    EXPECT_TRUE(YOWaitSeconds(YOWaitSeconds::TickAfter(-1e30f)).isDone()) << "a negative wait is over";
    EXPECT_FALSE(YOWaitSeconds(YOWaitSeconds::TickAfter(1e30f)).isDone()) << "a huge one is not";
}

}  // namespace
