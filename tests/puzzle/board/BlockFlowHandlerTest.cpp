// The flow area through the script library "BlockFlowing": measured from its two markers
// after the screen's next measure, random points on its edges with the top edge at
// negative y, the 2 × 2 area before a measure, and nil (logged once) without an area or
// without its markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "puzzle/board/BlockFlowHandler.h"
#include "support/LuaRun.h"
#include "support/PuzzleScope.h"

namespace {

using quillon::BlockFlowHandler;

class BlockFlowHandlerTest : public testsupport::PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        ASSERT_EQ(RunScript(testsupport::kJoinFunction), "");
    }
    // A flow area under the top sticker frame with markers at these local points (none
    // for a missing marker), woken as a template instance wakes.
    BlockFlowHandler* Area(const engine::Vector3* top, const engine::Vector3* bottom) {
        engine::GameObject* go = engine::GameObject::Create("Flow", topSticker);
        go->SetActive(false);
        auto* area = go->AddComponent<BlockFlowHandler>();
        const auto marker = [go](const char* name, const engine::Vector3* at) -> engine::GameObject* {
            if (!at) return nullptr;
            engine::GameObject* m = engine::GameObject::Create(name, go);
            m->transform()->set_localPosition(*at);
            return m;
        };
        area->topPosition = marker("top", top);
        area->bottomPosition = marker("bottom", bottom);
        area->Container = container;
        go->SetActive(true);
        return area;
    }
    // `n` answers of one edge function: the x range and the y values seen.
    struct Edge {
        float minX = 1e9f, maxX = -1e9f;
        float minY = 1e9f, maxY = -1e9f;
    };
    Edge Sample(const std::string& function, int n = 200) {
        Edge e;
        for (int i = 0; i < n; ++i) {
            const std::string got = Eval("J(BlockFlowing." + function + "())");
            float x = 0, y = 0;
            char bar = 0;
            std::istringstream in(got.substr(2));
            EXPECT_EQ(got.substr(0, 2), "2:") << got;
            in >> x >> bar >> y;
            e.minX = std::min(e.minX, x);
            e.maxX = std::max(e.maxX, x);
            e.minY = std::min(e.minY, y);
            e.maxY = std::max(e.maxY, y);
        }
        return e;
    }
};

TEST_F(BlockFlowHandlerTest, TheAreaIsMeasuredFromItsMarkersAfterTheNextScreenMeasure) {
    struct Case {
        const char* name;
        engine::Vector3 top, bottom;
        int width, height;
        float halfX, halfY;  // x within ±halfX, edges at ∓halfY
    };
    const Case cases[] = {
        {"301 × 301", {150.5f, 150.5f, 0}, {-150.5f, -150.5f, 0}, 301, 302, 150, 151},
        {"width 1", {0.5f, 9.75f, 0}, {0, -9.75f, 0}, 1, 20, 0, 10},
        // The top marker below the bottom one: the top edge still has the negative y.
        {"markers swapped", {-100.25f, -60.25f, 0}, {100.25f, 60.25f, 0}, 200, 120, 100, 60},
    };
    for (const Case& k : cases) {
        BlockFlowHandler* area = Area(&k.top, &k.bottom);
        ASSERT_EQ(BlockFlowHandler::main, area);
        EXPECT_EQ(area->mRawWidth, 2) << k.name << ": measured only after the sticker's next measure";
        Edge before = Sample("GetTopPosition", 20);
        EXPECT_GE(before.minX, -1) << k.name;
        EXPECT_LE(before.maxX, 1) << k.name;
        EXPECT_EQ(before.minY, -1) << k.name;

        sticker->DoStretched();
        EXPECT_EQ(area->mRawWidth, k.width) << k.name;
        EXPECT_EQ(area->mRawHeight, k.height) << k.name;
        EXPECT_FALSE(area->topPosition->activeSelf()) << k.name << ": the markers hide";
        EXPECT_FALSE(area->bottomPosition->activeSelf()) << k.name;
        for (const char* function : {"GetTopPosition", "GetBottomPosition"}) {
            const Edge e = Sample(function);
            const float y = std::string(function) == "GetTopPosition" ? -k.halfY : k.halfY;
            EXPECT_EQ(e.minY, y) << k.name << " " << function;
            EXPECT_EQ(e.maxY, y) << k.name << " " << function;
            EXPECT_GE(e.minX, -k.halfX) << k.name << " " << function;
            EXPECT_LE(e.maxX, k.halfX) << k.name << " " << function;
            if (k.halfX > 0) {
                EXPECT_LT(e.minX, -k.halfX * 0.8f) << k.name << ": the draws spread over the edge";
                EXPECT_GT(e.maxX, k.halfX * 0.8f) << k.name;
            }
        }
        engine::Object::Destroy(area->gameObject());
        Frames(1);
        EXPECT_EQ(BlockFlowHandler::main, nullptr);
    }
}

TEST_F(BlockFlowHandlerTest, WithoutAnAreaOrItsMarkersTheCallsGiveNilAndLogOnce) {
    log.Clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Eval("J(BlockFlowing.GetTopPosition())"), "1:nil");
        EXPECT_EQ(Eval("J(BlockFlowing.GetBottomPosition())"), "1:nil");
    }
    EXPECT_EQ(log.Count("no flow area"), 1) << log.Dump();

    const engine::Vector3 top{10, 10, 0};
    BlockFlowHandler* area = Area(&top, nullptr);
    sticker->DoStretched();
    EXPECT_EQ(area->mRawWidth, 2) << "nothing to measure";
    EXPECT_EQ(log.Count("lacks a marker"), 1) << log.Dump();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Eval("J(BlockFlowing.GetTopPosition())"), "1:nil");
    EXPECT_EQ(log.Count("no flow area"), 2) << "once more for the new area" << log.Dump();
}

}  // namespace
