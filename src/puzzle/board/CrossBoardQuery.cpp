// The board's queries: floating bubbles, colours near the lower edge, shot collisions,
// landing cells for jumping monsters, counts and lists by kind. Each borrows its scratch
// lists from the list pools for the length of the call.
#include <algorithm>
#include <array>
#include <cmath>

#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/FrameMatrix.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

using Views = PooledList<engine::Ref<BubbleWidget>>;
using Points = PooledList<BlockPoint>;

// The column below which the shooter stands.
constexpr int32_t kShooterColumn = 5;

// A bubble in flight counts as being in place. States such as Match, Drop and Cloud do not, and
// the queries below use this one test to skip them.
bool IsSettled(const BubbleWidget* view) {
    return view->mBubbleState == BubbleState::Stay || view->mBubbleState == BubbleState::Fly;
}

// Board rows of `units` board units, rounded up; none without a row pitch.
int32_t RowsOf(double units) {
    // Written as a negated comparison so that a NaN pitch is refused along with zero and negative
    // ones.
    const double pitch = Coordinate::SizeY();
    if (!(pitch > 0)) return 0;
    // 500 units at a pitch of 57 are 8.77 rows and count as 9. A NaN from the units fails the self
    // comparison below and gives 0 before any conversion.
    const double rows = std::ceil(units / pitch);
    constexpr double kLimit = 1e9;
    return rows == rows ? static_cast<int32_t>(std::clamp(rows, -kLimit, kLimit)) : 0;
}

// The second colour counts from 10 up, as every colour query of the board reads it.
bool HasSecondColor(int32_t c) { return c > 9; }

bool HasColor(int32_t c, int32_t color) {
    // A single colour is compared whole. It must not be split first, as a value up to 9 has no
    // second part to match.
    if (!HasSecondColor(c)) return c == color;
    return CrossBoard::FirstColor(c) == color || CrossBoard::SecondColor(c) == color;
}

// Keeps the list free of duplicates and in the order in which the colours were first met.
void AddOnce(CrossBoard::ColorList& list, int32_t color) {
    if (!list.Contains(color)) list.Add(color);
}

void AddColors(CrossBoard::ColorList& list, int32_t c) {
    AddOnce(list, CrossBoard::FirstColor(c));
    if (HasSecondColor(c)) AddOnce(list, CrossBoard::SecondColor(c));
}

// A chain of holds does not pass a balloon, wood or ice proxy that is about to break.
bool IsBrokenProxy(const BubbleWidget* view) {
    // Both conditions are needed: a damaged bubble that is not a proxy still passes the hold on.
    return view->mBrokenState == BrokenState::Damage && CrossBoard::IsBoxingBubble(view->mBubbleInfo->t);
}

// Anchors of their own wherever they are: a monster's body, a worm, a cloud.
bool IsAnchorKind(int32_t t) { return t == BubbleType::BoxingAI || t == BubbleType::Worm || t == BubbleType::Cloud; }

// A shot segment against the cells around its midpoint: the cells that may touch it.
struct ShotProbe {
    // The probe keeps a reference to the frames, so they must outlive it. Only cells around the
    // midpoint are examined, so the segment has to be short compared with a cell.
    ShotProbe(const CrossBoard& board, const CrossBoard::ShotFrames& shotFrames, const engine::Vector3& startPos,
              const engine::Vector3& endPos)
        : frames(shotFrames), start(startPos), end(endPos) {
        const engine::Vector3 mid = (startPos + endPos) * 0.5f;
        // The segment is given in the top frame, while cells are reckoned in the lattice's own
        // frame, hence the conversion before the lookup.
        const BlockPoint cell = BubblesFooter::coordinate.WorldToPuzzle(frames.ToLattice(board, mid), true);
        // A midpoint more than a cell off the layers has no cell around it.
        if (cell.x < -1 || cell.y < -1 || cell.x > board.mBoardWidth || cell.y > board.mBoardHeight) return;
        // A cheap lookup that spares the neighbour list and the distance tests while a shot
        // crosses empty space.
        if (!board.HasViewsAround(cell)) return;
        BubblesFooter::NeighborArray neighbors;
        count = BubblesFooter::GetNeighborPoints(cell, neighbors);
        std::copy_n(neighbors.begin(), count, around.begin());
        around[static_cast<size_t>(count++)] = cell;
    }
    // Whether the view's centre lies within the radius of the segment.
    bool Touches(const BubbleWidget* view) const {
        // Segment, view centre and radius are all compared in the top frame; a view's world
        // position would not fit here.
        return BubblesFooter::GetDistancePointToLine(frames.ViewInTop(view), start, end) <= frames.radius;
    }

