// The booster area preview on boards built in code: which cells a bomb, a rainbow and a
// normal shooter mark, what each marker shows, proxies of pieces and monsters collapsing
// to their owner's cell, and the markers going back to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/loop/GuideAreaHandler.h"
#include "puzzle/loop/MatchBoard.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblesFooter;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::GuideAreaHandler;

// What a marker shows: the frame for an empty cell, the plain bubble highlight, or the textured
// shape of a piece.
enum class Mark { Empty, Bubble, Piece };

// One marker reduced to its cell and look. The defaulted comparison covers both, so whole lists
// can be compared with EXPECT_EQ.
struct Marked {
    BlockPoint cell;
    Mark mark;
    bool operator==(const Marked&) const = default;
};

// Marks reads the markers back from the scene as sorted cell and look pairs, and Expected sorts
// the wanted pairs the same way. A test then sets up bubbles, calls ShowGuideArea and compares the
// two lists, without relying on the order in which markers are made.
class BubblePuzzleGuideAreaTest : public testsupport::MatchBoardScope {
protected:
    // Far enough from the edges that two full rings, and owners three columns to either side, fit
    // in the ten columns: x runs from 1 to 7.
    static constexpr BlockPoint kLanding{4, 6};

    void TearDown() override {
        // These shooters never enter the board, so nothing on it returns them. They go back before
        // the base class takes the scene down.
        for (BubbleWidget* shooter : mShooters) quillon::PrefabPoolExtensions::GreenRecycle(shooter->gameObject());
        MatchBoardScope::TearDown();
    }
    // A shooter of kind `t` off the board.
    BubbleWidget* Shooter(int32_t t) {
        BubbleWidget* view = BubbleWidget::Create(screen);
        view->SetData(Record(t, 0), quillon::BubbleState::Stay, 0);
        // Remembered so that TearDown can return it.
        mShooters.push_back(view);
        return view;
    }
    // The markers by the cell under them, and what each shows.
    std::vector<Marked> Marks() const {
        std::vector<Marked> out;
        for (const auto& ref : puzzle->mGuideAreas) {
            const GuideAreaHandler* m = ref.get();
            // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a
            // value. The skip below then keeps an empty ref from being followed.
            EXPECT_NE(m, nullptr);
            if (!m) continue;
            EXPECT_EQ(m->gameObject()->name(), GuideAreaHandler::kName);
            EXPECT_EQ(m->transform()->parent(), board->transform());
            const engine::Vector3 at = m->transform()->localPosition();
            const BlockPoint cell = BubblesFooter::coordinate.WorldToPuzzle(at, true);
            // The position is turned into a cell and back. A small remainder shows that the marker
            // sits on the cell's centre and not merely somewhere inside it.
            EXPECT_LT((BubblesFooter::coordinate.PuzzleToWorld(cell, true) - at).magnitude(), 1e-3f);
            const bool empty = m->mGuideAreaEmpty->activeSelf();
            const bool plain = m->mGuideBBL->activeSelf();
            const bool piece = m->mGuideArea->activeSelf();
            // Exactly one of the three looks may be on. This also makes the choice two lines down
            // unambiguous.
            EXPECT_EQ(int(empty) + int(plain) + int(piece), 1) << cell.x << "," << cell.y;
            out.push_back({cell, empty ? Mark::Empty : plain ? Mark::Bubble : Mark::Piece});
        }
        // By row, then by column, so that the order of the markers does not matter.
        std::sort(out.begin(), out.end(), [](const Marked& a, const Marked& b) {
            return a.cell.y != b.cell.y ? a.cell.y < b.cell.y : a.cell.x < b.cell.x;
        });
        return out;
    }
    // Must sort exactly as Marks does, or equal sets would compare as different.
    static std::vector<Marked> Expected(std::vector<Marked> marks) {
        std::sort(marks.begin(), marks.end(), [](const Marked& a, const Marked& b) {
            return a.cell.y != b.cell.y ? a.cell.y < b.cell.y : a.cell.x < b.cell.x;
        });
        return marks;
    }
    // Markers out of the pool. It should equal the size of mGuideAreas after each ShowGuideArea; a
    // higher number means a marker was dropped without being returned.
    int64_t MarkersOut() const {
        const quillon::PrefabPoolCounts counts = Counts(GuideAreaHandler::kTemplate);
        return counts.spawns - counts.recycles;
    }

    std::vector<BubbleWidget*> mShooters;
};

