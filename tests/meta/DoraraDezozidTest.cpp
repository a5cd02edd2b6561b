// The editor board on the sample's editor scene, driven by the injected mouse and keys:
// painting and erasing with their modes, the row operations, the shapes, the arrows, the
// markers, level placement and the collectors.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "EditorFixture.h"
#include "meta/BOARD_SHAPE.h"
#include "meta/CrossBoardWidget.h"
#include "puzzle/board/BubbleType.h"
#include "ui/LazyTexture.h"

namespace editortest {
namespace {

using quillon::BOARD_SHAPE;
using quillon::BubbleType;


// Every test starts with the editor scene open and level draw 1 loaded. A test then acts through
// injected mouse and key state or by calling mCreator directly, and reads the result back from
// three layers: Cell for bubbles, Cover for covers, Creator for creators. Coordinates are (column,
// row), and the width of a row depends on its parity: even rows have ten cells, odd rows nine.
class BoardTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(OpenScene());
        // RunLua returns an empty string on success, so a script error shows up here as the text
        // of the failed comparison.
        ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
        // Tests count log lines, so whatever opening the scene wrote has to be gone before the
        // test body runs.
        log.Clear();
    }
    // A cell of `t` and `c` in its kind's layer, as a paint into an empty cell makes it.
    void Put(int32_t x, int32_t y, int32_t t, int32_t c) {
        // The brush is copied by value because Brush() is a reference to the one shared brush,
        // which the next line overwrites. Without the restore at the end, a Put between SetBrush
        // and Click would change what the click paints.
        const Bubble brush = Brush();
        SetBrush(t, c);
        // The creator test comes first, then the cover test, and every other kind falls through to
        // the bubble layer. A rope therefore goes to the covers and a bee to the creators.
        quillon::BubbleGrid& layer = CrossBoard::IsCreatorType(t) ? board->gridCreator
                                     : CrossBoard::IsCoverType(t) ? board->gridCover
                                                                  : board->grid;
        editor->mCreator.SetBubble({x, y}, layer, 0);
        Brush() = brush;
    }
    // Rows and columns of the bubble layer as "row:first-last" for rows with cells, each
    // row's cells in one run; "row:gap" when a row has holes.
    std::string Rows() const {
        // A row holds one run exactly when its cell count equals last - first + 1. Columns 3 to 7
        // give 5 cells and 7 - 3 + 1 = 5, so row 2 reads "2:3-7"; columns 3 and 5 alone give 2
        // against 3 and read "2:gap".
        std::string out;
        for (int32_t y = 0; y < DoraraDezozid::kRows; ++y) {
            int first = -1, last = -1, n = 0;
            for (int32_t x = 0; x < DoraraDezozid::kColumns; ++x) {
                if (!board->grid.Get(x, y)) continue;
                if (first < 0) first = x;
                last = x;
                ++n;
            }
            if (n == 0) continue;
            out += (out.empty() ? "" : " ") + std::to_string(y) + ":" +
                   (n != last - first + 1 ? "gap" : std::to_string(first) + "-" + std::to_string(last));
        }
        return out;
    }
};

