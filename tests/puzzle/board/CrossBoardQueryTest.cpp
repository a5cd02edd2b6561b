// The board's queries on small boards made with Create: the floating search, colours near
// the lower edge, shot collisions, landing cells for jumping monsters, counts and lists
// by kind; after every query each scratch list is back in its pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/ColorArrayFinder.h"
#include "puzzle/board/CrossBoard.h"
#include "support/BoardScope.h"
#include "support/ListPools.h"
#include "ui/PooledList.h"

namespace {

using engine::Vector3;
using quillon::BlockPoint;
using quillon::BrokenState;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CrossBoard;
using quillon::PooledList;
using testsupport::BoardListPools;
using Cells = std::vector<BlockPoint>;
using Colors = std::vector<int32_t>;

class CrossBoardQueryTest : public testsupport::BoardScope {
protected:
    void SetUp() override {
        BoardScope::SetUp();
        board->Init();
        // The list pools are warmed before idle counts are compared, so that a difference points
        // to a list that was not handed back and not to one made on first use.
        BoardListPools::Warm();
    }

    // What a query appends, with every list it borrowed back in its pool.
    static Cells ViewsOf(const std::function<void(CrossBoard::ViewList&)>& query) {
        // Views are turned into their cells so that expectations can be written as points. The
        // order of the list is kept and compared, so these tests also fix the order in which a
        // query appends.
        return testsupport::CellsOf(testsupport::Appended<engine::Ref<BubbleWidget>>(query));
    }
    static Colors ColorsOf(const std::function<void(CrossBoard::ColorList&)>& query) {
        return testsupport::Appended<int32_t>(query);
    }
    static Cells PointsOf(const std::function<void(CrossBoard::PointList&)>& query) {
        return testsupport::Appended<BlockPoint>(query);
    }
    Cells Floating(int32_t parkingY) {
        return ViewsOf([&](CrossBoard::ViewList& list) { board->GetUnLinkBubble(list, parkingY); });
    }
    // A bubble of colour `c`, in state `state`.
    BubbleWidget* Bubble(int32_t c, int32_t x, int32_t row, int32_t state = BubbleState::Stay) {
        BubbleWidget* view = Cell(BubbleType::Normal, c, x, row);
        // The state is written on the view directly, after it has been placed, so the board goes
        // through none of its own state changes.
        if (view) view->mBubbleState = state;
        return view;
    }
    // The views of the bubble layer not in `Stay`.
    Cells Unsettled() const {
        // Run after a search, this shows what the search left behind: a view it marked and did not
        // restore would appear here.
        Cells cells;
        for (int32_t y = 0; y < board->mBoardHeight; ++y) {
            for (int32_t x = 0; x < board->mBoardWidth; ++x) {
                const BubbleWidget* view = board->Get(x, y);
                if (view && !view->GetIsStay()) cells.push_back({x, y});
            }
        }
        return cells;
    }
};

TEST_F(CrossBoardQueryTest, AnEmptyBoardHoldsNothing) {
    EXPECT_EQ(board->GetHighY(), 0);
    EXPECT_EQ(board->GetRemainCount(), 0);
    EXPECT_TRUE(Floating(0).empty());
    EXPECT_TRUE(Floating(40).empty());
    // Before its first Init a board has no rows at all.
    CrossBoard* fresh = MakeBoard();
    EXPECT_EQ(fresh->GetHighY(), 0);
    EXPECT_EQ(fresh->GetRemainCount(), 0);
    EXPECT_TRUE(ViewsOf([&](CrossBoard::ViewList& list) { fresh->GetUnLinkBubble(list, 10); }).empty());
}

TEST_F(CrossBoardQueryTest, TheFloatingSearchFindsWhatNothingHolds) {
    // A large balloon at (4, 3), held from row 0 through (4, 0), (4, 1) and its proxies
    // (4, 2), (5, 2); (5, 5) touches only its proxy (5, 4).
    const auto balloon = [this](int32_t brokenState) {
        // The state is captured by value because the returned function runs later, inside the case
        // loop. It is written to the proxy (5, 4) after the balloon has been made, since that
        // proxy does not exist before.
        return [this, brokenState] {
            Bubble(0, 4, 0);
            Bubble(0, 4, 1);
            Cell(BubbleType::LargeBalloon, 1, 4, 3);
            Bubble(2, 5, 5);
            board->Get(5, 4)->mBrokenState = brokenState;
        };
    };
    // parkingY is how far down the search looks when that is further than the mark; `floating` is
    // in the order returned, and `match` names the cells that must still be in Match afterwards.
    struct Case {
        std::string name;
        std::function<void()> build;
        int32_t parkingY;
        Cells floating;
        Cells match;  // left in Match
    };
    const Case cases[] = {
        {"row 0 in Drop is no anchor, unless a neighbour links it",
         [this] {
             // (5, 0) touches the settled (6, 0) and is linked through it; (3, 0) has no neighbour
             // and floats despite being in row 0. Both began in Drop, yet no cell may be unsettled
             // afterwards, so the search leaves them in Stay.
             Bubble(0, 3, 0, BubbleState::Drop);
             Bubble(0, 5, 0, BubbleState::Drop);
             Bubble(0, 6, 0);
         },
         0,
         {{3, 0}},
         {}},
        {"a roped bubble that touches nothing floats; the rest in row order",
         [this] {
             // The bubbles are made out of order on purpose: the result goes by row and then by
             // column, so (2, 6) comes before (7, 6) although it was made later.
             Bubble(0, 0, 0);
             Bubble(1, 7, 6);
             Bubble(1, 2, 6);
             Bubble(1, 4, 3);
             Cell(BubbleType::Rope, 0, 4, 3);
             Bubble(1, 1, 3);
         },
         6,
         {{1, 3}, {4, 3}, {2, 6}, {7, 6}},
         {}},
        {"a roped bubble holds the group it touches",
         [this] {
             // The hold passes along a chain: the roped (4, 3) touches (5, 3), which touches (6,
             // 4). The roped bubble is kept as well, in contrast to the lone one in the case
             // before; (1, 7) touches none of them.
             Bubble(1, 4, 3);
             Cell(BubbleType::Rope, 0, 4, 3);
             Bubble(1, 5, 3);
             Bubble(1, 6, 4);
             Bubble(1, 1, 7);
         },
         7,
         {{1, 7}},
         {}},
        {"a damaged balloon proxy holds nothing", balloon(BrokenState::Damage), 5, {{5, 4}, {5, 5}}, {}},
        {"a whole balloon proxy holds", balloon(BrokenState::Full), 5, {}, {}},
        {"a cracked balloon proxy holds", balloon(BrokenState::Crack), 5, {}, {}},
        {"a worm and its body hold the bubbles around them",
         [this] {
             // (3, 7) does not touch the worm's own cell (4, 5), so a cell of its body is what
             // holds it.
             Cell(BubbleType::Worm, 0, 4, 5);
             Bubble(1, 3, 7);
         },
         7,
         {},
         {}},
        {"a monster body proxy holds",
         [this] {
             // (4, 10) is two rows below the tree and touches only row 9 above it, where the tree
             // has body cells, so here too the proxies do the holding.
             Cell(BubbleType::Tree, 0, 4, 8);
             Bubble(1, 4, 10);
         },
         10,
         {},
         {}},
        {"a cloud holds",
         [this] {
             // Row 0 is empty, so the cloud alone is the anchor: (3, 10) beside it stays, while
             // (8, 14) touches nothing and floats.
             Cell(BubbleType::Cloud, 0, 2, 10);
             Bubble(1, 3, 10);
             Bubble(1, 8, 14);
         },
         14,
         {{8, 14}},
         {}},
        {"a bubble in Match keeps its state and is not returned",
         [this] {
             Bubble(0, 0, 0);
             Bubble(1, 2, 4, BubbleState::Match);
         },
         4,
         {},
         {{2, 4}}},
        {"a cell laid past the mark is seen down to parkingY",
         [this] {
             // The cloud in row 11 sets the mark to 12. BossAIBubble_CreateNormal places its
             // bubble in row 25 without raising that mark, so the search reaches it only because
             // parkingY is 30.
             Bubble(0, 0, 0);
             Cell(BubbleType::Cloud, 0, 4, 11);
             board->BossAIBubble_CreateNormal({3, 25}, 1);
         },
         30,
         {{3, 25}},
         {}},
        {"... and not when the rows stop at the mark",
         [this] {
             Bubble(0, 0, 0);
             Cell(BubbleType::Cloud, 0, 4, 11);
             board->BossAIBubble_CreateNormal({3, 25}, 1);
         },
         -1,
         {},
         {}},
    };
    for (const Case& k : cases) {
        board->Init();
        k.build();
        PooledList<engine::Ref<BubbleWidget>> list;
        // The result list is borrowed before the idle count is taken; the other way round, the
        // test's own list would look like one the query had kept.
        const BoardListPools idle = BoardListPools::Idle();
        board->GetUnLinkBubble(*list, k.parkingY);
        EXPECT_TRUE(BoardListPools::Idle() == idle) << k.name;
        Cells floating;
        for (int i = 0; i < list->Count(); ++i) {
            floating.push_back((*list)[i]->GetIsPoint());
            EXPECT_TRUE((*list)[i]->GetIsStay()) << k.name;
        }
        EXPECT_EQ(floating, k.floating) << k.name;
        // Checked over the whole layer and not just over the returned views, because the search
        // also visits bubbles that turn out to be held.
        EXPECT_EQ(Unsettled(), k.match) << k.name;
        for (const BlockPoint& p : k.match) EXPECT_TRUE(board->Get(p)->GetIsMatch()) << k.name;
    }
    // This reads the board left by the last case, so a case added at the end would have to keep
    // the cloud in row 11 for the 12 to hold.
    EXPECT_EQ(board->GetLastCols(), 12) << "the cell at row 25 raised no mark";
}

TEST_F(CrossBoardQueryTest, RemainingColoursComeFromTheLowestRows) {
    Bubble(0, 0, 0);
    Bubble(1, 1, 0);
    // The lowest bubble is in row 10, so a span of 8 starts at row 2 and leaves out colours 0 and
    // 1 in row 0. The single colour 42 counts as two, 2 and 3.
    Bubble(42, 3, 10);
    EXPECT_EQ(ColorsOf([&](CrossBoard::ColorList& list) { board->GetRemainColor(list, 8); }), (Colors{2, 3}));

    // No colour bubble from row 4 down (HighY 12): rows 0 to 3, all of them; a bubble in
    // Drop does not count.
    board->Init();
    Bubble(5, 0, 0);
    Bubble(3, 1, 0, BubbleState::Drop);
    Bubble(6, 2, 3);
    // The spike has no colour but still sets HighY to 12, so the span starts at 12 - 8 = 4 and
    // finds nothing. That is what sends the query to the rows above.
    Cell(BubbleType::Spike, 0, 1, 12);
    EXPECT_EQ(board->GetHighY(), 12);
    EXPECT_EQ(ColorsOf([&](CrossBoard::ColorList& list) { board->GetRemainColor(list, 8); }), (Colors{5, 6}));
    // A caller's list that holds colours already is not filled from above.
    EXPECT_EQ(ColorsOf([&](CrossBoard::ColorList& list) {
                  // The fallback depends on the list being empty, not on whether this call added
                  // something, so a caller that wants the rows above must pass an empty list.
                  list.Add(4);
                  board->GetRemainColor(list, 8);
              }),
              (Colors{4}));

    // The colour to look for is handed over through a static, which lets CompareColor serve as a
    // plain one-argument predicate. It must be set before each use and is shared by all users.
    quillon::ColorArrayFinder::c = 4;
    const Colors found{1, 4, 6};
    EXPECT_EQ(std::count_if(found.begin(), found.end(), quillon::ColorArrayFinder::CompareColor), 1);
    EXPECT_FALSE(quillon::ColorArrayFinder::CompareColor(5));
}

TEST_F(CrossBoardQueryTest, EdgeColoursArePairsAtTheOpenLowerEdge) {
    struct Case {
        std::string name;
        Colors row0;
        Colors expected;
    };
    const Case cases[] = {
        {"the reds have no red neighbour, the blue pair pairs", {0, 1, 2, 2, 1, 0, 1, 0, 1, 0}, {2}},
        {"nothing pairs: the edge colours in discovery order", {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, {1, 2, 0, 6}},
    };
    for (const Case& k : cases) {
        board->Init();
        for (int32_t x = 0; x < 10; ++x) Bubble(k.row0[static_cast<size_t>(x)], x, 0);
        Bubble(6, 0, 1);
        EXPECT_EQ(ColorsOf([&](CrossBoard::ColorList& list) { board->GetEdgeColors(list, 8, true); }), k.expected)
            << k.name;
    }
    // Two two-colour bubbles (red and yellow): they pair by the second colour first.
    board->Init();
    // The two neighbours agree in both of their colours, 2 and 3, but a pair is reported once, by
    // the colour compared first, so 2 is not added.
    Bubble(42, 4, 0);
    Bubble(42, 5, 0);
    EXPECT_EQ(ColorsOf([&](CrossBoard::ColorList& list) { board->GetEdgeColors(list, 8, false); }), (Colors{3}));
}

// Shots measured in the frame of the top sticker, the board's node at its laid-out
// offset under it, on the design pitch: r = 0.58 × 60 = 34.8.
class ShotQueryTest : public CrossBoardQueryTest {
protected:
    void SetUp() override {
        CrossBoardQueryTest::SetUp();
        // PixelF is static and the layout has just written its own value there, so it is set after
        // the base SetUp. Another layout during a test would overwrite it and change the collision
        // radius.
        BubblesFooter::PixelF = 60;
    }
    Vector3 InTop(const BubbleWidget* view) const {
        // Segments are given in the top sticker's frame. A view's local position would lack the
        // board's offset under the sticker, so the centre goes through world space.
        return topSticker->transform()->InverseTransformPoint(view->transform()->position());
    }
};

TEST_F(ShotQueryTest, ASegmentCollidesWithinTheRadiusOfASettledBubble) {
    // With the board at the origin, a mix-up of the two frames would go unnoticed.
    ASSERT_NE(board->transform()->localPosition(), Vector3::zero()) << "the conversion is exercised";
    // The two queries differ on purpose: aiming ignores a passable ghost while the flight is
    // stopped by it, and a coin is collected in passing without stopping the flight. Leaves over
    // the coin block the aim but not the flight; a rope changes neither.
    struct Case {
        std::string name;
        int32_t t;
        int32_t state;
        int32_t cover;  // -1 for none
        float above;    // the segment's distance above the centre
        bool aims;      // IsCollidingBubble
        bool stops;     // GetCollidingArea
        size_t listed;
    };
    const Case cases[] = {
        {"0.57 pitches from a bubble", BubbleType::Normal, BubbleState::Stay, -1, 34.2f, true, true, 0},
        {"0.59 pitches from a bubble", BubbleType::Normal, BubbleState::Stay, -1, 35.4f, false, false, 0},
        {"a flying bubble is settled", BubbleType::Normal, BubbleState::Fly, -1, 10, true, true, 0},
        {"a dropping bubble is not", BubbleType::Normal, BubbleState::Drop, -1, 0, false, false, 0},
        {"a passable ghost", BubbleType::GhostDisable, BubbleState::Stay, -1, 0, false, true, 0},
        {"a gold coin", BubbleType::GoldCoin, BubbleState::Stay, -1, 0, false, false, 1},
        {"a gold coin under a rope", BubbleType::GoldCoin, BubbleState::Stay, BubbleType::Rope, 0, false, false, 1},
        {"a gold coin under leaves", BubbleType::GoldCoin, BubbleState::Stay, BubbleType::Leaves, 0, true, false, 1},
    };
    for (const Case& k : cases) {
        board->Init();
        BubbleWidget* view = Cell(k.t, 1, 4, 2);
        ASSERT_NE(view, nullptr) << k.name;
        view->mBubbleState = k.state;
        if (k.cover >= 0) Cell(k.cover, 0, 4, 2);
        const Vector3 c = InTop(view);
        // The segment reaches 20 units to both sides of the centre, so its nearest point is
        // straight above it and the distance is exactly `above`.
        const Vector3 start{c.x - 20, c.y + k.above, 0};
        const Vector3 end{c.x + 20, c.y + k.above, 0};
        const BoardListPools idle = BoardListPools::Idle();
        EXPECT_EQ(board->IsCollidingBubble(start, end), k.aims) << k.name;
        EXPECT_TRUE(BoardListPools::Idle() == idle) << k.name;
        // A fresh list for each case, borrowed after the idle comparison so that it does not
        // disturb it.
        PooledList<engine::Ref<BubbleWidget>> passed;
        EXPECT_EQ(board->GetCollidingArea(*passed, start, end), k.stops) << k.name;
        ASSERT_EQ(static_cast<size_t>(passed->Count()), k.listed) << k.name;
        if (k.listed > 0) {
            EXPECT_EQ((*passed)[0].get(), view) << k.name;
        }
    }
    // A segment that ends short of the bubble's projection, 5 units from its centre.
    board->Init();
    const Vector3 c = InTop(Bubble(1, 4, 2));
    // The end point is about 5.1 units from the centre, far inside the radius, and still no hit:
    // the centre must project onto the segment itself. Moving the end 2 units to the right, past
    // the centre, is enough to collide.
    EXPECT_FALSE(board->IsCollidingBubble({c.x - 40, c.y + 5, 0}, {c.x - 1, c.y + 5, 0}));
    EXPECT_TRUE(board->IsCollidingBubble({c.x - 40, c.y + 5, 0}, {c.x + 1, c.y + 5, 0}));
    // Far off the board, where cell numbers saturate, nothing is near.
    EXPECT_FALSE(board->IsCollidingBubble({3e38f, -3e38f, 0}, {3e38f, -3e38f, 0}));
    EXPECT_FALSE(board->IsCollidingBubble({-3e38f, 3e38f, 0}, {-3e38f, 3e38f, 0}));
}

TEST_F(ShotQueryTest, TestsInKeptFramesFollowTheLayerAndListTheCellsTheyRead) {
    board->Init();
    // The frames are built once, before the bubble exists, and serve all later tests; they hold
    // the conversion, while the cells are read from the board at each call.
    const CrossBoard::ShotFrames frames(*board);
    const Vector3 c = InTop(Bubble(1, 4, 2));
    const Vector3 start{c.x - 20, c.y, 0};
    const Vector3 end{c.x + 20, c.y, 0};
    // `look` is reused from call to call. Each test starts its count anew, as the 0 after emptying
    // the cell shows.
    CrossBoard::ShotLook look;
    EXPECT_TRUE(board->IsCollidingBubble(frames, start, end, look));
    ASSERT_EQ(look.count, 1);
    EXPECT_EQ(look.cells[0], (BlockPoint{4, 2}));
    const CrossBoard::ShotCell read = board->LookAtCell(frames, {4, 2});
    EXPECT_EQ(read.view, board->Get(4, 2));
    EXPECT_TRUE(read.settled);
    EXPECT_FALSE(read.passable);

    // Emptied, the cell is no longer read; filled again, it is.
    const uint64_t before = board->grid.revision();
    board->Destroy(4, 2, false);
    EXPECT_NE(board->grid.revision(), before);
    EXPECT_FALSE(board->IsCollidingBubble(frames, start, end, look));
    EXPECT_EQ(look.count, 0);
    EXPECT_FALSE(board->HasViewsAround({4, 2}));
    Bubble(2, 5, 2);
    EXPECT_TRUE(board->HasViewsAround({4, 2}));
    EXPECT_FALSE(board->IsCollidingBubble(frames, start, end, look)) << "a neighbour, out of reach";
    // The list names the cells that were read, not those that were hit: (5, 2) appears although
    // the segment misses it. A change in such a cell could still alter the answer.
    ASSERT_EQ(look.count, 1);
    EXPECT_EQ(look.cells[0], (BlockPoint{5, 2}));
    EXPECT_NE(board->LookAtCell(frames, {5, 2}), board->LookAtCell(frames, {4, 2}));
    // Each layer, new or changed, has a revision of its own.
    EXPECT_NE(quillon::BubbleGrid(10, 10).revision(), quillon::BubbleGrid(10, 10).revision());
}

TEST_F(CrossBoardQueryTest, LandingCellsForAJumpingMonster) {
    Bubble(0, 0, 0);
    Bubble(0, 9, 0);
    // The lower row comes first, and within a row the order is from left to right. Cells of row 0
    // need no neighbour, so (4, 0) is listed although it touches no bubble; in row 1 only the two
    // cells under the bubbles qualify.
    Cells expected{{0, 1}, {8, 1}};  // row 1 is short: (8, 1) is its rightmost cell
    for (int32_t x = 1; x <= 8; ++x) expected.push_back({x, 0});
    EXPECT_EQ(PointsOf([&](CrossBoard::PointList& list) { board->GetEdgeBubblePointsInScreen(list); }), expected);

    // A tree's body proxies and a bubble in Drop are no landing support.
    board->Init();
    Cell(BubbleType::Tree, 0, 4, 4);
    Bubble(1, 6, 5);
    Bubble(1, 6, 4, BubbleState::Drop);
    // The order is left, right, then the two above. The plain query returns whatever stands there;
    // the one by state drops the two body cells (4, 5) and (5, 4) as well as the bubble in Drop.
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetNeighborBubbles(list, 5, 5); }),
              (Cells{{4, 5}, {6, 5}, {5, 4}, {6, 4}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetNeighborBubblesByState(list, 5, 5); }),
              (Cells{{6, 5}}));
    EXPECT_TRUE(ViewsOf([&](CrossBoard::ViewList& list) { board->GetNeighborBubbles(list, 9, 5); }).empty())
        << "(9, 5) is off the lattice";
    const Cells landing =
        PointsOf([&](CrossBoard::PointList& list) { board->GetEdgeBubblePointsInScreen(list); });
    for (const BlockPoint& p : landing) {
        const BubbleWidget* view = board->Get(p);
        EXPECT_TRUE(!view || !view->GetIsStay()) << p.ToString() << " holds a settled bubble";
    }
    ASSERT_FALSE(landing.empty());
    // (6, 6) touches the settled (6, 5) above it, while (5, 6) has just the tree's body cell (4,
    // 5) and the empty (5, 5) above.
    EXPECT_EQ(landing.front(), (BlockPoint{6, 6})) << "bottom row first; (5, 6) touches only a proxy";
}