    const CrossBoard::ShotFrames& frames;
    engine::Vector3 start;
    engine::Vector3 end;
    // The neighbours, then the midpoint's own cell.
    std::array<BlockPoint, 7> around{};
    int32_t count = 0;
};

}  // namespace

// Each view found overwrites the result, so this relies on ScanRows going upwards through the
// rows. An empty board and one filled in row 0 alone both give 0.
int32_t CrossBoard::GetHighY() const {
    int32_t high = 0;
    ScanRows(grid, 0, mBoardLastCols, [&high](BubbleWidget*, int32_t, int32_t y) { high = y; });
    return high;
}

int32_t CrossBoard::GetGridAreaY() const {
    return RowsOf(static_cast<double>(mDrawArea.yMax()) - mDrawFirstY);
}

int32_t CrossBoard::GetBoardAreaY() const {
    // The upper edge is held at 0 or more after the inset is taken off, before the start of the
    // free zone is subtracted.
    return RowsOf(static_cast<double>(std::max(0, mDrawArea.yMax() - kBoardAreaTopInset)) - mDrawFirstY);
}

int32_t CrossBoard::ScreenStartRow(int32_t offset, bool isInScreen) const {
    if (!isInScreen) return 0;
    // With the highest row at 30, an offset of 2 and 12 rows on the screen, the scan starts at row
    // 16. A short board starts at row 0.
    return std::max(GetHighY() - offset - GetGridAreaY(), 0);
}

// Finds the bubbles that hang on nothing by marking them in mBubbleState: anchors become Link, the
// rest Unlink, and links spread to their neighbours. What is still Unlink goes into the list. The
// states are unreliable for other code until the last scan has put them back.
void CrossBoard::GetUnLinkBubble(ViewList& unLinklist, int32_t parkingY) {
    const int32_t stopRow = std::max(parkingY, mBoardLastCols);
    // The links are walked in waves, the ones found while a wave is walked making the
    // next: the order of one growing list, with scratch no longer than a wave. They live
    // only for this call, so plain pointers serve.
    PooledList<BubbleWidget*> first;
    PooledList<BubbleWidget*> second;
    SharedList<BubbleWidget*>* wave = &*first;
    SharedList<BubbleWidget*>* next = &*second;
    ScanRows(grid, 0, stopRow, [this, wave](BubbleWidget* view, int32_t x, int32_t y) {
        // Row 0 holds a bubble that is settled, while roped cells and anchor kinds count whatever
        // their state.
        if ((y == 0 && IsSettled(view)) || IsRoped(x, y) || IsAnchorKind(view->mBubbleInfo->t)) {
            view->mBubbleState = BubbleState::Link;
            // A bubble being added to the wave is already marked Link, so a neighbour that reaches
            // it later does not add it again.
            wave->Add(view);
        } else if (view->mBubbleState != BubbleState::Match) {
            view->mBubbleState = BubbleState::Unlink;
        }
    });
    BubblesFooter::NeighborArray around;
    while (wave->Count() > 0) {
        for (int i = 0; i < wave->Count(); ++i) {
            BubbleWidget* link = (*wave)[i];
            const BlockPoint at = link->GetIsPoint();
            // With A in row 0, B touching A, and C apart from both, the first wave is A, the
            // second is B, and C keeps Unlink and is reported.
            const int32_t n = BubblesFooter::GetNeighborPoints(at, around);
            bool touches = false;
            for (int32_t k = 0; k < n; ++k) {
                BubbleWidget* neighbor = Get(around[static_cast<size_t>(k)]);
                if (!neighbor || IsBrokenProxy(neighbor)) continue;
                touches = true;
                // Only an Unlink bubble is taken on and it changes at once, so each one enters a
                // wave at most once and the walk must end. A matched bubble keeps its Match state,
                // so it passes no hold on.
                if (neighbor->mBubbleState == BubbleState::Unlink) {
                    neighbor->mBubbleState = BubbleState::Link;
                    next->Add(neighbor);
                }
            }
            // A rope holds only a bubble that touches another.
            if (!touches && IsRoped(at.x, at.y)) link->mBubbleState = BubbleState::Unlink;
        }
        // The walked list is emptied and swapped to collect the next wave. New links go to the
        // other list, so the one being walked does not grow under the loop.
        wave->Clear();
        std::swap(wave, next);
    }
    // Linked and unlinked bubbles both return to Stay, so one that came in as Fly also leaves as
    // Stay. Matched bubbles outside the anchors keep their state.
    ScanRows(grid, 0, stopRow, [&unLinklist](BubbleWidget* view, int32_t, int32_t) {
        if (view->mBubbleState == BubbleState::Link) {
            view->mBubbleState = BubbleState::Stay;
        } else if (view->mBubbleState == BubbleState::Unlink) {
            unLinklist.Add(view);
            view->mBubbleState = BubbleState::Stay;
        }
    });
}