TEST_F(BoardTest, PaintingFollowsTheKindsAndFusesTwoOneColourBubbles) {
    // The last three strings are what the cell must read in each layer after one click, as "t:c",
    // with "" for a layer that must be empty there.
    struct Case {
        const char* what;
        int32_t occupantT, occupantC;  // occupantT < 0: an empty cell
        int32_t brushT, brushC;
        std::string bubble, cover, creator;
    };
    // Fusing does not depend on which colour came first: 0 and 2 give 30 both ways. In both pairs
    // the code is ten times the larger colour plus one, plus the smaller: (2 + 1) * 10 + 0 = 30
    // and (6 + 1) * 10 + 3 = 73. Equal colours, an existing two-colour bubble and the random
    // colour 99 stay as they were.
    const Case cases[] = {
        {"red over blue", 0, 2, 0, 0, "0:30", "", ""},
        {"blue over red", 0, 0, 0, 2, "0:30", "", ""},
        {"yellow over cyan", 0, 6, 0, 3, "0:73", "", ""},
        {"red over red", 0, 0, 0, 0, "0:0", "", ""},
        {"over two colours", 0, 43, 0, 1, "0:43", "", ""},
        {"the random colour", 0, 0, 0, 99, "0:0", "", ""},
        {"over the random colour", 0, 99, 0, 2, "0:99", "", ""},
        {"a two-colour brush", 0, 3, 0, 25, "0:25", "", ""},
        {"into an empty cell", -1, 0, 0, 4, "0:4", "", ""},
        {"a kind over a bubble", 0, 1, BubbleType::Copy, 0, "0:1", "", ""},
        {"a bubble over a kind", BubbleType::Copy, 0, 0, 1, "2:0", "", ""},
        {"leaves over a copy", BubbleType::Copy, 0, BubbleType::Leaves, 0, "2:0", "", ""},
        {"leaves over a bubble", 0, 2, BubbleType::Leaves, 0, "0:2", "19:0", ""},
        {"a rope over a bubble", 0, 2, BubbleType::Rope, 0, "0:2", "16:0", ""},
        {"a rope over a ghost", BubbleType::GhostEnable, 0, BubbleType::Rope, 0, "20:0", "", ""},
        {"a rope over nothing", -1, 0, BubbleType::Rope, 0, "", "", ""},
        {"a bee over a wing", BubbleType::Wing, 1, BubbleType::Bee, 3, "23:1", "", ""},
        {"a bee over a monster", BubbleType::BlackCat, 0, BubbleType::Bee, 3, "2000:0", "", ""},
        {"a bee over a large balloon", BubbleType::LargeBalloon, 0, BubbleType::Bee, 3, "14:0", "", ""},
        {"a bee over a ghost", BubbleType::GhostEnable, 0, BubbleType::Bee, 3, "20:0", "", "26:3"},
    };
    for (const Case& c : cases) {
        // All cases use the same cell, so the board is emptied first; otherwise the bubble of one
        // case would be the occupant of the next.
        board->Init();
        if (c.occupantT >= 0) Put(4, 6, c.occupantT, c.occupantC);
        SetBrush(c.brushT, c.brushC);
        Click(4, 6);
        EXPECT_EQ(Cell(4, 6), c.bubble) << c.what;
        EXPECT_EQ(Cover(4, 6), c.cover) << c.what;
        EXPECT_EQ(Creator(4, 6), c.creator) << c.what;
        // Counting the whole bubble layer also catches a click that painted some cell other than
        // (4, 6).
        EXPECT_EQ(Count(board->grid), c.bubble.empty() ? 0 : 1) << c.what;
    }
}

TEST_F(BoardTest, PointersOffTheDrawAreaOrTheLatticeDoNothing) {
    SetBrush(0, 3);
    // Over the palette, below the draw area.
    Input::SetMousePosition({360, 60});
    // The press is spelled out here because Click would move the mouse to a cell first.
    Input::PressMouse(0);
    Frames(1);
    Input::ReleaseMouse(0);
    Frames(1);
    // Column 9 of a short row.
    Click(9, 3);
    EXPECT_EQ(Count(board->grid), 0);
    // The same column on the even row 4 does take the brush, which shows that the click before
    // failed because of the short row and not because of the brush or the column.
    Click(9, 4);
    EXPECT_EQ(Cell(9, 4), "0:3");
}

TEST_F(BoardTest, ModifiersPaintAndEraseRowsNeighboursAndDiagonals) {
    Put(1, 2, 0, 3);
    SetBrush(0, 1);
    // Row 2 has ten cells and one is taken, so nine are added. Had Q painted over the taken cell
    // too, colours 3 and 1 would have fused and "0:3" would be gone.
    Click(5, 2, 0, {KeyCode::Q});
    EXPECT_EQ(Cell(1, 2), "0:3") << "Q fills only the empty cells";
    EXPECT_EQ(Count(board->grid), 10);
    Click(5, 3, 0, {KeyCode::Q});
    EXPECT_EQ(Count(board->grid), 19) << "a short row has nine";

    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    SetBrush(0, 5);
    Click(4, 6, 0, {KeyCode::W});
    EXPECT_EQ(Cell(4, 6), "") << "W leaves the cell itself";
    // In an even row the neighbours above and below sit at columns x - 1 and x; in an odd row they
    // sit at x and x + 1. For (4, 6) that means columns 3 and 4 in rows 5 and 7.
    for (const auto& [x, y] : {std::pair{3, 6}, {5, 6}, {3, 5}, {4, 5}, {3, 7}, {4, 7}}) {
        EXPECT_EQ(Cell(x, y), "0:5") << x << "," << y;
    }
    EXPECT_EQ(Count(board->grid), 6);
    Click(4, 6, 1, {KeyCode::W});
    EXPECT_EQ(Count(board->grid), 0) << "W erases the six neighbours";

    Click(4, 6, 0, {KeyCode::E});
    EXPECT_EQ(Count(board->grid), 3);
    // Three cells of "0:5" are joined without a separator, hence "0:50:50:5". An empty cell would
    // shorten the string.
    EXPECT_EQ(Cell(4, 6) + Cell(4, 5) + Cell(3, 7), "0:50:50:5");
    // The E diagonal is erased again so that the later counts see only the R diagonal.
    Click(4, 6, 1, {KeyCode::E});
    Click(4, 5, 0, {KeyCode::R});
    EXPECT_EQ(Cell(4, 5) + Cell(4, 4) + Cell(5, 6), "0:50:50:5") << "an odd row's diagonal shifts right";
    // Of the three R cells only (4, 4) lies in row 4, so two remain.
    Click(4, 4, 1, {KeyCode::Q});
    EXPECT_EQ(Count(board->grid), 2) << "Q erases the row";

    // Erasing works in the brush's layer only.
    Put(2, 2, 0, 1);
    Put(2, 2, BubbleType::Rope, 0);
    SetBrush(BubbleType::Rope, 0);
    Click(2, 2, 1);
    EXPECT_EQ(Cell(2, 2) + "|" + Cover(2, 2), "0:1|");
}

