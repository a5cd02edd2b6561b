// The editor board: markers, level cells, painting and erasing, the row operations, the
// pointer and the frame's board input, and the collectors.
#include "meta/DoraraDezozid.h"

#include <cmath>

#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "meta/CrossBoardWidget.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/loop/BubbleScore.h"
#include "toolkit/Camera.h"
#include "ui/OrlUI2DParent.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

using engine::Input;
using engine::KeyCode;
using BubbleData::Bubble;

constexpr int kPrimaryButton = 0;
constexpr int kSecondaryButton = 1;
// Its row is negative, so it equals no cell a row operation would act on and cannot hold one back.
constexpr BlockPoint kNoPoint{-1, -1};
// Pointer cells farther out reach no board cell by any mode; past this they are dropped
// before the modes add or subtract a cell to them.
constexpr int32_t kFarCell = 1000000;
// Local coordinates of the draw area beyond this are off it whatever the board's layout.
constexpr float kFarUnits = 1e9f;

// x ≥ 0, y from 0 to 99, x ≤ 9, and x ≤ 8 on the odd (short) rows.
bool IsOnLattice(int32_t x, int32_t y) {
    // Row 4 takes x from 0 to 9, row 5 only 0 to 8. The remainder is taken after y is known to be
    // at least 0, so a negative row never reaches it.
    return x >= 0 && y >= 0 && y < DoraraDezozid::kRows &&
           x < (y % 2 == 0 ? DoraraDezozid::kColumns : DoraraDezozid::kColumns - 1);
}
bool IsOnLattice(const BlockPoint& p) { return IsOnLattice(p.x, p.y); }

// Within the 10 × 100 cells a layer holds; a short row's column 9 included.
bool IsInLayers(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < DoraraDezozid::kColumns && y < DoraraDezozid::kRows;
}

void Recycle(BubbleWidget* view) {
    if (view) PrefabPoolExtensions::GreenRecycle(view->gameObject());
}

// At the cell's centre (rows upward), at the lattice's scale.
void Place(engine::Transform* t, const BlockPoint& point) {
    t->set_localPosition(BubblesFooter::coordinate.PuzzleToWorld(point, false));
    const float zoom = BubblesFooter::zoom;
    t->set_localScale({zoom, zoom, zoom});
}

enum class Mode { Cell, Row, Neighbors, RightUp, RightDown };

// The first held of Q, W, E and R.
Mode HeldMode() {
    // The order decides when several keys are down: with Q and E both held the mode is Row.
    if (Input::GetKey(KeyCode::Q)) return Mode::Row;
    if (Input::GetKey(KeyCode::W)) return Mode::Neighbors;
    if (Input::GetKey(KeyCode::E)) return Mode::RightUp;
    if (Input::GetKey(KeyCode::R)) return Mode::RightDown;
    return Mode::Cell;
}

// Calls `visit` for each cell a mode touches at `point`: the row's ten columns, the
// neighbours, a diagonal or the cell itself, on or off the lattice.
template <class Visit>
void ForModeCells(Mode mode, const BlockPoint& point, Visit&& visit) {
    // The common case ends here, before a point list is taken from the pool.
    if (mode == Mode::Cell) {
        visit(point);
        return;
    }
    if (mode == Mode::Row) {
        // Gives column 9 on short rows too; painting and erasing drop it with IsOnLattice.
        for (int32_t x = 0; x < DoraraDezozid::kColumns; ++x) visit(BlockPoint{x, point.y});
        return;
    }
    PooledList<BlockPoint> points;
    if (mode == Mode::Neighbors) BubblesFooter::GetNeighborPoints(point, *points);
    if (mode == Mode::RightUp) DoraraDezozid::GetRightUpPoints(*points, point);
    if (mode == Mode::RightDown) DoraraDezozid::GetRightDownPoints(*points, point);
    for (int32_t i = 0; i < points->Count(); ++i) visit((*points)[i]);
}