// A cloud drifts free when no cell around it holds a settled bubble. The neighbours' states are
// read as they stand, so this must not run in the middle of GetUnLinkBubble's marking.
void CrossBoard::GetUnLinkCloud(ViewList& list) const {
    Points around;
    for (const engine::Ref<BubbleWidget>& entry : mCloudBubbles) {
        BubbleWidget* cloud = entry.get();
        if (!cloud) continue;
        around->Clear();
        BubblesFooter::GetNeighborPoints(cloud->GetIsPoint(), *around);
        bool held = false;
        // One settled neighbour is enough, so the search stops at the first.
        for (int k = 0; k < around->Count() && !held; ++k) {
            const BubbleWidget* neighbor = Get((*around)[k]);
            held = neighbor && IsSettled(neighbor);
        }
        if (!held) list.Add(cloud);
    }
}

void CrossBoard::GetCloudBubbles(ViewList& list) const {
    for (const engine::Ref<BubbleWidget>& entry : mCloudBubbles) {
        BubbleWidget* cloud = entry.get();
        // Being on the cloud list is not enough: the view must also be in the Cloud state at this
        // moment.
        if (cloud && cloud->mBubbleState == BubbleState::Cloud) list.Add(cloud);
    }
}

// Gathers the colours that can still be useful, looking near the lower edge first. With the
// highest row at 20 and a count of 8 it reads from row 12 up, and goes to rows 0 to 11 if that
// gave no colour.
void CrossBoard::GetRemainColor(ColorList& list, int32_t calculateColorLineCount) const {
    const int32_t s = GetHighY() - calculateColorLineCount;
    const int32_t start = s < 1 ? 0 : s;
    const auto count = [&list](const BubbleWidget* view) {
        if (IsColorType(view->mBubbleInfo->t) && IsSettled(view)) AddColors(list, view->mBubbleInfo->c);
    };
    ScanRows(grid, start, mBoardLastCols, [&count](BubbleWidget* view, int32_t, int32_t) { count(view); });
    // When s is 0 or less the first scan began at row 0 and has already seen the whole board.
    if (list.Count() > 0 || s <= 0) return;
    // Nothing near the edge: every row above it, empty rows or not.
    for (int32_t y = 0; y < start; ++y) {
        for (int32_t x = 0; x < mBoardWidth; ++x) {
            if (const BubbleWidget* view = grid.Get(x, y)) count(view);
        }
    }
}