TEST_F(BoardTest, ACoverWhoseBubbleWasErasedIsNotCollected) {
    Put(2, 2, 0, 1);
    Put(2, 2, BubbleType::Rope, 0);
    Put(3, 2, 0, 1);
    // A bee is a creator, so this cell does not add to the covers counted next.
    Put(3, 2, BubbleType::Bee, 0);
    EXPECT_EQ(editor->mCreator.GetCovers().size(), 1u);
    // Only the kind matters here: with a bubble kind in the brush, the erasing clicks touch the
    // bubble layer and leave the rope above it in place. The collectors then pass over the rope
    // because no bubble lies under it.
    SetBrush(0, 4);
    Click(2, 2, 1);
    Click(3, 2, 1);
    EXPECT_EQ(Cover(2, 2), "16:0") << "still on the board";
    EXPECT_TRUE(editor->mCreator.GetCovers().empty());
    EXPECT_TRUE(editor->mCreator.GetCreators().empty());
}

TEST_F(BoardTest, TwoRowsInsertAndDeleteMoveEveryLayerAndKeepTheBrush) {
    // One bubble per row, its colour and column from the row; a rope and a bee on row 5.
    for (int32_t y = 0; y < DoraraDezozid::kRows; ++y) Put(y % 9, y, 0, y % 7);
    Put(5, 5, BubbleType::Rope, 0);
    Put(5, 5, BubbleType::Bee, 0);
    SetBrush(BubbleType::Morph, 4);

    // Row 98 is far above the rows in view.
    editor->mCreator.AddTowLinesInGrid({5, 98});
    EXPECT_EQ(Cell(98 % 9, 98) + Cell(99 % 9, 99), "") << "rows 98 and 99 emptied";
    EXPECT_EQ(Cell(97 % 9, 97), "0:" + std::to_string(97 % 7)) << "nothing moved";
    EXPECT_EQ(Count(board->grid), 98);

    // Rows from the pointer's row upward move up by two. A shift of two keeps each row's parity,
    // so every bubble stays in its column on a row of the same width: (5, 5) goes to (5, 7) and
    // (7, 97) to (7, 99).
    Click(5, 4, 0, {KeyCode::X, KeyCode::W});
    EXPECT_EQ(Cell(4, 4) + Cell(5, 5), "") << "rows 4 and 5 emptied";
    EXPECT_EQ(Cell(5, 7) + "|" + Cover(5, 7) + "|" + Creator(5, 7), "0:5|16:0|26:0") << "with their bubble";
    EXPECT_EQ(Cell(3, 3) + Cell(2, 2), "0:30:2") << "neighbours of the pointer stay, W held or not";
    EXPECT_EQ(Count(board->grid), 98) << "rows 98 and 99, now lost, were empty";
    EXPECT_EQ(Cell(97 % 9, 99), "0:" + std::to_string(97 % 7));
    // The brush was set to a kind that none of the moved cells has, so a value left over from
    // moving them would show.
    EXPECT_EQ(Brush().t, BubbleType::Morph);
    EXPECT_EQ(Brush().c, 4) << "the brush as before";

    // Delete at row 0: every row moves down two.
    std::map<std::pair<int32_t, int32_t>, std::string> before;
    for (int32_t y = 0; y < DoraraDezozid::kRows; ++y) {
        for (int32_t x = 0; x < DoraraDezozid::kColumns; ++x) {
            if (!Cell(x, y).empty()) before[{x, y}] = Cell(x, y);
        }
    }
    Click(0, 0, 1, {KeyCode::X});
    int moved = 0;
    for (const auto& [cell, kind] : before) {
        // Rows 0 and 1 are the ones deleted, so their bubbles have no new place.
        if (cell.second < 2) continue;
        EXPECT_EQ(Cell(cell.first, cell.second - 2), kind) << cell.first << "," << cell.second;
        ++moved;
    }
    // Equal counts mean that nothing was left behind or doubled by the move. Here 98 bubbles lose
    // the two of rows 0 and 1, which leaves 96.
    EXPECT_EQ(Count(board->grid), moved);
    EXPECT_EQ(Rows().find("98:"), std::string::npos);
    // The rope and the bee went from row 5 to 7 with the insert and come back to 5 with the
    // delete.
    EXPECT_EQ(Cover(5, 5) + Creator(5, 5), "16:026:0");
}

