/*
 * Checks how a grid places its children, with cells that step by 200 along rows or columns, or
 * that snap to the nearest cell. Every test builds the grid on an inactive object, sets its
 * fields, activates it and steps one frame, because the layout waits for that frame. Local
 * positions are then compared, first by arrangement and pivot, then with a spring and an inactive
 * child present, and last while children join and leave.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "ui/SpringScroll.h"
#include "ui/VexUIGrid.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::VexUIGrid;
using Arrangement = VexUIGrid::Arrangement;
using Points = std::vector<Vector3>;

class VexUIGridTest : public ::testing::Test {
protected:
    // Returns the grid with `go` still inactive, so the caller must set the fields and then
    // activate it. Children beyond the end of `at` start at {0, 0, 5}; the z of 5 shows that a
    // layout leaves the depth alone.
    VexUIGrid* MakeGrid(int children, const Points& at = {}) {
        go = GameObject::Create("Grid");
        go->SetActive(false);  // the fields are set before it wakes, as a template sets them
        for (int i = 0; i < children; ++i) {
            GameObject* c = GameObject::Create("cell", go);
            c->transform()->set_localPosition(i < static_cast<int>(at.size()) ? at[static_cast<size_t>(i)]
                                                                              : Vector3{0, 0, 5});
        }
        return go->AddComponent<VexUIGrid>();
    }
    Points Positions() const {
        Points out;
        for (const engine::Transform* t : go->transform()->children()) out.push_back(t->localPosition());
        return out;
    }
    void Frame() { player.Step(1.0f / 60); }

    engine::Player player;
    // The object of the grid made last, not owned here. It dangles after DestroyImmediate until
    // MakeGrid sets it again.
    GameObject* go = nullptr;
};

TEST_F(VexUIGridTest, LaysOutOnItsFirstFrameByArrangementAndPivot) {
    struct Case {
        Arrangement arrangement;
        toolkit::Pivot pivot;
        int maxPerLine;
        Points at;
        Points expected;
    };
    // With Center, five cells at two per line make 2 columns and 3 rows, 200 wide and 400 high, so
    // every cell shifts by half of that, (-100, +200). CellSnap rounds each coordinate to a
    // multiple of 200: 300 is 1.5 cells and becomes 400, while 100 is 0.5 and becomes 0.
    const Case cases[] = {
        {Arrangement::Horizontal,
         toolkit::Pivot::TopLeft,
         2,
         {},
         {{0, 0, 5}, {200, 0, 5}, {0, -200, 5}, {200, -200, 5}, {0, -400, 5}}},
        {Arrangement::Horizontal,
         toolkit::Pivot::Center,
         2,
         {},
         {{-100, 200, 5}, {100, 200, 5}, {-100, 0, 5}, {100, 0, 5}, {-100, -200, 5}}},
        {Arrangement::Horizontal,
         toolkit::Pivot::TopLeft,
         0,
         {},
         {{0, 0, 5}, {200, 0, 5}, {400, 0, 5}, {600, 0, 5}, {800, 0, 5}}},
        {Arrangement::Vertical,
         toolkit::Pivot::TopLeft,
         2,
         {},
         {{0, 0, 5}, {0, -200, 5}, {200, 0, 5}, {200, -200, 5}, {400, 0, 5}}},
        {Arrangement::CellSnap,
         toolkit::Pivot::TopLeft,
         0,
         {{300, 100, 1}, {100, -299, 2}, {-500, 501, 3}},
         {{400, 0, 1}, {0, -200, 2}, {-400, 600, 3}, {0, 0, 5}, {0, 0, 5}}},  // halves to the even cell
    };
    for (const Case& c : cases) {
        VexUIGrid* grid = MakeGrid(5, c.at);
        grid->arrangement = c.arrangement;
        grid->pivot = c.pivot;
        grid->maxPerLine = c.maxPerLine;
        const Points before = Positions();
        go->SetActive(true);
        EXPECT_EQ(Positions(), before) << "nothing before the first frame";
        Frame();
        EXPECT_EQ(Positions(), c.expected) << static_cast<int>(c.arrangement) << " " << static_cast<int>(c.pivot);
        EXPECT_FALSE(grid->enabled()) << "off until asked again";
        EXPECT_TRUE(grid->mInitDone);
        engine::Object::DestroyImmediate(go);
    }
}

// The shift is again (-100, +200). It takes the inactive child from (33, 44) to (-67, 244) and the
// spring's target from (10, 10) to (-90, 210).
TEST_F(VexUIGridTest, ThePivotShiftMovesEveryChildOrItsSpring) {
    VexUIGrid* grid = MakeGrid(5);
    grid->pivot = toolkit::Pivot::Center;
    grid->maxPerLine = 2;
    GameObject* asleep = GameObject::Create("asleep", go);
    asleep->transform()->set_localPosition({33, 44, 0});
    asleep->SetActive(false);
    auto* spring = go->transform()->GetChild(4)->gameObject()->AddComponent<quillon::SpringScroll>();
    spring->target = {10, 10, 0};
    go->SetActive(true);
    Frame();
    EXPECT_EQ(asleep->transform()->localPosition(), (Vector3{-67, 244, 0})) << "not placed, but shifted";
    EXPECT_EQ(go->transform()->GetChild(4)->localPosition(), (Vector3{0, -400, 5})) << "placed, not shifted";
    EXPECT_EQ(spring->target, (Vector3{-90, 210, 0})) << "its spring's target is shifted instead";

    // Asking again switches the grid back on for one more frame, which overwrites the x and y set
    // here and keeps the z of 1.
    go->transform()->GetChild(0)->set_localPosition({1, 1, 1});
    grid->set_repositionNow(true);
    EXPECT_TRUE(grid->mReposition);
    EXPECT_TRUE(grid->enabled());
    Frame();
    EXPECT_FALSE(grid->mReposition);
    EXPECT_FALSE(grid->enabled());
    EXPECT_EQ(go->transform()->GetChild(0)->localPosition(), (Vector3{-100, 200, 1}));
}

// With one cell per line the children stand at 0, -200 and -400. No frame is stepped after
// AddChild or RemoveChild, so both must lay out by themselves.
TEST_F(VexUIGridTest, ChildrenJoinAndLeaveALayoutAtOnce) {
    VexUIGrid* grid = MakeGrid(2);
    grid->maxPerLine = 1;
    go->SetActive(true);
    Frame();
    GameObject* extra = GameObject::Create("extra");
    grid->AddChild(extra->transform());
    EXPECT_EQ(extra->transform()->parent(), go->transform());
    EXPECT_EQ(extra->transform()->localPosition().y, -400);
    EXPECT_EQ(grid->GetIndex(extra->transform()), 2);
    EXPECT_EQ(grid->GetChild(2), extra->transform());
    EXPECT_EQ(grid->GetChild(3), nullptr);
    EXPECT_EQ(grid->GetChild(-1), nullptr);

    engine::Transform* first = go->transform()->GetChild(0);
    EXPECT_TRUE(grid->RemoveChild(first));
    EXPECT_EQ(first->parent(), go->transform()) << "it stays a child";
    EXPECT_EQ(extra->transform()->localPosition().y, -200) << "the rest closed up";
    EXPECT_FALSE(grid->RemoveChild(GameObject::Create("stranger")->transform()));
}

}  // namespace