// Collects the colours of bubbles that a shot can reach and that already have a neighbour of the
// same colour. It works in two steps: a flood through free cells finds the edge, then each edge
// bubble is compared with its neighbours.
void CrossBoard::GetEdgeColors(ColorList& list, int32_t calculateColorLineCount, bool isShooter) const {
    const int32_t high = GetHighY();
    // With the highest row at 20 and a count of 8, the flood and the edge stay within rows 12 to
    // 20.
    const int32_t low = std::max(0, high - calculateColorLineCount);
    const auto inRows = [low, high](int32_t y) { return y >= low && y <= high; };
    Points flood;
    Views edges;
    Views neighbors;
    PooledList<int32_t> allEdge;
    Points around;
    // The free cells the shooter sees, from below the middle of the lowest row; the
    // bubbles beside them form the edge.
    flood->Add({kShooterColumn, high});
    // The list is both the queue and the record of visited cells: it grows while it is walked, and
    // the loop ends when no new free cell turns up.
    for (int i = 0; i < flood->Count(); ++i) {
        around->Clear();
        BubblesFooter::GetNeighborPoints((*flood)[i], *around);
        for (int k = 0; k < around->Count(); ++k) {
            const BlockPoint p = (*around)[k];
            // A cell holding a view stops the flood, so bubbles enclosed behind others are not
            // reached.
            if (!inRows(p.y) || ContainPoint(*flood, p) || Get(p)) continue;
            flood->Add(p);
            neighbors->Clear();
            GetNeighborBubbles(*neighbors, p.x, p.y);
            for (int n = 0; n < neighbors->Count(); ++n) {
                const engine::Ref<BubbleWidget> bubble = (*neighbors)[n];
                // Several free cells can touch the same bubble, so it is added once.
                if (bubble && inRows(bubble->mBubbleInfo->y) && !edges->Contains(bubble)) edges->Add(bubble);
            }
        }
    }
    for (int e = 0; e < edges->Count(); ++e) {
        const BubbleWidget* edge = (*edges)[e].get();
        if (!edge || !IsColorType(edge->mBubbleInfo->t)) continue;
        const int32_t c = edge->mBubbleInfo->c;
        neighbors->Clear();
        GetNeighborBubbles(*neighbors, edge->mBubbleInfo->x, edge->mBubbleInfo->y);
        for (int n = 0; n < neighbors->Count(); ++n) {
            const BubbleWidget* neighbor = (*neighbors)[n].get();
            if (!neighbor || !IsColorType(neighbor->mBubbleInfo->t)) continue;
            const int32_t other = neighbor->mBubbleInfo->c;
            // A two-colour bubble pairs by its second colour first.
            if (HasSecondColor(c)) {
                const int32_t h = SecondColor(c);
                // The colour is noted even without a match, for the fallback at the end. Because
                // this sits inside the neighbour loop, an edge bubble without a coloured neighbour
                // adds nothing.
                AddOnce(*allEdge, h);
                // An edge bubble gives at most one new colour and then the loop leaves it. If the
                // colour is already listed, the search goes on with the other colour and the
                // remaining neighbours.
                if (HasColor(other, h) && !list.Contains(h)) {
                    list.Add(h);
                    break;
                }
            }
            const int32_t l = FirstColor(c);
            AddOnce(*allEdge, l);
            if (HasColor(other, l) && !list.Contains(l)) {
                list.Add(l);
                break;
            }
        }
    }
    // No edge bubble had a partner of its colour, so the colours noted on the way are offered
    // instead of an empty list.
    if (list.Count() > 0) return;
    for (int i = 0; i < allEdge->Count(); ++i) list.Add((*allEdge)[i]);
}

