// The board lattice on the board world: the layout on the measured screen, cells made
// from level records with their proxies and kind lists, landings, growth, emptying, and
// every view back in the pool when the board is cleared.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "support/BoardScope.h"

namespace {

using quillon::BlockPoint;
using quillon::BrokenState;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CrossBoard;

// The pool counters are kept by template name; asking under this one counts bubble views alone,
// proxies included, and leaves other pooled objects out.
constexpr std::string_view kView = BubbleWidget::kTemplate;

// Every view of the bubble layer of kind `t`, by cell.
std::vector<BlockPoint> CellsOfKind(const CrossBoard& board, int32_t t) {
    // The scan goes row by row from the top and left to right within a row, so the result has a
    // fixed order and the expected lists must be written in it: {4, 5} before {5, 6} before {4,
    // 7}. Cells holding no view are passed over.
    std::vector<BlockPoint> cells;
    for (int32_t y = 0; y < board.mBoardHeight; ++y) {
        for (int32_t x = 0; x < board.mBoardWidth; ++x) {
            if (const BubbleWidget* view = board.Get(x, y); view && view->mBubbleInfo->t == t) cells.push_back({x, y});
        }
    }
    return cells;
}

// Fixture for a board that is laid out and has had its first Init, which is what gives the layers
// their rows. Make fills cells the way a level does, Shot makes a loose view for Set to land, and
// Counts reads the pool behind them.
class CrossBoardLatticeTest : public testsupport::BoardScope {
protected:
    void SetUp() override {
        BoardScope::SetUp();
        board->Init();
    }
    // A cell at board row `row` (the record's own y is not read).
    BubbleWidget* Make(int32_t t, int32_t c, int32_t x, int32_t row, int32_t depth = 0) {
        // The fourth argument is the event flag, off here; the depth decides the layer, with
        // kCoverDepth and kCreatorDepth leading to the cover and creator layers. `colors` is
        // passed on each call, so a test that changes the member changes what later random cells
        // draw from.
        return board->Create(Record(t, c, x), colors, false, depth, row);
    }
    // A view that is no cell yet, as a shot is.
    BubbleWidget* Shot(int32_t c) {
        // Created straight under the draw parent and given its data by hand, the view stands in no
        // layer until board->Set lands it. Until then the board's cells do not lead to it, so a
        // test that makes one should land it for the pool to balance.
        BubbleWidget* view = BubbleWidget::Create(board->drawBoard.get());
        if (view) view->SetData(Record(BubbleType::Normal, c, 0), BubbleState::Stay, 2);
        return view;
    }
    void ExpectPoolBalanced(std::string_view name) {
        // The counters run on over the whole test, so equal totals mean that no view is out at
        // this moment, even when some views were handed out several times.
        const quillon::PrefabPoolCounts counts = Counts(name);
        EXPECT_EQ(counts.spawns, counts.recycles) << name;
    }