TEST_F(BoardTest, AHeldRowButtonActsOncePerCell) {
    Put(0, 10, 0, 1);
    // Row 10 is the row acted on throughout, so the bubble climbs by two with each action: 12, 14,
    // 16. Its row therefore tells how many times the held button acted.
    Input::SetMousePosition(CellOnScreen(2, 10));
    Input::PressKey(KeyCode::X);
    Input::PressMouse(0);
    Frames(3);
    EXPECT_EQ(Cell(0, 12), "0:1") << "once while on one cell";
    Input::SetMousePosition(CellOnScreen(3, 10));
    Frames(2);
    EXPECT_EQ(Cell(0, 14), "0:1") << "again on the next cell";
    Input::ReleaseMouse(0);
    // This frame runs with the button up, so the next press on the same cell counts as a new one.
    Frames(1);
    Input::PressMouse(0);
    Frames(1);
    EXPECT_EQ(Cell(0, 16), "0:1") << "again after the button was let go";
    Input::ReleaseMouse(0);
    Input::ReleaseKey(KeyCode::X);
    Frames(1);
}

TEST_F(BoardTest, LeftControlAndADigitInOneFrameBuildTheShapes) {
    struct Case {
        KeyCode digit;
        int cells;
        std::string rows;
    };
    // Each rows string also accounts for its cell count: the first reads 5 + 6 + 7 + 8 + 9 + 8 + 7
    // + 6 + 5 = 61.
    const Case cases[] = {
        {KeyCode::Alpha1, 61, "2:3-7 3:2-7 4:2-8 5:1-8 6:1-9 7:1-8 8:2-8 9:2-7 10:3-7"},
        {KeyCode::Alpha2, 52, "3:1-8 4:1-9 5:1-8 6:2-8 7:2-7 8:3-7 9:3-6 10:4-6 11:4-5"},
        {KeyCode::Alpha3, 67, "1:4-5 2:4-6 3:1-8 4:1-9 5:1-8 6:2-8 7:1-8 8:1-9 9:1-8 10:4-6 11:4-5"},
        {KeyCode::Alpha4, 55, "2:4-6 3:2-7 4:2-8 5:1-8 6:2-8 7:1-8 8:2-8 9:2-7 10:4-6"},
        {KeyCode::Alpha5, 49, "0:5-5 1:4-5 2:4-6 3:3-6 4:3-7 5:2-7 6:2-8 7:2-7 8:3-7 9:3-6 10:4-6 11:4-5 12:5-5"},
        {KeyCode::Alpha6, 49, "3:3-9 4:3-9 5:2-8 6:2-8 7:1-7 8:1-7 9:0-6"},
        {KeyCode::Alpha7, 77, "2:1-9 3:1-8 4:1-9 5:1-8 6:1-9 7:1-8 8:1-9 9:1-8 10:1-9"},
    };
    for (const Case& c : cases) {
        // Row 20 lies outside all the shapes, so this bubble, its rope and its bee can vanish only
        // if building a shape clears the board first.
        Put(2, 20, 0, 1);
        Put(2, 20, BubbleType::Rope, 0);
        Put(2, 20, BubbleType::Bee, 0);
        // Both keys are injected before the frame is stepped, so they go down in the same frame,
        // which is what the shortcut needs.
        Input::InjectKeyDown(KeyCode::LeftControl);
        Input::InjectKeyDown(c.digit);
        Frames(1);
        EXPECT_EQ(Count(board->grid), c.cells) << static_cast<int>(c.digit);
        EXPECT_EQ(Rows(), c.rows) << static_cast<int>(c.digit);
        EXPECT_EQ(Count(board->gridCover) + Count(board->gridCreator), 0) << "covers and creators cleared";
        for (const auto& bubble : editor->mCreator.GetBubbles()) {
            // Kind and colour are packed into one number: kind 0 with colour 99 gives 99, while
            // kind 1 with the same colour would give 1099.
            ASSERT_EQ(bubble->t * 1000 + bubble->c, 99) << "every cell Normal of the random colour";
        }
        Frames(1);  // the keys go up
    }
    // There is one marker per cell: 50 even rows of ten and 50 odd rows of nine make 950.
    EXPECT_EQ(editor->mCreator.mCrossBoardWidgets.size(), 950u) << "the markers stay";
}

