/*
 * Checks how waypoints become the point list of a path: segments are sampled by their detail,
 * joined with repeats removed, and looked up again by sample index. Waypoint builds the child
 * objects, Create(nullptr) reads them from the path's children, and CalculatePath redoes the
 * samples after a detail changes. The later tests cover waypoint arguments across a rebuild, a
 * path instantiated from a template, and the manager that finds paths by name. Results appear
 * within these calls, so the player exists but is not stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "support/LogCapture.h"
#include "ui/BezierPath.h"
#include "ui/OrlUI2DParent.h"
#include "ui/PathWayManager.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using quillon::BezierPath;
using quillon::PathWay;
using quillon::SharedList;

class PathTest : public ::testing::Test {
protected:
    // A waypoint at `at` under `path`, with its incoming and outgoing handles one unit
    // before and after it (and a little off the line, so no two samples coincide).
    static Transform* Waypoint(GameObject* path, const char* name, Vector3 at) {
        GameObject* wp = GameObject::Create(name, path);
        wp->transform()->set_localPosition(at);
        GameObject::Create("in", wp)->transform()->set_localPosition({-1, -1, 0});
        GameObject::Create("out", wp)->transform()->set_localPosition({1, 1, 0});
        return wp->transform();
    }
    // A Bezier path of three waypoints, ten units apart, computed from its children.
    BezierPath* ThreePoints(float detail = 1) {
        GameObject* go = GameObject::Create("curve");
        // The offset of 100 tells world points from local ones: the last waypoint is at 20 locally
        // and at 120 in the world.
        go->transform()->set_position({100, 0, 0});
        auto* path = go->AddComponent<BezierPath>();
        path->pathDetail = detail;
        for (int i = 0; i < 3; ++i) Waypoint(go, ("wp" + std::to_string(i)).c_str(), {10.0f * i, 0, 0});
        path->Create(nullptr);
        return path;
    }

    engine::Player player;
    testsupport::LogCapture log;
};

TEST_F(PathTest, SegmentsAreSampledTenTimesPerDetailFromTheStart) {
    const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 2, 0}, p3{4, 0, 0};
    // The count matches the whole numbers from 0 up to detail × 10: 0.25 gives 0, 1 and 2, so 3
    // samples. Detail 0 leaves the start alone, while a negative detail or NaN leaves an empty
    // list.
    struct Case {
        float detail;
        int count;
    } cases[] = {{1, 11}, {0.5f, 6}, {2, 21}, {0.25f, 3}, {0, 1}, {-1, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 // The detail is capped at 256, so a segment ends after 2561 samples.
                 {256, 2561}, {300, 2561}, {1e11f, 2561}, {std::numeric_limits<float>::infinity(), 2561}};
    for (const Case& c : cases) {
        SharedList<Vector3> out;
        BezierPath::GetPoints(p0, p1, p2, p3, c.detail, out);
        ASSERT_EQ(out.Count(), c.count) << c.detail;
        if (c.count == 0) continue;
        EXPECT_EQ(out[0], p0) << c.detail;
        // Detail 0 gives one sample and no span to divide by, where a plain share of index over
        // total would be 0/0. This loop makes sure that no such NaN reaches the points.
        for (int i = 0; i < out.Count(); ++i) EXPECT_FALSE(std::isnan(out[i].x)) << c.detail;
    }
    SharedList<Vector3> whole;
    BezierPath::GetPoints(p0, p1, p2, p3, 1, whole);
    EXPECT_EQ(whole[10], p3);
    // Sample 5 of 10 is the middle of the cubic: x = (0 + 3 × 1 + 3 × 3 + 4) / 8 = 2 and y = (3 ×
    // 2 + 3 × 2) / 8 = 1.5.
    EXPECT_NEAR(whole[5].x, 2, 1e-5f);
    EXPECT_NEAR(whole[5].y, 1.5f, 1e-5f);
}

TEST_F(PathTest, ABezierPathOfThreeWaypointsSharesItsMiddlePoint) {
    BezierPath* path = ThreePoints();
    // Two segments of 11 samples share the middle waypoint: 11 + 11 - 1 = 21.
    ASSERT_EQ(path->mPathPoints.size(), 21u);
    EXPECT_EQ(path->mPathPoints.front(), (Vector3{100, 0, 0})) << "world space";
    EXPECT_EQ(path->mPathPoints[10], (Vector3{110, 0, 0}));
    EXPECT_EQ(path->mPathPoints.back(), (Vector3{120, 0, 0}));
    EXPECT_EQ(path->GetWaypointCount(), 3);
    EXPECT_EQ(path->GetWaypoint(1)->gameObject()->name(), "wp1");
    ASSERT_EQ(path->mPointsList.size(), 3u);

    SharedList<Vector3> points;
    // Passing true asks for local positions, so the last point is 20 and not 120; the manager test
    // passes false and gets world positions.
    path->GetPathPoints(points, true);
    ASSERT_EQ(points.Count(), 3) << "the waypoints, not the curve";
    EXPECT_EQ(points[2], (Vector3{20, 0, 0}));
    EXPECT_EQ(path->GetWaypointIndex(0), -1) << "no per-segment details";

    // At detail 0 the two points are the starts of the two segments, so the last waypoint is not
    // in the list.
    path->pathDetail = 0;
    path->Create(nullptr);
    EXPECT_EQ(path->mPathPoints.size(), 2u) << "detail 0: each segment its start point";
}

TEST_F(PathTest, CustomDetailsSetTheSamplesAndTheWaypointOfASample) {
    BezierPath* path = ThreePoints();
    path->customDetail = true;
    // The first segment gets 0.5 × 10 + 1 = 6 samples and the second 2 × 10 + 1 = 21, one of them
    // shared, so 26 points. The second waypoint therefore sits at sample 5. Sample 3 falls inside
    // the first segment and 26 is one past the last index, so both give -1.
    path->mSegmentDetail = {0.5f, 2};
    path->CalculatePath();
    EXPECT_EQ(path->mPathPoints.size(), 6u + 21u - 1u);
    struct Case {
        int sample, waypoint;
    } cases[] = {{0, 0}, {5, 1}, {3, -1}, {26, -1}};
    for (const Case& c : cases) EXPECT_EQ(path->GetWaypointIndex(c.sample), c.waypoint) << c.sample;

    path->mSegmentDetail = {0.5f};  // shorter than the path: the rest at the common detail
    path->CalculatePath();
    EXPECT_EQ(path->mPathPoints.size(), 6u + 11u - 1u);
}

// Scene content may give any detail: above the cap it is sampled at the cap with one log
// line for the computation, and the waypoint search counts the same samples.
TEST_F(PathTest, DetailsFromContentAreCappedWithOneLogLine) {
    constexpr const char* kCapped = "is above 256, 256 is used";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BezierPath* path = ThreePoints(1000);
    EXPECT_EQ(path->mPathPoints.size(), 2561u + 2561u - 1u);
    EXPECT_EQ(log.Count(kCapped), 1) << log.Dump();
    EXPECT_EQ(path->mPathPoints.back(), (Vector3{120, 0, 0}));

    // The cap gives 256 × 10 + 1 = 2561 samples, and the second waypoint then sits at sample 2560.
    // NaN adds no samples, so the first case has 2561 points. The large negative detail adds none
    // either and logs nothing, yet the waypoint search counts it as -256 × 10 = -2560. A detail of
    // exactly 256 is within the cap, so it logs nothing.
    struct Case {
        std::vector<float> details;
        size_t points;
        int logs;
        int sample, waypoint;
    } cases[] = {
        {{inf, nan}, 2561, 1, 2560, 1},
        {{1e11f, 1e11f}, 2561 + 2561 - 1, 1, 2560, 1},
        {{-1e11f, 1}, 11, 0, -2560, 1},
        {{256, 1}, 2561 + 11 - 1, 0, 2560, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details[0]);
        // Cleared for each case because the log count is per computation, whether one segment or
        // both are above the cap.
        log.Clear();
        path->customDetail = true;
        path->mSegmentDetail = c.details;
        path->CalculatePath();
        EXPECT_EQ(path->mPathPoints.size(), c.points);
        EXPECT_EQ(log.Count(kCapped), c.logs) << log.Dump();
        EXPECT_EQ(path->GetWaypointIndex(c.sample), c.waypoint);
        // The search wants an exact match: one sample past the waypoint gives -1, not the nearest
        // waypoint.
        EXPECT_EQ(path->GetWaypointIndex(c.sample + 1), -1);
    }
}

// Repeats anywhere in the samples go, not only at the joins; the first place is kept.
TEST_F(PathTest, RepeatedPointsLeaveWhereverTheyAre) {
    auto path = [](std::initializer_list<float> xs) {
        GameObject* go = GameObject::Create("back-and-forth");
        auto* p = go->AddComponent<BezierPath>();
        for (const float x : xs) Waypoint(go, "wp", {x, 0, 0});
        p->Create(nullptr);
        return p->mPathPoints;
    };
    // The handles keep their sides whichever way the path runs, so the way back is a different
    // curve. The two still meet at the ends and in the middle: there x = (0 + 3 + 27 + 10) / 8 =
    // 5, back x = (10 + 33 - 3 + 0) / 8 = 5, both with y = 0.
    const std::vector<Vector3> there = path({0, 10});
    const std::vector<Vector3> back = path({0, 10, 0});
    const std::vector<Vector3> again = path({0, 10, 0, 10});
    EXPECT_EQ(again, back) << "the third segment repeats the first";
    ASSERT_GT(back.size(), there.size());
    EXPECT_TRUE(std::equal(there.begin(), there.end(), back.begin())) << "first places kept, in order";
    for (size_t i = 0; i < back.size(); ++i) {
        for (size_t j = i + 1; j < back.size(); ++j) ASSERT_NE(back[i], back[j]) << i << " " << j;
    }
    // With just the join removed there would be 2 × 11 - 1 = 21 points; the closing point at 0
    // repeats the first one and goes too.
    EXPECT_LT(back.size(), 2 * there.size() - 1) << "the way back meets the way there";
}

TEST_F(PathTest, ARebuildKeepsTheArgumentsOfWaypointsItHadAndCreateNeedsTwo) {
    BezierPath* path = ThreePoints();
    // The arguments 7, 8 and 9 belong to the waypoints and not to their positions in the list, so
    // a waypoint inserted at index 1 starts with 0 and the later two move along with theirs.
    for (int i = 0; i < 3; ++i) path->mPointsList[static_cast<size_t>(i)].args = 7 + i;
    Transform* added = Waypoint(path->gameObject(), "added", {5, 5, 0});
    added->SetSiblingIndex(1);
    path->Create(nullptr);
    ASSERT_EQ(path->mPointsList.size(), 4u);
    EXPECT_EQ(path->mPointsList[1].wp.get(), added);
    const int args[] = {7, 0, 8, 9};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(path->GetWaypointArgs(i), args[i]) << i;

    GameObject* straightGo = GameObject::Create("straight");
    auto* straight = straightGo->AddComponent<PathWay>();
    Waypoint(straightGo, "a", {0, 0, 0});
    Waypoint(straightGo, "b", {3, 4, 0});
    straight->Create(nullptr);
    ASSERT_EQ(straight->GetWaypointCount(), 2);

    Transform* lone[] = {added};
    // The cast gives both list elements one type, which a braced list in a range-for needs. The
    // refusal of a single waypoint is thus checked on a curved and on a straight path.
    for (PathWay* p : {static_cast<PathWay*>(path), straight}) {
        log.Clear();
        const int before = p->GetWaypointCount();
        p->Create(lone);
        EXPECT_EQ(log.Count("Not enough waypoints placed - minimum is 2. Cancelling."), 1);
        EXPECT_EQ(p->GetWaypointCount(), before) << "the path is kept";
    }
    // Four waypoints make three segments, so 3 × 10 + 1 = 31 points.
    EXPECT_EQ(path->mPathPoints.size(), 31u) << "and so is its curve";
}

TEST_F(PathTest, ATemplatePathComputesItsCurveWhenItWakes) {
    quillon::OrlUI2DParent::RegisterClasses();
    // Nothing calls Create here: the points come from the waking of the instance. One segment at
    // detail 0.5 has 6 samples. The saved point list names just b, with argument 4, so a is added
    // with 0. The handles have no position of their own and so sit on their waypoints.
    const std::string json = R"({"name": "curve", "components": [{"type": "Quillon.BezierPath", "pathDetail": 0.5,
        "mBezierPoints": [{"wp": {"path": "a"}, "cp": [{"path": "a/in"}, {"path": "a/out"}]},
                          {"wp": {"path": "b"}, "cp": [{"path": "b/in"}, {"path": "b/out"}]}],
        "mPointsList": [{"args": 4, "wp": {"path": "b"}}]}],
        "children": [{"name": "a", "children": [{"name": "in"}, {"name": "out"}]},
                     {"name": "b", "components": [{"type": "Engine.Transform", "localPosition": [10, 0, 0]}],
                      "children": [{"name": "in"}, {"name": "out"}]}]})";
    engine::ObjectTemplate* tpl =
        engine::ObjectTemplate::CreateFromJson("curve", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
    ASSERT_TRUE(tpl);
    GameObject* go = tpl->Instantiate();
    auto* path = go->GetComponent<BezierPath>();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->mPathPoints.size(), 6u);
    EXPECT_EQ(path->mPathPoints.back(), (Vector3{10, 0, 0}));
    EXPECT_EQ(path->GetWaypointArgs(0), 0);
    EXPECT_EQ(path->GetWaypointArgs(1), 4) << "kept from the scene data";
}

TEST_F(PathTest, TheManagerFindsItsPathsByNameOnceCached) {
    GameObject* managerGo = GameObject::Create("paths");
    auto* manager = managerGo->AddComponent<quillon::PathWayManager>();
    for (const char* name : {"left", "right", "left"}) {
        GameObject* go = GameObject::Create(name, managerGo);
        // The shift by 1 separates the cached local positions from the world ones: the second
        // waypoint is (0, 2, 0) in the cache and (1, 2, 0) in the world.
        go->transform()->set_localPosition({1, 0, 0});
        Waypoint(go, "a", {0, 0, 0});
        Waypoint(go, "b", {0, 2, 0});
        go->AddComponent<PathWay>()->Create(nullptr);
    }
    GameObject::Create("plain", managerGo);
    EXPECT_EQ(manager->FindPathWay("left"), nullptr) << "nothing before Init";

    manager->Init();
    PathWay* left = manager->FindPathWay("left");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->gameObject(), managerGo->transform()->GetChild(0)->gameObject()) << "the first of a name is kept";
    EXPECT_EQ(log.Count("a second path named left"), 1) << log.Dump();
    EXPECT_EQ(left->mWayName, "left");
    EXPECT_EQ(left->mPointsArrayCache, (std::vector<Vector3>{{0, 0, 0}, {0, 2, 0}})) << "local positions";
    EXPECT_TRUE(manager->FindPathWay("right"));
    EXPECT_EQ(manager->FindPathWay("plain"), nullptr);

    SharedList<Vector3> world;
    left->GetPathPoints(world, false);
    EXPECT_EQ(world[1], (Vector3{1, 2, 0}));
}

}  // namespace