// Only one of the cells holds a bubble, so the expected list is every ring cell as empty except
// that one.
TEST_F(BubblePuzzleGuideAreaTest, ABombOnAnEmptyAreaMarksTheTwoRingsEmptyAndBubblesFitted) {
    const BlockPoint filled = Around(Around(kLanding, 1), 1);  // in the second ring
    Put(BubbleType::Normal, 2, filled);
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Bomb));

    quillon::PooledList<BlockPoint> rings;
    BubblesFooter::GetNeighbor2Points(*rings, kLanding, 2);
    std::vector<Marked> expected;
    for (int i = 0; i < rings->Count(); ++i) {
        const BlockPoint cell = (*rings)[i];
        expected.push_back({cell, cell == filled ? Mark::Bubble : Mark::Empty});
    }
    // One landing cell, six around it and twelve around those make 19.
    ASSERT_EQ(expected.size(), 19u) << "the landing cell and its two rings";
    EXPECT_EQ(Marks(), Expected(expected));

    // The plain highlight is the bubble's size plus 16, at depth 12.
    for (const auto& ref : puzzle->mGuideAreas) {
        if (!ref->mGuideBBL->activeSelf()) continue;
        const toolkit::Sprite* sprite = ref->mGuideX.get();
        // The size is rounded up to whole pixels, so the highlight is never narrower than the
        // bubble plus its margin.
        EXPECT_EQ(sprite->width(), static_cast<int>(std::ceil(BubblesFooter::PixelSizeF + 16)));
        EXPECT_EQ(sprite->depth(), GuideAreaHandler::kHighlightDepth);
    }
}

// Spreading follows colour from the neighbours of the landing cell, except through a spike. The
// landing cell itself is not marked by a rainbow.
TEST_F(BubblePuzzleGuideAreaTest, ARainbowMarksTheColourGroupsBesideItButASpikeOnlyItself) {
    const BlockPoint spike = Around(kLanding, 0);
    Put(BubbleType::Spike, 1, spike);
    Put(BubbleType::Normal, 1, Around(spike, 0));  // the spike's colour, not marked
    // One group beside the landing cell twice (right and upper right), marked once.
    const BlockPoint a = Around(kLanding, 1), d = Around(kLanding, 5), b = Around(a, 1), c = Around(b, 4);
    for (const BlockPoint& p : {a, d, b, c}) Put(BubbleType::Normal, 2, p);
    Put(BubbleType::Normal, 0, Around(b, 1));  // another colour stops the group
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Rainbow));
    EXPECT_EQ(Marks(), Expected({{spike, Mark::Bubble},
                                 {a, Mark::Bubble},
                                 {d, Mark::Bubble},
                                 {b, Mark::Bubble},
                                 {c, Mark::Bubble}}));
}

// A bomb finds cells that only stand for a larger piece or a monster. Each must lead to the
// owner's cell, even when that lies beyond the rings.
TEST_F(BubblePuzzleGuideAreaTest, ProxiesOfAPieceAndOfAMonsterCollapseToTheirOwnerMarkedOnce) {
    // A large balloon and an owl just outside the second ring, their proxies inside it.
    const BlockPoint balloon{kLanding.x - 3, kLanding.y};
    BubbleWidget* large = Put(BubbleType::LargeBalloon, 1, balloon);
    const BlockPoint owl{kLanding.x + 3, kLanding.y};
    BubbleWidget* monster = Put(BubbleType::Owl, 0, owl);
    ASSERT_TRUE(large && monster);
    // The set-up is checked first: the proxies must lie two columns from the landing cell, inside
    // the second ring, or the test would prove nothing.
    ASSERT_EQ(board->Get({kLanding.x - 2, kLanding.y})->mBubbleInfo->t, BubbleType::BoxingLargeBalloon);
    ASSERT_EQ(board->Get({kLanding.x + 2, kLanding.y})->mBubbleInfo->t, BubbleType::BoxingAI);
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Bomb));

    const std::vector<Marked> marks = Marks();
    // Counts and does not merely search, since several proxies of one owner may lie in the rings
    // and could each add a marker.
    const auto at = [&](const BlockPoint& cell) {
        return std::count_if(marks.begin(), marks.end(), [&](const Marked& m) { return m.cell == cell; });
    };
    EXPECT_EQ(at(balloon), 1) << "the balloon's own cell, outside the rings, once";
    EXPECT_EQ(at(owl), 1) << "the owl's own cell, outside the rings, once";
    for (const Marked& m : marks) {
        // Null for an empty cell, which is as good as any cell that holds no proxy.
        const BubbleWidget* held = board->Get(m.cell);
        EXPECT_FALSE(held && (held->mBubbleInfo->t == BubbleType::BoxingLargeBalloon ||
                              held->mBubbleInfo->t == BubbleType::BoxingAI))
            << "a proxy cell is marked: " << m.cell.x << "," << m.cell.y;
    }
    // The balloon's highlight covers the piece: three rows plus 32 wide.
    for (const auto& ref : puzzle->mGuideAreas) {
        if (BubblesFooter::coordinate.WorldToPuzzle(ref->transform()->localPosition(), true) != balloon) continue;
        EXPECT_TRUE(ref->mGuideBBL->activeSelf());
        // Rounded down here, unlike the single bubble's size, which is rounded up.
        EXPECT_EQ(ref->mGuideX->width(), static_cast<int>(std::floor(3 * quillon::Coordinate::SizeY() + 32)));
    }
}