TEST_F(BoardTest, TheStarsSecondTriangleIsNamedRubberAndShapeSizesStayInRange) {
    // Key runs a frame of its own, so Control and the digit go down in different frames and no
    // shape is built.
    Key(KeyCode::LeftControl);
    Key(KeyCode::Alpha3);
    EXPECT_EQ(Count(board->grid), 0) << "Control first, the digit a frame later";
    Input::PressKey(KeyCode::LeftControl);
    Frames(1);
    Key(KeyCode::Alpha3);
    Input::ReleaseKey(KeyCode::LeftControl);
    EXPECT_EQ(Count(board->grid), 0) << "Control held, the digit later";

    editor->mCreator.OnMakeBoard(BOARD_SHAPE::STAR, 9);
    EXPECT_EQ(Count(board->grid), 67) << "size 9 builds size 3";
    std::set<std::pair<int32_t, int32_t>> rubber;
    for (int32_t y = 0; y < DoraraDezozid::kRows; ++y) {
        for (int32_t x = 0; x < DoraraDezozid::kColumns; ++x) {
            const quillon::BubbleWidget* view = board->grid.Get(x, y);
            if (!view) continue;
            const std::string& name = view->gameObject()->name();
            if (name == "Rubber") rubber.insert({x, y});
            EXPECT_TRUE(name == "Rubber" || name == "bubble") << name;
        }
    }
    // These are the 15 cells that the second triangle adds to the first one's 52, for 67 in all.
    // Cells that both triangles cover keep the name "bubble".
    const std::set<std::pair<int32_t, int32_t>> expected{{1, 7}, {8, 7}, {1, 8}, {2, 8}, {8, 8}, {9, 8}, {1, 9},
                                                         {2, 9}, {7, 9}, {8, 9}, {4, 1}, {5, 1}, {4, 2}, {5, 2},
                                                         {6, 2}};
    EXPECT_EQ(rubber, expected);

    const Bubble brush = Brush();
    editor->mCreator.OnMakeBoard(BOARD_SHAPE::HEXAGON, 1);
    // The smallest hexagon has rows of 3, 4, 5, 4 and 3 cells, which is 19.
    EXPECT_EQ(Count(board->grid), 19) << "size 1 builds size 2";
    // These two values have no size range and build nothing, so the 19 cells of the hexagon must
    // still be there, not an empty board.
    for (const BOARD_SHAPE shape : {BOARD_SHAPE::CUSTOM, BOARD_SHAPE::MAX_COUNT}) {
        EXPECT_EQ(DoraraDezozid::GetMinShapeSize(shape) + DoraraDezozid::GetMaxShapeSize(shape), 0);
        editor->mCreator.OnMakeBoard(shape, 3);
        EXPECT_EQ(Count(board->grid), 19) << "no shape: the board stays";
    }
    EXPECT_EQ(Brush().t * 1000 + Brush().c, brush.t * 1000 + brush.c) << "the brush stays";

    // The parallelogram's column 9 on short row 3 is placed and collected.
    editor->mCreator.OnMakeBoard(BOARD_SHAPE::PARALLELOGRAM, 3);
    bool found = false;
    for (const auto& bubble : editor->mCreator.GetBubbles()) found = found || (bubble->x == 9 && bubble->y == 3);
    EXPECT_TRUE(found);
}