    // Colour 99 in a record asks for a draw from this list; other colours, such as the ice cube's
    // 2, are kept as they are.
    std::vector<int32_t> colors{2, 5, 6};
};

// Ten cells share the 720 units of width, which gives a pitch of 72 and, less 4, a PixelF of 68.
// The other offsets agree with that: 604 is half the height less half a cell (640 - 36), 324 is
// half the width less half a cell (360 - 36), and the draw area is centred, -638 being half of
// 1276.
TEST_F(CrossBoardLatticeTest, TheLayoutFollowsTheMeasuredScreen) {
    EXPECT_EQ(BubblesFooter::PixelSizeF, 72);
    EXPECT_EQ(BubblesFooter::k_PixelSizeF, 72);
    EXPECT_EQ(BubblesFooter::PixelF, 68);
    EXPECT_EQ(BubblesFooter::k_PixelF, 68);
    EXPECT_EQ(board->mDrawWidth, 720);
    EXPECT_EQ(board->mDrawHeight, 1280);
    EXPECT_EQ(board->mDrawTop3, 0);
    EXPECT_EQ(board->transform()->localPosition(), (engine::Vector3{0, -604, 0}));
    EXPECT_EQ(board->mDrawArea, (engine::RectInt{-360, -638, 720, 1276}));
    EXPECT_EQ(board->mDrawFirstY, -218);
    EXPECT_EQ(board->leftPosition->transform()->localPosition(), (engine::Vector3{324, 0, 0}));
    EXPECT_EQ(board->mDrawParentOrigPosition, (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(board->mDrawOrigOffset, (engine::Vector3{0, -32, 0}));
    EXPECT_EQ(topSticker->transform()->localPosition(), board->mDrawParentOrigPosition);
    EXPECT_FALSE(topMarker->activeSelf());
    EXPECT_FALSE(bottomMarker->activeSelf());

    // The expected widths follow from (720 - padding) * scale, rounded to a whole number and then
    // brought down to an even one; the cell size is a tenth of that, raised to an even number.
    // With padding 1 and scale 1, 719 becomes 718, and 71.8 becomes 72.
    struct Case {
        float padding, scale;
        int32_t drawWidth, pixelSize;
    };
    const Case cases[] = {
        {1, 1, 718, 72},  // 719 measured
        {0, 0.5f, 360, 36},
        {-3, 0.5f, 362, 38},  // 361.5 goes to the even 362; 36.2 rises to 38
        {0, 1, 720, 72},
    };
    for (const Case& k : cases) {
        // Both markers are inactive once a layout has run, so they are switched on again before
        // the next one. Padding and scale come next, then the stretch, and DoSticker last, so that
        // the board works from this case's measurements and not from the previous ones.
        topMarker->SetActive(true);
        bottomMarker->SetActive(true);
        sticker->borderPadding = {k.padding, 0};
        container->transform()->set_localScale({k.scale, 1, 1});
        sticker->DoStretched();
        board->DoSticker();
        EXPECT_EQ(board->mDrawWidth, k.drawWidth) << k.padding << " " << k.scale;
        EXPECT_EQ(BubblesFooter::PixelSizeF, k.pixelSize) << k.padding << " " << k.scale;
        EXPECT_EQ(BubblesFooter::PixelF, k.pixelSize - 4) << k.padding << " " << k.scale;
    }
}

// Same fixture with the layout step left out of the world, so Init runs on a board whose screen
// has not been measured yet.
class UnmeasuredBoardTest : public CrossBoardLatticeTest {
protected:
    Options WorldOptions() const override {
        Options options;
        options.layout = false;
        return options;
    }
};

TEST_F(UnmeasuredBoardTest, ABoardLaysItselfOutWhenTheStickerMeasures) {
    // Before measuring, the width is still 0 and the static cell size holds its default, so a cell
    // size alone does not tell whether the layout has run.
    EXPECT_EQ(board->mDrawWidth, 0);
    EXPECT_EQ(BubblesFooter::PixelSizeF, BubblesFooter::T_PixelSizeF);
    // One frame is enough for the sticker to measure and call the board back; the test itself
    // never calls DoSticker.
    Frames(1);
    EXPECT_EQ(board->mDrawWidth, 720) << "from the sticker's callback";
    EXPECT_EQ(BubblesFooter::PixelSizeF, 72);
    // A board made once the screen is measured lays itself out at once.
    topMarker->SetActive(true);
    bottomMarker->SetActive(true);
    // No frame passes between making this board and reading its width, so the layout must have
    // happened while it was made and not through a later callback.
    CrossBoard* second = MakeBoard();
    EXPECT_EQ(second->mDrawWidth, 720);
    EXPECT_EQ(second->transform()->localPosition(), (engine::Vector3{0, -604, 0}));
}

TEST_F(CrossBoardLatticeTest, CellsGoToTheLayerOfTheirKind) {
    // With the event flag set, the record's Cloud kind is replaced by Event before the view is
    // filed, which is why the cloud list stays empty although the record says Cloud.
    BubbleWidget* event = board->Create(Record(BubbleType::Cloud, 1, 2), colors, true, 0, 3);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mBubbleInfo->t, BubbleType::Event);
    EXPECT_EQ(board->Get(2, 3), event);
    EXPECT_TRUE(board->mCloudBubbles.empty());
    EXPECT_EQ(event->gameObject()->name(), "bubble[2,3]");
    EXPECT_EQ(event->transform()->localPosition(), BubblesFooter::coordinate.PuzzleToWorld(2, 3, true));
    // GetLastCols is one past the lowest row in use: a cell in row 3 gives 4.
    EXPECT_EQ(board->GetLastCols(), 4);

    // Three views share cell (4, 5), one in each layer. The cover is made before the bubble it
    // covers, which shows that neither creation pushes the other out.
    BubbleWidget* leaves = Make(BubbleType::Leaves, 0, 4, 5, CrossBoard::kCoverDepth);
    BubbleWidget* under = Make(BubbleType::Normal, 1, 4, 5);
    BubbleWidget* bee = Make(BubbleType::Bee, 2, 4, 5, CrossBoard::kCreatorDepth);
    EXPECT_EQ(board->GetCover(4, 5), leaves);
    EXPECT_EQ(board->Get(4, 5), under);
    EXPECT_EQ(board->GetCreator(4, 5), bee);
    EXPECT_EQ(leaves->mDepthOffset, CrossBoard::kCoverDepth);

    struct Listed {
        int32_t t;
        const CrossBoard::BubbleList* list;
    };
    const Listed listed[] = {
        {BubbleType::Cloud, &board->mCloudBubbles},         {BubbleType::SpikeEnable, &board->mSpikeBubbles},
        {BubbleType::GhostDisable, &board->mGhostBubbles},  {BubbleType::Copy, &board->mCopyBubbles},
        {BubbleType::WaterBomb, &board->mWaterBombBubbles}, {BubbleType::RotaryWheel, &board->mRotaryWheels},
        {BubbleType::Sparrow, &board->mBossAIBubbles}};
    int32_t x = 0;
    for (const Listed& l : listed) {
        // Each kind gets a cell of its own in row 8, so no view replaces another. A size of
        // exactly 1 also shows that the event made from a Cloud record above did not slip into the
        // cloud list.
        BubbleWidget* view = Make(l.t, 0, x++, 8);
        ASSERT_EQ(l.list->size(), 1u) << l.t;
        EXPECT_EQ(l.list->front().get(), view) << l.t;
    }
}

TEST_F(CrossBoardLatticeTest, MultiCellPiecesFillTheirOtherCellsWithProxies) {
    // The ice diamond on the full row 6.
    BubbleWidget* ice = Make(BubbleType::IceCube, 2, 4, 6, 4);
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(board->Get(4, 6), ice);
    const std::vector<BlockPoint> expected{{4, 5}, {5, 6}, {4, 7}};
    const std::vector<BlockPoint> proxies = CellsOfKind(*board, BubbleType::BoxingIceCube);
    EXPECT_EQ(proxies, expected);
    for (const BlockPoint& p : proxies) {
        const BubbleWidget* proxy = board->Get(p);
        // A proxy leads back to the cell of its piece through mBoxingPoint and takes over its
        // colour, but not its depth: the ice was made at depth 4 while its proxies stay at 0.
        EXPECT_EQ(proxy->mBoxingPoint, (BlockPoint{4, 6}));
        EXPECT_EQ(proxy->mBrokenState, BrokenState::Boxing);
        EXPECT_EQ(proxy->mDepthOffset, 0);
        EXPECT_EQ(proxy->mBubbleInfo->c, 2);
    }
    // Proxies raise the mark too: the ice stands in row 6, but its lowest proxy is in row 7, so
    // the mark is 8.
    EXPECT_EQ(board->GetLastCols(), 8);

    // A tree in the corner: only its neighbours on the lattice.
    board->Init();
    // Of the six neighbours of (0, 0), four fall off the lattice; what remains is (1, 0) beside it
    // and (0, 1) below it.
    Make(BubbleType::Tree, 0, 0, 0);
    EXPECT_EQ(CellsOfKind(*board, BubbleType::BoxingAI), (std::vector<BlockPoint>{{1, 0}, {0, 1}}));
    // The proxies are no monsters of their own: the list holds the tree once, however many cells
    // its body fills.
    EXPECT_EQ(board->mBossAIBubbles.size(), 1u);

    // A worm on row 0: the rest of row 0 and all of row 1 (a short row).
    board->Init();
    Make(BubbleType::Worm, 0, 4, 0);
    const std::vector<BlockPoint> worm = CellsOfKind(*board, BubbleType::BoxingAI);
    // A full row has 10 cells, so 9 are left beside the worm itself; the short row below adds its
    // 9.
    EXPECT_EQ(worm.size(), 9u + 9u);
    for (const BlockPoint& p : worm) {
        EXPECT_TRUE(p.y == 0 || p.y == 1) << p.ToString();
        EXPECT_EQ(board->Get(p)->mBoxingPoint, (BlockPoint{4, 0}));
    }
    EXPECT_EQ(board->Get(4, 0)->mBubbleInfo->t, BubbleType::Worm);
    EXPECT_EQ(board->GetLastCols(), 2);
}

TEST_F(CrossBoardLatticeTest, RandomColoursComeFromTheLevelListInSeedOrder) {
    // The seed is set again before each run and the board emptied, so both runs draw for the same
    // eight cells from the same starting point. Another random draw added to Init or Create in
    // between would alter the colours, but not break the comparison as long as it is repeatable.
    const auto draw = [this] {
        engine::Random::InitState(7);
        board->Init();
        std::vector<int32_t> drawn;
        for (int32_t x = 0; x < 8; ++x) drawn.push_back(Make(BubbleType::Normal, 99, x, 0)->mBubbleInfo->c);
        return drawn;
    };
    const std::vector<int32_t> first = draw();
    EXPECT_EQ(draw(), first);
    for (int32_t c : first) EXPECT_TRUE(c == 2 || c == 5 || c == 6) << c;
    // More than one colour among the eight shows that the list is really drawn from, which a
    // routine returning its first entry would fail.
    EXPECT_GT(std::set<int32_t>(first.begin(), first.end()).size(), 1u);

    // Without colours: colour 0 and one line for the level.
    colors.clear();
    log.Clear();
    EXPECT_EQ(Make(BubbleType::Normal, 99, 0, 2)->mBubbleInfo->c, 0);
    EXPECT_EQ(Make(BubbleType::Normal, 99, 1, 2)->mBubbleInfo->c, 0);
    EXPECT_EQ(log.Count("no colours for its random cells"), 1) << log.Dump();
    // Init starts a new level, so the notice may be logged once more. The log is not cleared in
    // between, hence the total of 2.
    board->Init();
    Make(BubbleType::Normal, 99, 0, 2);
    EXPECT_EQ(log.Count("no colours for its random cells"), 2);
}

TEST_F(CrossBoardLatticeTest, CellsOffTheLatticeAreSkippedAndReplacedViewsGoBack) {
    log.Clear();
    // Four ways off the lattice: above the board, past the end of a short row, left of column 0,
    // and at the first row beyond the height limit.
    EXPECT_EQ(Make(BubbleType::Normal, 1, 3, -2), nullptr);
    EXPECT_EQ(Make(BubbleType::Normal, 1, 9, 1), nullptr) << "row 1 is short";
    EXPECT_EQ(Make(BubbleType::Normal, 1, -1, 4), nullptr);
    EXPECT_EQ(Make(BubbleType::Normal, 1, 0, CrossBoard::kMaxBoardHeight), nullptr);
    EXPECT_EQ(log.Count("off the board"), 4) << log.Dump();
    // A refused cell takes no view from the pool and leaves the mark at 0, so nothing has to be
    // undone.
    EXPECT_EQ(Counts(kView).spawns, 0);
    EXPECT_EQ(board->GetLastCols(), 0);
    // A row past the end grows the layers first.
    ASSERT_NE(Make(BubbleType::Normal, 1, 9, 120), nullptr);
    EXPECT_EQ(board->mBoardHeight, 150);

    // A wood of two cells at (2, 3) has its proxy at (3, 3); a worm above reaches over it.
    Make(BubbleType::Wood, 2, 2, 3);
    BubbleWidget* woodProxy = board->Get(3, 3);
    ASSERT_NE(woodProxy, nullptr);
    EXPECT_EQ(woodProxy->mBubbleInfo->t, BubbleType::BoxingWood);
    log.Clear();
    // Counted just before the worm is made, so the difference below covers the two wood views
    // alone.
    const int64_t recycled = Counts(kView).recycles;
    Make(BubbleType::Worm, 0, 6, 2);
    EXPECT_EQ(board->Get(3, 3)->mBubbleInfo->t, BubbleType::BoxingAI);
    // The wood proxy and the wood itself at (2, 3) went back (and came out again as the
    // worm's next proxies).
    EXPECT_EQ(Counts(kView).recycles, recycled + 2);
    EXPECT_EQ(log.Count("goes back to the pool"), 2) << log.Dump();

    // A monster replaced by bad data leaves the monster list.
    board->Init();
    // Replacing a monster through Create takes it out of the monster list, unlike Destroy, which
    // leaves it there.
    Make(BubbleType::BlackCat, 0, 5, 4);
    Make(BubbleType::Normal, 0, 5, 4);
    EXPECT_TRUE(board->mBossAIBubbles.empty());
}

TEST_F(CrossBoardLatticeTest, LandingGrowingAndEmptying) {
    BubbleWidget* kept = Make(BubbleType::Normal, 1, 1, 5);
    BubbleWidget* rope = Make(BubbleType::Rope, 0, 2, 7, CrossBoard::kCoverDepth);
    BubbleWidget* shot = Shot(3);
    // Row 100 is the first one past the initial 100 rows. All three layers must grow together, or
    // cover and creator lookups would have fewer rows than the bubble layer, and the views already
    // placed must keep their cells.
    board->Set({0, 100}, shot);
    EXPECT_EQ(board->mBoardHeight, 150);
    for (const quillon::BubbleGrid* layer : {&board->grid, &board->gridCover, &board->gridCreator}) {
        EXPECT_EQ(layer->rows(), 150);
        EXPECT_EQ(layer->columns(), 10);
    }
    EXPECT_EQ(board->Get(1, 5), kept);
    EXPECT_EQ(board->GetCover(2, 7), rope);
    EXPECT_EQ(board->Get(0, 100), shot);
    EXPECT_EQ(shot->GetIsPoint(), (BlockPoint{0, 100}));
    EXPECT_EQ(shot->mDepthOffset, 0);
    EXPECT_EQ(shot->gameObject()->name(), "bubble[0,100]");
    EXPECT_EQ(shot->transform()->parent(), board->drawBoard->transform());
    EXPECT_EQ(board->GetLastCols(), 101);
    // Row 150 is the first beyond the grown board; a lookup there answers null, so callers need no
    // range check of their own.
    EXPECT_EQ(board->Get(0, 150), nullptr);

    // A passable ghost under a landing is remembered, and put back only into an empty cell.
    BubbleWidget* ghost = Make(BubbleType::GhostDisable, 0, 3, 4);
    BubbleWidget* second = Shot(1);
    // The landing takes the ghost's cell, and the board holds the ghost apart in
    // mRemainGhostBubble without recycling it.
    board->Set({3, 4}, second);
    EXPECT_EQ(board->Get(3, 4), second);
    EXPECT_EQ(board->mRemainGhostBubble.get(), ghost);
    // Destroy empties the cell first; SetRemainGhost then finds room, puts the ghost back and
    // forgets it.
    board->Destroy(3, 4, false);
    board->SetRemainGhost();
    EXPECT_EQ(board->Get(3, 4), ghost);
    EXPECT_FALSE(board->mRemainGhostBubble);

    board->Set({3, 4}, Shot(2));
    const int64_t recycled = Counts(kView).recycles;
    // This time the landed shot still fills (3, 4), so the ghost goes to the pool, which accounts
    // for the one extra recycle.
    board->SetRemainGhost();
    EXPECT_FALSE(ghost->gameObject()->activeSelf());
    EXPECT_EQ(Counts(kView).recycles, recycled + 1);
    EXPECT_TRUE(board->mGhostBubbles.empty()) << "a ghost back in the pool leaves the ghost list";

    // Landing on anything else sends the view there back.
    board->Set({1, 5}, Shot(4));
    EXPECT_FALSE(kept->gameObject()->activeSelf());

    // Emptying: nothing for an empty cell, the kind list for a cloud, not the monster list.
    const size_t monsters = board->mBossAIBubbles.size();
    board->Destroy(8, 8, false);
    // The two recycles since the snapshot are the ghost and `kept`; emptying the vacant (8, 8)
    // added none.
    EXPECT_EQ(Counts(kView).recycles, recycled + 2);
    BubbleWidget* cloud = Make(BubbleType::Cloud, 0, 6, 9);
    BubbleWidget* cat = Make(BubbleType::BlackCat, 0, 7, 9);
    board->Destroy(6, 9, true);
    board->Destroy(7, 9, false);
    EXPECT_EQ(board->Get(6, 9), nullptr);
    EXPECT_EQ(board->Get(7, 9), nullptr);
    EXPECT_TRUE(board->mCloudBubbles.empty());
    // The cat's cell is empty but the cat is still listed, so code walking the monster list cannot
    // assume that its entries stand in a cell.
    EXPECT_EQ(board->mBossAIBubbles.size(), monsters + 1);
    EXPECT_TRUE(cloud->gameObject()->activeSelf() && cat->gameObject()->activeSelf()) << "the caller recycles them";
    board->DestroyCover(2, 7);
    EXPECT_EQ(board->GetCover(2, 7), nullptr);
    EXPECT_EQ(board->GetCover(-1, 7), nullptr);
    EXPECT_EQ(board->GetCreator(9, 7), nullptr) << "row 7 is short";
}

TEST_F(CrossBoardLatticeTest, InitAndClearingReturnEveryView) {
    // Fills the board so that views are reachable in different ways: all three layers, the kind
    // lists, proxies of large pieces and the remembered ghost. The large pieces stand four rows
    // apart so that their bodies do not replace one another.
    const auto fill = [this] {
        const int32_t row0[] = {BubbleType::Normal,   BubbleType::Cloud,     BubbleType::Copy,
                                BubbleType::Wing,     BubbleType::BlackCat,  BubbleType::SpikeEnable,
                                BubbleType::GoldCoin, BubbleType::WaterBomb, BubbleType::Lightning,
                                BubbleType::ColorMine};
        for (int32_t x = 0; x < 10; ++x) Make(row0[x], 1, x, 0);
        Make(BubbleType::IceCube, 3, 4, 4);
        Make(BubbleType::Wood, 4, 4, 8);
        Make(BubbleType::LargeBalloon, 2, 4, 12);
        Make(BubbleType::Tree, 0, 4, 16);
        Make(BubbleType::Worm, 0, 4, 20);
        const int32_t covers[] = {BubbleType::Rope, BubbleType::Leaves, BubbleType::RotaryWheel, BubbleType::WaterFog};
        for (int32_t x = 0; x < 4; ++x) Make(covers[x], 0, x, 0, CrossBoard::kCoverDepth);
        Make(BubbleType::Bee, 0, 0, 0, CrossBoard::kCreatorDepth);
        Make(BubbleType::Ladybird, 0, 1, 0, CrossBoard::kCreatorDepth);
        Make(BubbleType::GhostDisable, 0, 5, 24);
        board->Set({5, 24}, Shot(0));  // the ghost is remembered, in no cell
    };
    fill();
    // A floor and not an exact count; it keeps the balance check below from passing on a board
    // that never took a view.
    EXPECT_GT(Counts(kView).spawns, 60);
    board->Init();
    ExpectPoolBalanced(kView);
    for (const CrossBoard::BubbleList* list :
         {&board->mBossAIBubbles, &board->mCloudBubbles, &board->mGhostBubbles, &board->mSpikeBubbles,
          &board->mRotaryWheels, &board->mWaterBombBubbles, &board->mCopyBubbles}) {
        EXPECT_TRUE(list->empty());
    }
    EXPECT_FALSE(board->mRemainGhostBubble);
    EXPECT_EQ(board->GetLastCols(), 0);
    // Init goes back to 100 rows, while ClearRecycleBubble further down leaves the grown height
    // alone.
    EXPECT_EQ(board->mBoardHeight, 100);
    EXPECT_EQ(board->Get(0, 0), nullptr);

    // Refilled from the pool: the same views come out again as other cells.
    fill();
    board->Set({0, 120}, Shot(1));
    // A plain object that did not come from the view pool, to tell recycling apart from destroying
    // among the draw parent's children.
    engine::GameObject* stray = engine::GameObject::Create("stray", board->drawBoard.get());
    board->ClearRecycleBubble();
    ExpectPoolBalanced(kView);
    EXPECT_TRUE(board->mBossAIBubbles.empty());
    EXPECT_TRUE(board->mCopyBubbles.empty());
    EXPECT_FALSE(board->mRemainGhostBubble);
    EXPECT_EQ(board->mBoardHeight, 150) << "the layers keep their size";
    EXPECT_EQ(board->Get(0, 120), nullptr);
    // The reference is taken before the frame runs, so that the end of the object can be seen
    // through it without touching the raw pointer afterwards.
    const engine::Ref<engine::GameObject> strayRef(stray);
    Frames(1);
    EXPECT_FALSE(strayRef) << "the other children of the draw parent are destroyed";
    EXPECT_EQ(board->drawBoard->transform()->childCount(), 0);
    // Across both ways of clearing, pooled views were handed back and never destroyed; only the
    // stray object was.
    EXPECT_EQ(Counts(kView).destroys, 0);
}

}  // namespace