// Takes one set of markers through 19, 1, 19 and 0, and checks the pool at each size, so that both
// reuse and return are covered.
TEST_F(BubblePuzzleGuideAreaTest, ANormalShooterClearsEveryMarkerAndTheMarkersBalanceInThePool) {
    // The one bubble beside the landing cell; it is what the rainbow marks further down.
    Put(BubbleType::Normal, 0, Around(kLanding, 2));
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Bomb));
    ASSERT_EQ(puzzle->mGuideAreas.size(), 19u);
    EXPECT_EQ(MarkersOut(), 19);

    // Hiding keeps the objects; a smaller set returns the surplus; a normal shot has none.
    puzzle->GuideAreaActive(false);
    for (const auto& ref : puzzle->mGuideAreas) EXPECT_FALSE(ref->gameObject()->activeSelf());
    puzzle->GuideAreaActive(true);
    for (const auto& ref : puzzle->mGuideAreas) EXPECT_TRUE(ref->gameObject()->activeSelf());
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Rainbow));
    // The lone bubble is a group of one, so 18 of the 19 markers go back.
    EXPECT_EQ(puzzle->mGuideAreas.size(), 1u);
    EXPECT_EQ(MarkersOut(), 1);
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Bomb));
    EXPECT_EQ(MarkersOut(), 19) << "the kept marker and 18 from the pool";
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Normal));
    EXPECT_TRUE(puzzle->mGuideAreas.empty());
    EXPECT_EQ(MarkersOut(), 0);
    // The markers sit on the board, not among the cells a board clear recycles.
    puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Bomb));
    // Clears the cells while 19 markers are shown. A marker treated as a cell would be recycled
    // here and still be referred to by mGuideAreas.
    board->ClearRecycleBubble();
    Frames(1);
    puzzle->GuideAreaActive(true);
    for (const auto& ref : puzzle->mGuideAreas) EXPECT_TRUE(ref && ref->gameObject()->activeSelf());
}

TEST_F(BubblePuzzleGuideAreaTest, PiecesGetTheirShapeTexture) {
    // The shape number is the index into the texture list of its kind, so wood of shape 2 must
    // show entry 2 of ArrayWoodAlpha.
    const struct {
        int32_t t;
        int32_t shape;
        std::string_view texture;
    } cases[] = {
        {BubbleType::Wood, 2, GuideAreaHandler::ArrayWoodAlpha[2]},
        {BubbleType::Wood, 3, GuideAreaHandler::ArrayWoodAlpha[3]},
        {BubbleType::IceCube, 1, GuideAreaHandler::ArrayIceCubeAlpha[1]},
        {BubbleType::IceCube, 2, GuideAreaHandler::ArrayIceCubeAlpha[2]},
    };
    for (const auto& c : cases) {
        // Removes the piece of the case before, which would otherwise be marked too.
        board->Init();
        Put(c.t, c.shape, Around(kLanding, 1));
        puzzle->ShowGuideArea(kLanding, Shooter(BubbleType::Bomb));
        int pieces = 0;
        for (const auto& ref : puzzle->mGuideAreas) {
            // The other markers are empty cells; only the one showing a piece carries the texture.
            if (!ref->mGuideArea->activeSelf()) continue;
            ++pieces;
            EXPECT_EQ(ref->mBalloon->fileUri(), c.texture) << c.t << "/" << c.shape;
            EXPECT_EQ(ref->mBalloon->depth(), GuideAreaHandler::kHighlightDepth);
        }
        // A piece covers more than one cell, yet its other cells lead to its own, so a single
        // marker shows it.
        EXPECT_EQ(pieces, 1) << c.t << "/" << c.shape << ": the piece's own cell only";
    }
}

}  // namespace