// 0 or 1 for any row, negative ones included.
int32_t Parity(int32_t y) { return y & 1; }

// Toward zero, as the draw area is tested; false for a value off every area.
bool Truncate(float v, int32_t& out) {
    // The first test is false only for NaN. Both limits are checked before the cast, because
    // converting a float that int32_t cannot hold is undefined.
    if (!(v == v) || v >= kFarUnits || v <= -kFarUnits) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// The brush exists from the start, since painting and the drags read it without a null test.
DoraraDezozid::DoraraDezozid() : currentBubble(std::make_shared<Bubble>()) {}

// ---- Board ---------------------------------------------------------------------------

void DoraraDezozid::Init() {
    // Must come before the markers are made: Place asks this shared coordinate object for each
    // position, and so do the cell views and the pointer lookup later.
    BubblesFooter::coordinate.mIsEven = false;
    if (CrossBoard* board = editCtrl.get()) board->Init();
    currentBubble = std::make_shared<Bubble>();
    // The old markers go back first, so the new set can reuse them and the list never holds two
    // backdrops.
    ClearRecycleBoard();
    DefaultBoardMake();
}

void DoraraDezozid::ClearRecycleBoard() {
    for (const engine::Ref<CrossBoardWidget>& marker : mCrossBoardWidgets) {
        // A reference whose marker no longer exists is passed over; the list is emptied afterwards
        // either way.
        if (CrossBoardWidget* m = marker.get()) PrefabPoolExtensions::GreenRecycle(m->gameObject());
    }
    mCrossBoardWidgets.clear();
}

void DoraraDezozid::DefaultBoardMake() {
    const CrossBoard* board = editCtrl.get();
    engine::GameObject* parent = board ? board->editorBoard.get() : nullptr;
    if (!parent) return;
    mCrossBoardWidgets.reserve(kMarkerCount);
    for (int32_t y = 0; y < kRows; ++y) {
        // The lattice test ends each row by itself: ten markers on an even row, nine on an odd
        // one, so 50 × 10 + 50 × 9 = 950 in all.
        for (int32_t x = 0; IsOnLattice(x, y); ++x) {
            CrossBoardWidget* marker = CrossBoardWidget::Create(parent);
            // Without the template every further spawn fails the same way.
            if (!marker) return;
            marker->gameObject()->set_name(kMarkerName);
            Place(marker->transform(), {x, y});
            marker->SetData();
            mCrossBoardWidgets.emplace_back(marker);
        }
    }
}

void DoraraDezozid::LoadLevel(const BubbleData::LEVEL* currentLevel) {
    CrossBoard* board = editCtrl.get();
    if (!currentLevel || !board) return;
    for (const BubblePtr& record : currentLevel->bubbles) PlaceRecord(record, board->grid, CrossBoard::kBubbleDepth);
    for (const BubblePtr& record : currentLevel->covers) PlaceRecord(record, board->gridCover, CrossBoard::kCoverDepth);
    for (const BubblePtr& record : currentLevel->creators) {
        if (!record) continue;
        int32_t depth = 0;
        // LayerOf returns null only without a board, which was ruled out above. The kind alone
        // picks the layer here, so a record that is neither creator nor cover goes into the bubble
        // layer.
        PlaceRecord(record, *LayerOf(record->t, depth), depth);
    }
}

void DoraraDezozid::SetViewCamera() {
    // Without a UI camera the previous `viewCamera` stays; while there is none, PointerToCell
    // finds no cell.
    if (const toolkit::Camera* ui = OrlUI2DParent::UICamera.get()) viewCamera = ui->cachedCamera();
}

BubbleGrid* DoraraDezozid::LayerOf(int32_t t, int32_t& depth) const {
    CrossBoard* board = editCtrl.get();
    if (!board) return nullptr;
    // Creator is asked before cover, so a kind that both tests accept lands in the creator layer.
    // Everything left over is a bubble.
    if (CrossBoard::IsCreatorType(t)) {
        depth = CrossBoard::kCreatorDepth;
        return &board->gridCreator;
    }
    if (CrossBoard::IsCoverType(t)) {
        depth = CrossBoard::kCoverDepth;
        return &board->gridCover;
    }
    depth = CrossBoard::kBubbleDepth;
    return &board->grid;
}

// Only makes the view; the caller must enter it in a grid, or no erase will find it and return it
// to the pool. Null when the board, its draw parent or the pooled view is missing.
BubbleWidget* DoraraDezozid::MakeView(const BubblePtr& record, int32_t depth) {
    const CrossBoard* board = editCtrl.get();
    engine::GameObject* parent = board ? board->drawBoard.get() : nullptr;
    if (!parent) return nullptr;
    BubbleWidget* view = BubbleWidget::Create(parent);
    if (!view) return nullptr;
    view->gameObject()->set_name(kCellName);
    Place(view->transform(), {record->x, record->y});
    view->SetData(record, BubbleState::Stay, depth);
    return view;
}

void DoraraDezozid::PlaceRecord(const BubblePtr& record, BubbleGrid& grid, int32_t depth) {
    if (!record) return;
    // Checks against the full 10 × 100 rectangle, not the lattice, so a record in column 9 of a
    // short row is still placed.
    if (!IsInLayers(record->x, record->y)) {
        FWDebugUtil::LogWarning("[DoraraDezozid] skipped the cell ({0}, {1}) of kind {2}: the editor board has 10 "
                                "columns and 100 rows",
                                record->x, record->y, record->t);
        return;
    }
    // A second record for one cell replaces the first, whose view would stay on no cell.
    DeleteBubble({record->x, record->y}, grid);
    if (BubbleWidget* view = MakeView(record, depth)) grid.Set(record->x, record->y, view);
}

// ---- Painting and erasing --------------------------------------------------------------

void DoraraDezozid::SetBubble(const BlockPoint& point, BubbleGrid& grid, int32_t depth) {
    PaintCell(point, grid, depth, currentBubble->c, currentBubble->t);
}

void DoraraDezozid::PaintCell(const BlockPoint& point, BubbleGrid& grid, int32_t depth, int32_t c, int32_t t) {
    // Tests the grid's bounds and not the lattice, which lets MoveCell carry column 9 of a short
    // row. Callers that want lattice cells only must check first, as SetBubbles does.
    if (!grid.Contains(point.x, point.y)) return;
    // Each paint builds its own record, so a cell never shares one with the brush or with the cell
    // it was copied from, and a level record bound by LoadLevel is not altered by a fusion.
    const auto record = [&](int32_t code) {
        auto made = std::make_shared<Bubble>();
        made->x = point.x;
        made->y = point.y;
        made->c = code;
        made->t = t;
        return made;
    };
    BubbleWidget* held = grid.Get(point.x, point.y);
    if (!held) {
        if (BubbleWidget* view = MakeView(record(c), depth)) grid.Set(point.x, point.y, view);
        return;
    }
    const Bubble* occupant = held->mBubbleInfo.get();
    // From here on the cell is occupied, and only a Normal brush over a Normal bubble can change
    // it.
    if (t != BubbleType::Normal || !occupant || occupant->t != BubbleType::Normal) return;
    const int32_t o = occupant->c;
    // A random-colour brush, an occupant that already has two colours, and the same colour again
    // all leave the cell as it is.
    if (c == CrossBoard::cRandomColor || o >= CrossBoard::cTwoColorMin || o == c) return;
    int32_t code = c;
    // The lower colour becomes the units and the higher colour plus one the tens, so the order of
    // painting does not matter: 2 over 5 gives 2 + 10 × 6 = 62, and 5 over 2 gives 2 + 10 × 6 =
    // 62. A brush code above 8 that is higher than the occupant's is no single colour to fuse, so
    // it replaces the occupant unchanged.
    if (c < o) {
        code = c + 10 * (o + 1);
    } else if (c <= 8) {
        code = o + 10 * (c + 1);
    }
    // The view stays in its cell and is only bound to the new record, so the grid needs no update.
    held->SetData(record(code), BubbleState::Stay, depth);
}

void DoraraDezozid::SetBubbles(const BlockPoint& point, BubbleGrid& grid, int32_t depth) {
    // Read once, so that all cells of this call follow the same mode.
    const Mode mode = HeldMode();
    // One cell is painted occupied or not; the modes fill only empty cells.
    ForModeCells(mode, point, [&](const BlockPoint& p) {
        // The modes also give points beyond the edges, so each one is checked. Skipping occupied
        // cells means that a row or diagonal stroke never fuses colours; only single-cell painting
        // does.
        if (IsOnLattice(p) && (mode == Mode::Cell || !grid.Get(p.x, p.y))) SetBubble(p, grid, depth);
    });
}

void DoraraDezozid::DeleteBubble(const BlockPoint& point, BubbleGrid& grid) {
    BubbleWidget* view = grid.Get(point.x, point.y);
    if (!view) return;
    // The cell is cleared before the view is recycled, so the grid never points at a view the pool
    // may hand out again.
    grid.Clear(point.x, point.y);
    Recycle(view);
}

void DoraraDezozid::DeleteBubbles(const BlockPoint& point, BubbleGrid& grid) {
    ForModeCells(HeldMode(), point, [&](const BlockPoint& p) {
        if (IsOnLattice(p)) DeleteBubble(p, grid);
    });
}

void DoraraDezozid::GetRightUpPoints(SharedList<BlockPoint>& list, const BlockPoint& point) {
    // The column offset depends on the row's parity: from (4, 2) the other two cells are (4, 1)
    // and (3, 3), from (4, 3) they are (5, 2) and (4, 4). Points are appended, and the list is not
    // cleared first.
    const int32_t odd = Parity(point.y);
    list.Add(point);
    list.Add({point.x + odd, point.y - 1});
    list.Add({point.x - 1 + odd, point.y + 1});
}

void DoraraDezozid::GetRightDownPoints(SharedList<BlockPoint>& list, const BlockPoint& point) {
    // The mirror of GetRightUpPoints: from (4, 2) the other two cells are (3, 1) and (4, 3), from
    // (4, 3) they are (4, 2) and (5, 4).
    const int32_t odd = Parity(point.y);
    list.Add(point);
    list.Add({point.x - 1 + odd, point.y - 1});
    list.Add({point.x + odd, point.y + 1});
}

// Every cell of the three layers is emptied and moved, whatever its bubble and whether
// its column belongs to its row (a parallelogram cell does not): so a row operation
// leaves nothing behind and copies nothing twice, and the brush is not touched.
void DoraraDezozid::EmptyCell(int32_t k, int32_t r) {
    // Used without a null test: both row operations check `editCtrl` before they start.
    CrossBoard* board = editCtrl.get();
    const BlockPoint cell{k, r};
    DeleteBubble(cell, board->grid);
    DeleteBubble(cell, board->gridCover);
    DeleteBubble(cell, board->gridCreator);
}

void DoraraDezozid::MoveCell(int32_t k, int32_t r, int32_t from) {
    // Emptying comes first so that PaintCell finds a free cell and copies the code as it is; over
    // a remaining Normal bubble it would fuse the two colours or keep the old one.
    EmptyCell(k, r);
    // A source row outside the board means there is nothing to copy, and the cell stays empty. The
    // row operations rely on this for their new rows and for the top of the board.
    if (from < 0 || from >= kRows) return;
    CrossBoard* board = editCtrl.get();
    const struct {
        BubbleGrid* layer;
        int32_t depth;
    } layers[] = {{&board->gridCreator, CrossBoard::kCreatorDepth},
                  {&board->gridCover, CrossBoard::kCoverDepth},
                  {&board->grid, CrossBoard::kBubbleDepth}};
    for (const auto& [layer, depth] : layers) {
        const BubbleWidget* source = layer->Get(k, from);
        if (const Bubble* info = source ? source->mBubbleInfo.get() : nullptr) {
            // Copies colour and kind into a new record and view. The source cell keeps its own
            // until its turn comes to be emptied.
            PaintCell({k, r}, *layer, depth, info->c, info->t);
        }
    }
}

void DoraraDezozid::AddTowLinesInGrid(const BlockPoint& point) {
    // The click handlers run in every frame the button is down, so without this test a held button
    // would insert two more rows each frame.
    if (point == editPrevPoint) return;
    editPrevPoint = point;
    if (point.y < 0 || point.y >= kRows || !editCtrl) return;
    // Runs from the top down so that each source row is read before it is overwritten. For row 10,
    // row 99 takes 97 and so on down to 12, which takes 10, then 11 and 10 are emptied. Upward,
    // row 14 would get the copy just written into 12. A shift of two also keeps long rows on long
    // rows.
    for (int32_t r = kRows - 1; r >= point.y; --r) {
        for (int32_t k = 0; k < kColumns; ++k) MoveCell(k, r, r >= point.y + 2 ? r - 2 : -1);
    }
}

void DoraraDezozid::DeleteTowLinesInGrid(const BlockPoint& point) {
    if (point == editPrevPoint) return;
    editPrevPoint = point;
    if (point.y < 0 || point.y >= kRows || !editCtrl) return;
    // Runs upward, because each row takes its content from two rows above, which must still be
    // untouched. For row 10, row 10 takes 12 and 11 takes 13; rows 98 and 99 ask for 100 and 101
    // and end up empty.
    for (int32_t r = point.y; r < kRows; ++r) {
        for (int32_t k = 0; k < kColumns; ++k) MoveCell(k, r, r + 2);
    }
}

// ---- Input ---------------------------------------------------------------------------

bool DoraraDezozid::PointerToCell(const engine::Vector2& position, BlockPoint& cell) const {
    const engine::Camera* camera = viewCamera.get();
    const CrossBoard* board = editCtrl.get();
    const engine::GameObject* top = board ? board->TopSticker.get() : nullptr;
    const engine::GameObject* draw = board ? board->drawBoard.get() : nullptr;
    if (!camera || !top || !draw) return false;
    const engine::Vector3 world = camera->ScreenToWorldPoint({position.x, position.y, 0});
    // Two local spaces are used: the draw area is tested in that of `TopSticker`, while the cell
    // is worked out further down in that of `drawBoard`.
    const engine::Vector3 inTop = top->transform()->InverseTransformPoint(world);
    int32_t x = 0;
    int32_t y = 0;
    if (!Truncate(inTop.x, x) || !Truncate(inTop.y, y)) return false;
    const engine::RectInt& area = board->mDrawArea;
    // The upper edges are exclusive. Because the values were cut toward zero, -0.5 counts as 0
    // here.
    if (x < area.xMin() || x >= area.xMax() || y < area.yMin() || y >= area.yMax()) return false;
    const BlockPoint found =
        BubblesFooter::coordinate.WorldToPuzzle(draw->transform()->InverseTransformPoint(world), false);
    // Widened to 64 bits first, since the absolute value of the smallest int32_t does not fit in
    // 32 bits.
    if (std::abs(static_cast<int64_t>(found.x)) > kFarCell || std::abs(static_cast<int64_t>(found.y)) > kFarCell) {
        return false;
    }
    // Written only on success; on a false return the caller's cell is unchanged.
    cell = found;
    return true;
}

void DoraraDezozid::OnBoardUpdate() {
    const engine::Vector2 position = Input::mousePosition();
    // The primary button wins when both are held.
    if (Input::GetMouseButton(kPrimaryButton)) {
        if (Input::GetKey(KeyCode::X)) {
            OnMouseLeftClick(position);
        } else {
            OnMouseLeftDrag(position);
            // Forgetting the cell lets a row operation run on it again as soon as X is pressed,
            // without releasing the button.
            editPrevPoint = kNoPoint;
        }
    } else if (Input::GetMouseButton(kSecondaryButton)) {
        if (Input::GetKey(KeyCode::X)) {
            OnMouseRightClick(position);
        } else {
            OnMouseRightDrag(position);
            editPrevPoint = kNoPoint;
        }
    } else {
        editPrevPoint = kNoPoint;
    }

    if (CrossBoard* board = editCtrl.get()) {
        engine::Transform* t = board->transform();
        const engine::Vector3 scale = t->localScale();
        // Held keys act in every frame. Down and Up return at once, so they win over scaling and
        // no shape is built in that frame.
        if (Input::GetKey(KeyCode::DownArrow)) {
            t->set_localPosition(t->localPosition() + engine::Vector3{0, -kMoveStep, 0});
            return;
        }
        if (Input::GetKey(KeyCode::UpArrow)) {
            t->set_localPosition(t->localPosition() + engine::Vector3{0, kMoveStep, 0});
            return;
        }
        if (Input::GetKey(KeyCode::LeftArrow)) {
            // Returns only when it really shrinks the board; at the lower limit the shape keys
            // below are still read. The Right arrow never returns, so they are read after it too.
            if (scale.x > kMinScale) {
                t->set_localScale({scale.x - kScaleStep, scale.y - kScaleStep, scale.z - kScaleStep});
                return;
            }
        } else if (Input::GetKey(KeyCode::RightArrow)) {
            if (scale.x < kMaxScale) t->set_localScale({scale.x + kScaleStep, scale.y + kScaleStep, scale.z + kScaleStep});
        }
    }

    // Both keys must go down in this frame: a held Control and a later digit build nothing.
    if (!Input::GetKeyDown(KeyCode::LeftControl)) return;
    for (int32_t digit = 1; digit <= 7; ++digit) {
        // Relies on the digit key codes following Alpha0 in order, and on the shape values 1 to 7
        // matching the digits. The lowest digit pressed wins, and its shape is built at its
        // largest size.
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + digit))) {
            const auto shape = static_cast<BOARD_SHAPE>(digit);
            OnMakeBoard(shape, GetMaxShapeSize(shape));
            return;
        }
    }
}