TEST_F(BoardTest, ArrowsMoveTheBoardAndScaleItBetweenAHalfAndOne) {
    engine::Transform* t = board->transform();
    const engine::Vector3 start = t->localPosition();
    Input::PressKey(KeyCode::DownArrow);
    Frames(3);
    Input::ReleaseKey(KeyCode::DownArrow);
    // Three frames with the key held move the board by 15, which is 5 units a frame.
    EXPECT_FLOAT_EQ(t->localPosition().y, start.y - 15);
    Input::PressKey(KeyCode::UpArrow);
    // The digit would build 77 cells by itself. In the frame where an arrow moves the board it
    // builds none, while the move still happens: -15 + 5 = -10.
    Input::InjectKeyDown(KeyCode::LeftControl);
    Input::InjectKeyDown(KeyCode::Alpha7);
    Frames(1);
    Input::ReleaseKey(KeyCode::UpArrow);
    EXPECT_FLOAT_EQ(t->localPosition().y, start.y - 10);
    EXPECT_EQ(Count(board->grid), 0) << "a move ends the frame's board input";

    Input::PressKey(KeyCode::LeftArrow);
    Frames(4);
    EXPECT_GT(t->localScale().x, 0.5f);
    // Going from 1 to just under 0.5 in five frames fits a step of about 0.1. The three further
    // frames show that no step is taken once the scale is below a half; one more would land near
    // 0.4.
    Frames(1);
    EXPECT_LT(t->localScale().x, 0.5f) << "five frames to just below a half";
    EXPECT_GT(t->localScale().x, 0.49f);
    Frames(3);
    EXPECT_LT(t->localScale().x, 0.5f);
    EXPECT_GT(t->localScale().x, 0.49f) << "no smaller";
    Input::ReleaseKey(KeyCode::LeftArrow);
    Input::PressKey(KeyCode::RightArrow);
    Frames(5);
    // This is an exact comparison, unlike the ones for the lower end: the scale has to land on 1
    // itself, without a rounding remainder from the steps.
    EXPECT_EQ(t->localScale().x, 1.0f) << "five frames back to one";
    Frames(2);
    EXPECT_EQ(t->localScale().x, 1.0f);
    EXPECT_EQ(t->localScale().y, 1.0f);
    Input::ReleaseKey(KeyCode::RightArrow);
}