// Prepares the conversions for a series of collision tests. The matrices are a snapshot: if the
// top frame, the board or the draw board moves, the frames must be made again.
CrossBoard::ShotFrames::ShotFrames(const CrossBoard& board)
    : top(board.TopSticker ? board.TopSticker->transform() : nullptr), radius(Radius()) {
    const engine::Transform* lattice = board.transform();
    // The cells' views hang under the draw board: one matrix takes them to the top
    // frame, instead of a walk up every parent for each view.
    drawBoard = board.drawBoard ? board.drawBoard->transform() : nullptr;
    // The matrix is valid only when the draw board hangs under the top frame. Otherwise drawBoard
    // is set to null, which is the sign for ViewInTop to take the way through world space.
    if (top && drawBoard && IsAncestor(drawBoard, top)) {
        drawToTop = LocalToAncestor(drawBoard, top);
    } else {
        drawBoard = nullptr;
    }
    latticeUnderTop = top && IsAncestor(lattice, top);
    if (latticeUnderTop) topToLattice = AncestorToLocal(lattice, top);
}

// Both ways lead to the same point, the second by way of world space. Without a top frame the
// given point is taken as a world position.
engine::Vector3 CrossBoard::ShotFrames::ToLattice(const CrossBoard& board, const engine::Vector3& local) const {
    if (latticeUnderTop) return topToLattice.MultiplyPoint3x4(local);
    return board.transform()->InverseTransformPoint(top ? top->TransformPoint(local) : local);
}

engine::Vector3 CrossBoard::ShotFrames::ViewInTop(const BubbleWidget* view) const {
    const engine::Transform* t = view->transform();
    // The matrix fits direct children of the draw board alone; a view hanging elsewhere for the
    // moment is measured from its world position.
    if (drawBoard && t->parent() == drawBoard) return drawToTop.MultiplyPoint3x4(t->localPosition());
    const engine::Vector3 world = t->position();
    return top ? top->InverseTransformPoint(world) : world;
}

// Answers from a map that is built once for each revision of the main layer. The map has a border
// of one cell on every side, so a midpoint just outside the layer can be looked up too.
bool CrossBoard::HasViewsAround(const BlockPoint& cell) const {
    const int32_t columns = grid.columns() + 2;
    const int32_t rows = grid.rows() + 2;
    // Any change to the grid must change its revision, or this would go on answering from an
    // outdated map.
    if (mViewsAroundRevision != grid.revision()) {
        // Made again in place: the same size allocates nothing.
        mViewsAround.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
        for (int32_t y = 0; y < grid.rows(); ++y) {
            for (int32_t x = 0; x < grid.columns(); ++x) {
                // A view at (0, 0) marks map columns 0 to 2 and rows 0 to 2, which stand for cells
                // -1 to 1. This can mark more cells than are true neighbours, which costs one full
                // look and hides no bubble.
                if (!grid.Get(x, y)) continue;
                // Every cell around (x, y) lies within one row and one column, whichever
                // rows are the full ones; (x, y) is at (x + 1, y + 1) in the map.
                for (int32_t dy = 0; dy < 3; ++dy) {
                    uint8_t* row = &mViewsAround[static_cast<size_t>(y + dy) * static_cast<size_t>(columns)];
                    row[x] = row[x + 1] = row[x + 2] = 1;
                }
            }
        }
        mViewsAroundRevision = grid.revision();
    }
    const int32_t x = cell.x + 1;
    const int32_t y = cell.y + 1;
    // Outside the map there is no knowledge, so the answer is yes and the caller does the full
    // test instead of missing a bubble.
    if (x < 0 || y < 0 || x >= columns || y >= rows) return true;
    return mViewsAround[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] != 0;
}

// Builds the frames for this single test. A caller with many segments should make them once and
// use the overload that takes them.
bool CrossBoard::IsCollidingBubble(const engine::Vector3& startPos, const engine::Vector3& endPos) const {
    return IsCollidingBubble(ShotFrames(*this), startPos, endPos);
}

bool CrossBoard::IsCollidingBubble(const ShotFrames& frames, const engine::Vector3& startPos,
                                   const engine::Vector3& endPos) const {
    ShotLook look;
    return IsCollidingBubble(frames, startPos, endPos, look);
}