void DoraraDezozid::OnMouseLeftClick(const engine::Vector2& position) {
    BlockPoint cell;
    // No lattice test is needed, since the row operations use only the row of the cell and check
    // its range themselves.
    if (PointerToCell(position, cell)) AddTowLinesInGrid(cell);
}

void DoraraDezozid::OnMouseRightClick(const engine::Vector2& position) {
    BlockPoint cell;
    if (PointerToCell(position, cell)) DeleteTowLinesInGrid(cell);
}

void DoraraDezozid::OnMouseLeftDrag(const engine::Vector2& position) {
    BlockPoint cell;
    // The pointed cell itself must be on the lattice, even for the modes that paint around it.
    // Success also means that the board exists.
    if (!PointerToCell(position, cell) || !IsOnLattice(cell)) return;
    CrossBoard* board = editCtrl.get();
    const int32_t t = currentBubble->t;
    const BubbleWidget* under = board->grid.Get(cell.x, cell.y);
    const Bubble* bubble = under ? under->mBubbleInfo.get() : nullptr;
    // Creators and covers sit on a one-cell bubble; a leaf only on a plain one.
    const bool holdsCreator = bubble && !CrossBoard::IsLargeGridBalloon(bubble) && !CrossBoard::IsWingBalloon(bubble) &&
                              !CrossBoard::IsBossAIBubble(bubble);
    if (CrossBoard::IsCreatorType(t)) {
        // Only the pointed cell is tested. The modes may put creators over cells without a bubble,
        // and GetCreators leaves those out; covers and GetCovers work the same way.
        if (holdsCreator) SetBubbles(cell, board->gridCreator, CrossBoard::kCreatorDepth);
        return;
    }
    if (CrossBoard::IsCoverType(t)) {
        if (!holdsCreator || CrossBoard::IsGhostType(bubble)) return;
        if (t == BubbleType::Leaves && bubble->t != BubbleType::Normal) return;
        SetBubbles(cell, board->gridCover, CrossBoard::kCoverDepth);
        return;
    }
    SetBubbles(cell, board->grid, CrossBoard::kBubbleDepth);
}

