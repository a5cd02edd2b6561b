// The level editor's board logic. The level being edited lies on a board in editor mode
// (CrossBoard: bubble, cover and creator layers of 10 columns by 100 rows; here rows count
// upward from 0 at the bottom and the odd rows are the short ones, columns 0 to 8), over
// a backdrop of one pooled marker per cell. It paints the brush into cells and erases
// them (one cell, the empty cells of a row, the neighbours or a diagonal), inserts and
// deletes pairs of rows, turns pointer positions into cells, moves and scales the board
// view, builds seven ready-made shapes, and collects the layers into level records.
//
// Its statics write the level package file (UTF-8 with a byte-order mark, the levels as
// {"target": [...]}, pretty-printed) where the package reader looks first, and keep the
// level clipboard, the same text holding one level.
//
// The scene controller (DoraraDezozidScene) owns one and calls it every frame. Cell views
// and markers come from the shared object pool and go back to it; the point lists of the
// modes are pooled. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/SharedList.h"
#include "engine/Camera.h"
#include "engine/Math.h"
#include "meta/BOARD_SHAPE.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/BubbleData.h"
#include "puzzle/board/BubbleGrid.h"
#include "puzzle/board/CrossBoard.h"

namespace quillon {

class BubbleWidget;
class CrossBoardWidget;

class DoraraDezozid {
public:
    using BubblePtr = std::shared_ptr<BubbleData::Bubble>;
    using LevelPtr = std::shared_ptr<BubbleData::LEVEL>;

    static constexpr int32_t kColumns = 10;
    static constexpr int32_t kRows = 100;
    static constexpr int32_t kMarkerCount = 950;  // the cells of the lattice's 100 rows
    static constexpr std::string_view kCellName = "bubble";
    static constexpr std::string_view kRubberName = "Rubber";
    static constexpr std::string_view kMarkerName = "EmptyBoard";
    static constexpr float kMoveStep = 5;
    static constexpr float kScaleStep = 0.1f;
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 1;
    static constexpr std::string_view kPackageFileSuffix = "_package.json";

    DoraraDezozid();

    // Fields, in this order.
    std::vector<engine::Ref<CrossBoardWidget>> mCrossBoardWidgets;  // the markers shown
    engine::Ref<CrossBoard> editCtrl;                               // the editor board
    // The cell of the last two-row insert or delete; (−1, −1) whenever no button is
    // held or a plain paint or erase ran.
    BlockPoint editPrevPoint{-1, -1};
    BubblePtr currentBubble;                  // the brush: `c` and `t` (x, y carry nothing)
    engine::Ref<engine::Camera> viewCamera;   // turns pointer positions into world points
    static inline std::string JsonLevelInfo;  // the level clipboard

    // ---- Board ------------------------------------------------------------------------

    // Odd rows short, the board emptied, a fresh brush (Normal, colour 0), fresh markers.
    void Init();
    // Every marker back to the pool.
    void ClearRecycleBoard();
    // One marker per lattice cell of rows 0 to 99.
    void DefaultBoardMake();
    // Places a level's cells on the board that Init emptied: bubbles in the bubble layer,
    // covers in the cover layer, creators in their kind's layer, each view bound to the
    // level's own record. A cell outside 10 × 100 is skipped with a log line.
    void LoadLevel(const BubbleData::LEVEL* currentLevel);
    // `viewCamera` = the engine camera of the UI camera, when there is one.
    void SetViewCamera();

    // ---- Painting and erasing ------------------------------------------------------------

    // The brush into one cell of `grid`: an empty cell gets a new view; two one-colour
    // Normal bubbles fuse into a two-colour one; anything else stays.
    void SetBubble(const BlockPoint& point, BubbleGrid& grid, int32_t depth);
    // SetBubble as the held Q, W, E or R modifier says (the first held in that order).
    void SetBubbles(const BlockPoint& point, BubbleGrid& grid, int32_t depth);
    // Empties one cell, its view back to the pool.
    void DeleteBubble(const BlockPoint& point, BubbleGrid& grid);
    // DeleteBubble as the held Q, W, E or R modifier says.
    void DeleteBubbles(const BlockPoint& point, BubbleGrid& grid);
    // The three cells of a diagonal through `point`, on or off the lattice.
    static void GetRightUpPoints(SharedList<BlockPoint>& list, const BlockPoint& point);
    static void GetRightDownPoints(SharedList<BlockPoint>& list, const BlockPoint& point);

    // Two empty rows at the point's row; everything from it up moves two rows up and what
    // rows 98 and 99 held is gone. Once per cell while the pointer stays on it.
    void AddTowLinesInGrid(const BlockPoint& point);
    // The point's row and the next go; everything above moves two rows down.
    void DeleteTowLinesInGrid(const BlockPoint& point);