// Returns at the first cell that stops the shot. Until then look collects the cells that held a
// view, the stopping one included, so a caller can tell which cells the answer rested on.
bool CrossBoard::IsCollidingBubble(const ShotFrames& frames, const engine::Vector3& startPos,
                                   const engine::Vector3& endPos, ShotLook& look) const {
    // The count is reset before anything else, so a reused look holds no cells from an earlier
    // segment even when the probe finds nothing.
    look.count = 0;
    const ShotProbe probe(*this, frames, startPos, endPos);
    for (int32_t i = 0; i < probe.count; ++i) {
        const BlockPoint p = probe.around[static_cast<size_t>(i)];
        const BubbleWidget* view = Get(p);
        if (!view) continue;
        // The cell is recorded before the tests, so views that were out of reach or not settled
        // are listed as well.
        look.cells[static_cast<size_t>(look.count++)] = p;
        if (!IsSettled(view) || !probe.Touches(view)) continue;
        // A touched bubble that the shot may pass, or a disabled ghost, does not end the search; a
        // later cell can still stop it.
        if (IsOvergoType(GetCover(p), view) || view->GetIsGhostDisable()) continue;
        return true;
    }
    return false;
}

// Takes down for one cell the facts that IsCollidingBubble tests, so they can be used again
// without asking the board. They hold until the cell, its cover or the frames change. An empty
// cell keeps the defaults apart from its point.
CrossBoard::ShotCell CrossBoard::LookAtCell(const ShotFrames& frames, const BlockPoint& point) const {
    ShotCell cell;
    cell.point = point;
    cell.view = Get(point);
    if (const BubbleWidget* view = cell.view) {
        cell.settled = IsSettled(view);
        cell.passable = IsOvergoType(GetCover(point), view) || view->GetIsGhostDisable();
        cell.at = frames.ViewInTop(view);
    }
    return cell;
}

// Lists the passable bubbles that the segment touches and returns true as soon as it meets one
// that stops it. The list then holds those found before it, in the probe's order, with the
// midpoint's own cell last.
bool CrossBoard::GetCollidingArea(ViewList& list, const engine::Vector3& startPos,
                                  const engine::Vector3& endPos) const {
    const ShotFrames frames(*this);
    const ShotProbe probe(*this, frames, startPos, endPos);
    for (int32_t i = 0; i < probe.count; ++i) {
        BubbleWidget* view = Get(probe.around[static_cast<size_t>(i)]);
        if (!view || !probe.Touches(view) || !IsSettled(view)) continue;
        // A collectable flies past here whatever covers it.
        if (!IsOvergoType(nullptr, view)) return true;
        list.Add(view);
    }
    return false;
}

// Adds to the list without clearing it, so callers that reuse a list empty it first. Cells without
// a view are skipped.
void CrossBoard::GetNeighborBubbles(ViewList& list, int32_t x, int32_t y) const {
    if (!IsValidPoint(x, y)) return;
    Points around;
    BubblesFooter::GetNeighborPoints({x, y}, *around);
    for (int k = 0; k < around->Count(); ++k) {
        if (BubbleWidget* view = Get((*around)[k])) list.Add(view);
    }
}

void CrossBoard::GetNeighborBubblesByState(ViewList& list, int32_t x, int32_t y) const {
    if (!IsValidPoint(x, y)) return;
    Points around;
    BubblesFooter::GetNeighborPoints({x, y}, *around);
    for (int k = 0; k < around->Count(); ++k) {
        BubbleWidget* view = Get((*around)[k]);
        // Parts of a boss monster are left out, so a cell that touches nothing else counts as
        // having no neighbour.
        if (view && IsSettled(view) && !view->GetIsBossAIBoxing()) list.Add(view);
    }
}