TEST_F(CrossBoardQueryTest, CountsAndListsByKind) {
    // Row 0 holds seven views in the bubble layer and row 30 one more; the bees and ropes belong
    // to the other two layers. The 30 rows between the groups put row 0 off the screen for the
    // queries that look at the screen only.
    Bubble(1, 0, 0);
    Cell(BubbleType::Spike, 0, 1, 0);
    Cell(BubbleType::FruitPackItem, 0, 2, 0);
    Bubble(2, 3, 0, BubbleState::Drop);
    Cell(BubbleType::Wing, 3, 4, 0)->mBubbleState = BubbleState::Fly;
    Cell(BubbleType::Bee, 0, 5, 0);
    Cell(BubbleType::Cloud, 0, 6, 0);
    Bubble(1, 7, 0);
    Cell(BubbleType::Rope, 0, 7, 0);
    Cell(BubbleType::Cloud, 0, 6, 30)->mBubbleState = BubbleState::Cloud;
    Cell(BubbleType::Rope, 0, 6, 30);
    Cell(BubbleType::Bee, 0, 2, 30);
    ASSERT_EQ(board->GetHighY(), 30);
    const int32_t screenRows = board->GetGridAreaY();
    // Guards the setup: if the screen showed 30 rows or more, the on-screen lists below could no
    // longer tell the two rows apart.
    ASSERT_GT(screenRows, 0);
    ASSERT_LT(screenRows, 30);

    // The bubble in Drop is included in these 8, but left out of the colour count that follows.
    EXPECT_EQ(board->GetRemainCount(), 8);
    EXPECT_EQ(board->GetRemainColorBubbleCount(), 3) << "(0, 0), the flying wing and (7, 0)";
    EXPECT_TRUE(board->IsRemainGateKeeper());
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetBubbles(list, BubbleType::Cloud, true); }),
              (Cells{{6, 30}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetBubbles(list, BubbleType::Cloud, false); }),
              (Cells{{6, 0}, {6, 30}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetCovers(list, BubbleType::Rope, true); }),
              (Cells{{6, 30}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetCovers(list, BubbleType::Rope, false); }),
              (Cells{{7, 0}, {6, 30}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetCreators(list, BubbleType::Bee); }),
              (Cells{{5, 0}, {2, 30}}));
    // The second argument moves the window up: the first visible row is 30 - screenRows less this
    // value. It comes out as 0 here, so row 0 is just inside; with one less, in the next check, it
    // is 1 and the cloud in row 30 remains alone.
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetRemainBubbles(list, 30 - screenRows, true); }).size(),
              8u);
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetRemainBubbles(list, 29 - screenRows, true); }),
              (Cells{{6, 30}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetUnLinkCloud(list); }), (Cells{{6, 30}}))
        << "(6, 0) has the settled (7, 0) beside it";
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetCloudBubbles(list); }), (Cells{{6, 30}}));

    // A cell laid for a monster below an empty row past the mark is not seen.
    board->BossAIBubble_CreateNormal({2, 45}, 1);
    EXPECT_EQ(board->GetRemainCount(), 8);
    EXPECT_EQ(board->GetHighY(), 30);
    EXPECT_EQ(board->GetLastCols(), 31);

    PooledList<BlockPoint> points;
    points->Add({3, 4});
    EXPECT_TRUE(board->ContainPoint(*points, {3, 4}));
    // Row 3 is short, so the cells of row 4 that touch (4, 3) are (4, 4) and (5, 4); the listed
    // (3, 4) is not one of them.
    EXPECT_FALSE(CrossBoard::RoundAdjacent(*points, {4, 3}));

    const Cells all = ViewsOf([&](CrossBoard::ViewList& list) {
        board->GetAllDropBubbles(list);
        // Collecting the views also puts them in Drop, the one already dropping included. The
        // states are checked inside the query because the list is available only there.
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i]->mBubbleState, BubbleState::Drop);
    });
    EXPECT_EQ(all.size(), 8u);
    // The views still stand in their cells after being collected. Emptying the cell of the
    // FruitPackItem, the piece the gate keeper test looks for, turns the answer.
    board->Destroy(2, 0, false);
    EXPECT_FALSE(board->IsRemainGateKeeper());
}

}  // namespace