    // ---- Input ------------------------------------------------------------------------

    // The frame's board input: mouse buttons (with X: the row operations), the arrows
    // (move and scale the board), Left Control and a digit (a shape).
    void OnBoardUpdate();
    void OnMouseLeftClick(const engine::Vector2& position);
    void OnMouseLeftDrag(const engine::Vector2& position);
    void OnMouseRightClick(const engine::Vector2& position);
    void OnMouseRightDrag(const engine::Vector2& position);
    // The cell under a screen position; false when it is outside the board's draw area
    // or there is no camera or board.
    bool PointerToCell(const engine::Vector2& position, BlockPoint& cell) const;

    // ---- Collecting -------------------------------------------------------------------

    // The bound records of the occupied cells, by row 0 to 99, then column 0 to 9.
    std::vector<BubblePtr> GetBubbles() const;
    // As GetBubbles, but a Normal cell of colour 99 gives a new record of a colour drawn
    // from `colors`.
    std::vector<BubblePtr> GetColorMakeBubbles(std::span<const int32_t> colors) const;
    // Covers and creators over an occupied bubble cell.
    std::vector<BubblePtr> GetCovers() const;
    std::vector<BubblePtr> GetCreators() const;
    // The match points of the level's bubbles, summed.
    static int32_t GetStar1Score(const BubbleData::LEVEL& level);

    // ---- Shapes -----------------------------------------------------------------------

    // Empties the board and builds shape 1 to 7 of random-colour bubbles, its size kept
    // within the shape's range; other values do nothing.
    void OnMakeBoard(BOARD_SHAPE shape, int32_t shapeSize);
    void MakeHexagon(int32_t shapeSize);
    void MakeTriangle(int32_t shapeSize);
    void MakeStar(int32_t shapeSize);
    void MakeCircle(int32_t shapeSize);
    void MakeDiamond(int32_t shapeSize);
    void MakeParallelogram(int32_t shapeSize);
    void MakeRectangle(int32_t shapeSize);
    static int32_t GetMinShapeSize(BOARD_SHAPE shape);
    static int32_t GetMaxShapeSize(BOARD_SHAPE shape);

    // ---- Package file and clipboard ---------------------------------------------------

    // Writes `level` into the loaded package and writes the package file: isUpdate
    // replaces the level at index (0 to count − 1); otherwise index −1 appends and 0 to
    // count inserts. The levels are renumbered. Throws (std::out_of_range,
    // std::invalid_argument, std::runtime_error) before anything changes when the index,
    // the package name or the write fails; the package in memory changes only once the
    // file is in place.
    static void Save(const LevelPtr& level, int32_t index, bool isUpdate);
    // The clipboard becomes the text of a package holding only `level`.
    static void CopyToJsonInfo(const LevelPtr& level);
    // A new record of the clipboard's level; none while the clipboard is empty.
    static LevelPtr ReadFromJsonInfo();
    // The file Save writes for the loaded package: the persistent data folder's "res/",
    // then the package folder and name, lower-cased, and "_package.json". Throws
    // std::invalid_argument for a name that is not letters, digits, '_' and '-'.
    static std::string PackageFilePath();

private:
    // The layer a brush kind paints into, and its depth.
    BubbleGrid* LayerOf(int32_t t, int32_t& depth) const;
    // A view under the draw parent at the cell, bound to `record`, named "bubble".
    BubbleWidget* MakeView(const BubblePtr& record, int32_t depth);
    // `record` into its cell of `grid` (a view the cell held goes back to the pool).
    void PlaceRecord(const BubblePtr& record, BubbleGrid& grid, int32_t depth);
    // Paints a record of colour `c` and kind `t` into one cell, as SetBubble paints the brush.
    void PaintCell(const BlockPoint& point, BubbleGrid& grid, int32_t depth, int32_t c, int32_t t);
    // Empties (k, r) in the three layers, then paints there what (k, from) holds.
    void MoveCell(int32_t k, int32_t r, int32_t from);
    void EmptyCell(int32_t k, int32_t r);
    // A shape cell of random colour; `rubber` skips occupied cells and names it "Rubber".
    void AddShapeCell(int32_t x, int32_t y, bool rubber);
    // A run of n cells centred on column 5, less `skipEnds` first and last cells.
    void AddRun(int32_t y, int32_t n, bool skipEnds, bool rubber);
    std::vector<BubblePtr> Collect(const BubbleGrid& layer, bool overBubble) const;
};

}  // namespace quillon
