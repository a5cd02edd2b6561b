// The paper-plane flight on the sample's template with the curve table's row 100006
// missing, malformed or linear: the stay without a curve, the loop and curve to the
// destination, the side the flight bulges to, and a flight stopped by disabling the plane.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "data/MBInfoMgr.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/PaperPlaneCrashHandler.h"
#include "support/BoardScope.h"

namespace {

using quillon::MBString;
using quillon::PaperPlaneCrashHandler;
using quillon::mb_data_curve_list;

// Flies paper planes from Play until they are back in the pool, under a curve table that each test
// fills. CurveRow replaces the whole table with the one row the handler looks up, so it has to run
// before Play; TearDown empties the table, which is shared, so that no row reaches another test.
// With a usable curve the plane makes a loop and then a bend, whose two inner points can be read
// from the static array3. Without one it stays where it is and still returns.
class PaperPlaneCrashHandlerTest : public testsupport::BoardScope {
protected:
    void TearDown() override {
        mb_data_curve_list::GetView().Reset(0);
        BoardScope::TearDown();
    }
    void CurveRow(std::vector<std::string> keys) {
        mb_data_curve_list::GetView().Reset(1);
        auto row = std::make_unique<mb_data_curve_list>();
        row->id = PaperPlaneCrashHandler::kCurveId;
        std::vector<MBString> values;
        // Moving the strings out is fine, as keys is the function's own copy.
        for (std::string& k : keys) values.emplace_back(std::move(k));
        row->Values = std::make_shared<const std::vector<MBString>>(std::move(values));
        mb_data_curve_list::GetView().Add(std::move(row));
    }
    PaperPlaneCrashHandler* Plane(const engine::Vector3& at) {
        PaperPlaneCrashHandler* plane = PaperPlaneCrashHandler::Create(nullptr);
        EXPECT_NE(plane, nullptr) << log.Dump();
        if (plane) plane->transform()->set_position(at);
        return plane;
    }
    int64_t Returns() const { return Counts(PaperPlaneCrashHandler::kTemplate).recycles; }
};

TEST_F(PaperPlaneCrashHandlerTest, WithoutAUsableCurveThePlaneStaysAndReturns) {
    for (bool malformed : {false, true}) {
        // The first round has no row at all, the second a row whose "x" is not a number.
        if (malformed) CurveRow({"0,0,1,1", "1,x,1,1"});
        const int64_t before = Returns();
        const engine::Vector3 start{0.1f, -0.4f, 0};
        PaperPlaneCrashHandler* plane = Plane(start);
        plane->Play({0.5f, 0.5f, 0}, 1);
        // Frame 36 is 0.6 s, with the plane still out; by frame 39, 0.65 s, it is back.
        Frames(36);
        EXPECT_EQ(plane->transform()->position(), start);
        EXPECT_EQ(Returns(), before) << malformed;
        Frames(3);
        EXPECT_EQ(Returns(), before + 1) << malformed;
    }
    // One message in all, though two flights had no usable curve.
    EXPECT_EQ(log.Count("[PaperPlaneCrashHandler] curve 100006 unusable"), 1) << log.Dump();
}

TEST_F(PaperPlaneCrashHandlerTest, ThePlaneLoopsThenCurvesOntoItsDestination) {
    CurveRow({"0,0,1,1", "1,1,1,1"});
    const engine::Vector3 start{-0.3f, -0.5f, 0}, to{0.2f, 0.4f, 0};
    PaperPlaneCrashHandler* plane = Plane(start);
    plane->Play(to, 0.5f);
    Frames(30);
    // Half way round the loop, two radii above the start.
    const float r = quillon::BubblesFooter::Pix2InvScrHeight * 1.52f * quillon::BubblesFooter::PixelF;
    EXPECT_NEAR(plane->transform()->position().y, start.y + 2 * r, 0.02f);
    // Frame 86, 1.43 s, is still in flight; by frame 92, 1.53 s, the plane has landed and
    // returned.
    Frames(56);
    EXPECT_EQ(Returns(), 0);
    Frames(6);
    EXPECT_EQ(Returns(), 1);
    EXPECT_EQ(plane->transform()->position(), to);
    // The middle between start and destination is (-0.05, -0.05). The first point is therefore
    // (0.07, -0.17), and the second has y 0.07.
    EXPECT_FLOAT_EQ(PaperPlaneCrashHandler::array3[0].x, (start.x + to.x) / 2 + 0.12f);
    EXPECT_FLOAT_EQ(PaperPlaneCrashHandler::array3[0].y, (start.y + to.y) / 2 - 0.12f);
    EXPECT_FLOAT_EQ(PaperPlaneCrashHandler::array3[1].y, (start.y + to.y) / 2 + 0.12f);
}

TEST_F(PaperPlaneCrashHandlerTest, ADestinationStraightAboveBulgesToTheRight) {
    CurveRow({"0,0,1,1", "1,1,1,1"});
    const engine::Vector3 start{0.2f, -0.5f, 0};
    PaperPlaneCrashHandler* plane = Plane(start);
    plane->Play({0.2f, 0.5f, 0}, 0.5f);
    Frames(10);
    EXPECT_GT(plane->transform()->position().x, start.x);
    Frames(70);
    // Start and destination share x 0.2, so neither side is nearer; both points go to the right,
    // to 0.32.
    EXPECT_FLOAT_EQ(PaperPlaneCrashHandler::array3[0].x, start.x + 0.12f);
    EXPECT_FLOAT_EQ(PaperPlaneCrashHandler::array3[1].x, start.x + 0.12f);
}

TEST_F(PaperPlaneCrashHandlerTest, DisablingThePlaneStopsItsFlight) {
    CurveRow({"0,0,1,1", "1,1,1,1"});
    PaperPlaneCrashHandler* plane = Plane({0, -0.5f, 0});
    plane->Play({0.3f, 0.5f, 0}, 1);
    Frames(20);
    // The return switches the plane off, which has to end its flight task. A task still running
    // would move the plane, or return it a second time, within the 150 frames below.
    quillon::PrefabPoolExtensions::GreenRecycle(plane->gameObject());
    EXPECT_EQ(plane->mTaskFlyer, nullptr);
    const engine::Vector3 stopped = plane->transform()->position();
    Frames(150);
    EXPECT_EQ(plane->transform()->position(), stopped);
    EXPECT_EQ(Returns(), 1);
}

}  // namespace