TEST_F(BoardTest, MarkersAndLevelCellsComeFromThePoolAndGoBackToIt) {
    const auto& markers = editor->mCreator.mCrossBoardWidgets;
    ASSERT_EQ(markers.size(), 950u);
    // Markers are stored row by row. Row 0 takes indices 0 to 9, so index 10 is cell (0, 1).
    const quillon::CrossBoardWidget* marker = markers[10].get();
    ASSERT_TRUE(marker && marker->mCircle);
    EXPECT_EQ(marker->gameObject()->name(), "EmptyBoard");
    EXPECT_EQ(marker->transform()->parent(), board->editorBoard->transform());
    EXPECT_EQ(marker->mCircle->fileUri(), "png/BBL-CIRCLE");
    EXPECT_FLOAT_EQ(marker->mCircle->alpha(), 0.6f);
    EXPECT_EQ(marker->mCircle->width(), 72) << "a bubble sprite's size on this screen";
    const auto position = quillon::BubblesFooter::coordinate.PuzzleToWorld({0, 1}, false);
    EXPECT_EQ(marker->transform()->localPosition().x, position.x) << "the first cell of the short row 1";
    EXPECT_EQ(marker->transform()->localPosition().y, position.y);

    auto level = std::make_shared<LEVEL>();
    // The list mixes good records with a column past the end (12), a row past the end (100) and
    // two records for the cell (3, 2).
    level->bubbles = {Record(1, 2, 0, 3), Record(12, 3, 0, 1), Record(0, 100, 0, 1), Record(3, 2, 0, 4),
                      Record(3, 2, 0, 5)};
    // A bee painted by hand would go to the creator layer; listed among a level's covers, it must
    // land in the cover layer.
    level->covers = {Record(1, 2, BubbleType::Bee, 0)};
    // The creators list is sorted by kind instead: the rope goes to the covers, the ladybird to
    // the creators and the copy to the bubbles.
    level->creators = {Record(3, 2, BubbleType::Rope, 0), Record(1, 2, BubbleType::Ladybird, 0),
                       Record(4, 4, BubbleType::Copy, 0)};
    editor->mCreator.Init();
    editor->mCreator.LoadLevel(level.get());
    EXPECT_EQ(board->grid.Get(1, 2)->mBubbleInfo, level->bubbles[0]) << "bound to the level's own record";
    EXPECT_EQ(Cell(3, 2), "0:5") << "a second record of a cell replaces the first";
    EXPECT_EQ(Cover(1, 2), "26:0") << "covers are covers whatever their kind";
    EXPECT_EQ(Cover(3, 2) + "|" + Creator(1, 2) + "|" + Cell(4, 4), "16:0|27:0|2:0") << "creators by kind";
    EXPECT_EQ(log.Count("skipped the cell (12, 3) of kind 0"), 1);
    EXPECT_EQ(log.Count("skipped the cell (0, 100) of kind 0"), 1);
    EXPECT_EQ(Count(board->grid), 3);
    // Three bubbles at (1, 2), (3, 2) and (4, 4), two covers at (1, 2) and (3, 2), and one creator
    // at (1, 2) make six.
    EXPECT_EQ(Count(board->grid) + Count(board->gridCover) + Count(board->gridCreator), 6);

    // The pool's counts keep growing, so what one Init does is read as the difference between two
    // snapshots.
    const quillon::PrefabPoolCounts markersBefore = Counts(quillon::CrossBoardWidget::kTemplate);
    const quillon::PrefabPoolCounts viewsBefore = Counts(quillon::BubbleWidget::kTemplate);
    editor->mCreator.Init();
    const quillon::PrefabPoolCounts markersAfter = Counts(quillon::CrossBoardWidget::kTemplate);
    EXPECT_EQ(markersAfter.recycles - markersBefore.recycles, 950);
    EXPECT_EQ(markersAfter.spawns - markersBefore.spawns, 950);
    EXPECT_EQ(markersAfter.destroys, markersBefore.destroys) << "the same markers out of the pool again";
    // The six views placed by the level go back to the pool.
    EXPECT_EQ(Counts(quillon::BubbleWidget::kTemplate).recycles - viewsBefore.recycles, 6);
    EXPECT_EQ(Count(board->grid) + Count(board->gridCover) + Count(board->gridCreator), 0);
}

TEST_F(BoardTest, RandomColoursAreDrawnInCellOrderFromTheSeededStream) {
    // The cells are filled out of order on purpose. The collector walks row by row, so the results
    // come as (2, 0), (3, 0), (5, 0), (1, 1).
    Put(5, 0, 0, 99);
    Put(1, 1, 0, 99);
    Put(2, 0, 0, 3);
    Put(3, 0, BubbleType::Fusion, 99);
    const std::vector<int32_t> colors{4, 5, 6};
    engine::Random::InitState(77);
    const auto drawn = editor->mCreator.GetColorMakeBubbles(colors);
    // Seeding again with the same number replays the stream, so the two Range calls give the very
    // draws the collector made. The upper bound is exclusive, so the indices run from 0 to 2.
    engine::Random::InitState(77);
    const int32_t first = colors[static_cast<size_t>(engine::Random::Range(0, 3))];
    const int32_t second = colors[static_cast<size_t>(engine::Random::Range(0, 3))];
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], board->grid.Get(2, 0)->mBubbleInfo) << "other cells give their own records";
    // The Fusion cell comes before both random ones, so if it used up a draw, the colours expected
    // below would be off by one.
    EXPECT_EQ(drawn[1]->c, 99) << "only Normal cells are drawn";
    EXPECT_EQ(drawn[2]->c, first);
    EXPECT_EQ(drawn[3]->c, second);
    // Column times 100 plus row: 101 is the cell (1, 1), the last in cell order.
    EXPECT_EQ(drawn[3]->x * 100 + drawn[3]->y, 101);
    EXPECT_EQ(Cell(5, 0), "0:99") << "the board keeps the random colour";

    LEVEL level;
    level.bubbles = {Record(0, 0, 0, 1), Record(1, 0, 0, 2), Record(2, 0, BubbleType::IceCube, 0),
                     Record(3, 0, BubbleType::Cloud, 0), Record(4, 0, 999, 0)};
    // The score is computed from the level's records alone; this level is never loaded onto the
    // board.
    EXPECT_EQ(DoraraDezozid::GetStar1Score(level), 120);
}

}  // namespace
}  // namespace editortest