// Lists the cells on the screen where a bubble could settle: free cells that touch a settled
// bubble, and free cells of row 0, which need no neighbour.
void CrossBoard::GetEdgeBubblePointsInScreen(PointList& list) const {
    const int32_t h = GetHighY();
    const int32_t g = GetGridAreaY();
    Views around;
    // The walk starts one row past the highest filled one, since a bubble can attach there. With h
    // at 20 and g at 12 it runs from row 21 down to row 9.
    for (int32_t y = h + 1; y >= std::max(h - g + 1, 0); --y) {
        // Rows that are not full are shifted and have one cell less, so their last column must not
        // be offered.
        const int32_t width = BubblesFooter::coordinate.IsFullRow(y) ? mBoardWidth : mBoardWidth - 1;
        for (int32_t x = 0; x < width; ++x) {
            const BubbleWidget* view = Get(x, y);
            // A cell whose view is not settled, for example one that is dropping, counts as free.
            if (view && IsSettled(view)) continue;
            if (y > 0) {
                around->Clear();
                GetNeighborBubblesByState(*around, x, y);
                if (around->Count() == 0) continue;
            }
            list.Add({x, y});
        }
    }
}

// Counts the views of the main layer, proxies included, so a large piece counts once for each cell
// it fills.
int32_t CrossBoard::GetRemainCount() const {
    int32_t n = 0;
    ScanRows(grid, 0, mBoardLastCols, [&n](BubbleWidget*, int32_t, int32_t) { ++n; });
    return n;
}

int32_t CrossBoard::GetRemainColorBubbleCount() const {
    int32_t n = 0;
    ScanRows(grid, 0, mBoardLastCols, [&n](BubbleWidget* view, int32_t, int32_t) {
        if (IsColorType(view->mBubbleInfo->t) && IsSettled(view)) ++n;
    });
    return n;
}

bool CrossBoard::IsRemainGateKeeper() const {
    bool found = false;
    ScanRows(grid, 0, mBoardLastCols, [&found](BubbleWidget* view, int32_t, int32_t) {
        found = IsGateKeeperType(view->mBubbleInfo->t);
        // Returning false ends the scan. It has to stop at the first find, because the next view
        // would overwrite found.
        return !found;
    });
    return found;
}

// With isInScreen false the offset has no effect and the scan begins at row 0.
void CrossBoard::GetRemainBubbles(ViewList& list, int32_t offset, bool isInScreen) const {
    ScanRows(grid, ScreenStartRow(offset, isInScreen), mBoardLastCols,
             [&list](BubbleWidget* view, int32_t, int32_t) { list.Add(view); });
}

void CrossBoard::GetAllDropBubbles(ViewList& list) const {
    GetRemainBubbles(list, 0, false);
    // The marking runs over the whole list, so views that the caller had put in before are set to
    // Drop too. The cells keep their views; only the state changes.
    for (int i = 0; i < list.Count(); ++i) {
        if (BubbleWidget* view = list[i].get()) view->mBubbleState = BubbleState::Drop;
    }
}

// Matches the exact kind, so the two states of a ghost or a spike need a call each. The views are
// added without regard to their state.
void CrossBoard::GetBubbles(ViewList& list, int32_t ByType, bool isInScreen) const {
    ScanRows(grid, ScreenStartRow(0, isInScreen), mBoardLastCols, [&list, ByType](BubbleWidget* view, int32_t, int32_t) {
        if (view->mBubbleInfo->t == ByType) list.Add(view);
    });
}

void CrossBoard::GetCovers(ViewList& list, int32_t coverType, bool isInScreen) const {
    // The first row on the screen is worked out from the main layer's highest bubble, even though
    // the covers are what is scanned.
    ScanRows(gridCover, ScreenStartRow(0, isInScreen), mBoardLastCols,
             [&list, coverType](BubbleWidget* view, int32_t, int32_t) {
                 if (view->mBubbleInfo->t == coverType) list.Add(view);
             });
}

void CrossBoard::GetCreators(ViewList& list, int32_t creatorType) const {
    ScanRows(gridCreator, 0, mBoardLastCols, [&list, creatorType](BubbleWidget* view, int32_t, int32_t) {
        if (view->mBubbleInfo->t == creatorType) list.Add(view);
    });
}

bool CrossBoard::RoundAdjacent(const PointList& PointsList, const BlockPoint& P2) {
    // Points are compared by value, so P2 counts when the list holds an equal point. The caller
    // must have filled the list with the cells of interest.
    return PointsList.ContainsComparer(P2, BlockPoint::EqualityCompareFunc);
}

}  // namespace quillon