void DoraraDezozid::OnMouseRightDrag(const engine::Vector2& position) {
    BlockPoint cell;
    // Unlike painting, erasing accepts a pointed cell off the lattice: with Q held, column 9 of a
    // short row still clears that row.
    if (!PointerToCell(position, cell)) return;
    int32_t depth = 0;
    // Only the layer of the brush's kind is erased. A cover or creator left above an erased bubble
    // stays on the board but is no longer collected.
    if (BubbleGrid* layer = LayerOf(currentBubble->t, depth)) DeleteBubbles(cell, *layer);
}

// ---- Collecting ------------------------------------------------------------------------

std::vector<DoraraDezozid::BubblePtr> DoraraDezozid::Collect(const BubbleGrid& layer, bool overBubble) const {
    std::vector<BubblePtr> out;
    const CrossBoard* board = editCtrl.get();
    if (!board) return out;
    for (int32_t y = 0; y < kRows; ++y) {
        // Goes through all ten columns on short rows as well, so cells off the lattice are
        // collected too.
        for (int32_t x = 0; x < kColumns; ++x) {
            const BubbleWidget* view = layer.Get(x, y);
            // The result shares the records bound to the views, so a caller that changes one
            // changes the board. With `overBubble` the same cell of the bubble layer must be
            // occupied.
            if (view && view->mBubbleInfo && (!overBubble || board->grid.Get(x, y))) out.push_back(view->mBubbleInfo);
        }
    }
    return out;
}

std::vector<DoraraDezozid::BubblePtr> DoraraDezozid::GetBubbles() const {
    const CrossBoard* board = editCtrl.get();
    return board ? Collect(board->grid, false) : std::vector<BubblePtr>();
}

std::vector<DoraraDezozid::BubblePtr> DoraraDezozid::GetColorMakeBubbles(std::span<const int32_t> colors) const {
    std::vector<BubblePtr> out = GetBubbles();
    // With no colours to draw from, the random cells keep their code.
    if (colors.empty()) return out;
    for (BubblePtr& bubble : out) {
        if (bubble->t != BubbleType::Normal || bubble->c != CrossBoard::cRandomColor) continue;
        // Copied before the colour is set, because the record belongs to the board: the cell there
        // stays random, and each call draws again.
        auto drawn = std::make_shared<Bubble>(*bubble);
        drawn->c = colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(colors.size())))];
        bubble = std::move(drawn);
    }
    return out;
}

std::vector<DoraraDezozid::BubblePtr> DoraraDezozid::GetCovers() const {
    const CrossBoard* board = editCtrl.get();
    return board ? Collect(board->gridCover, true) : std::vector<BubblePtr>();
}

std::vector<DoraraDezozid::BubblePtr> DoraraDezozid::GetCreators() const {
    const CrossBoard* board = editCtrl.get();
    return board ? Collect(board->gridCreator, true) : std::vector<BubblePtr>();
}

int32_t DoraraDezozid::GetStar1Score(const BubbleData::LEVEL& level) {
    int32_t score = 0;
    for (const BubblePtr& bubble : level.bubbles) {
        // Only the kind counts, not the colour. Null records add nothing, and covers and creators
        // are not part of the sum.
        if (bubble) score += BubbleScore::GetMatchScore(bubble->t);
    }
    return score;
}

}  // namespace quillon
