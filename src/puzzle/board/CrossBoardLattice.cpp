// The board's cells: the three layers, level cells and their proxies, landings, growth
// and the kind lists.
#include <algorithm>
#include <array>
#include <cstdio>

#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "ui/OrlUI2DParent.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// "bubble[x,y]", the informative name of a cell view, in a buffer reused by the next call.
std::string_view CellName(const BlockPoint& point) {
    static std::array<char, 40> buffer;
    const int n = std::snprintf(buffer.data(), buffer.size(), "bubble[%d,%d]", point.x, point.y);
    // snprintf returns the length it wanted to write, or a negative number on failure. The clamp
    // keeps the view inside the buffer, and a failure gives an empty name.
    return {buffer.data(), n > 0 ? std::min(static_cast<size_t>(n), buffer.size() - 1) : 0};
}

// Null is accepted, so callers can hand over the content of a cell without asking first whether it
// is empty.
void Recycle(BubbleWidget* view) {
    if (view) PrefabPoolExtensions::GreenRecycle(view->gameObject());
}

void Erase(CrossBoard::BubbleList& list, const BubbleWidget* view) {
    // An entry whose reference gives null would compare equal to a null view, so a null argument
    // leaves the list as it is.
    if (!view) return;
    std::erase_if(list, [view](const engine::Ref<BubbleWidget>& entry) { return entry.get() == view; });
}

// At the cell centre with no rotation, at the lattice's scale.
void Place(BubbleWidget* view, const BlockPoint& point) {
    // These are local values, so the view must already hang under the draw board when this runs;
    // SpawnCell creates it there.
    engine::Transform* t = view->transform();
    t->set_localPosition(BubblesFooter::coordinate.PuzzleToWorld(point, true));
    t->set_localRotation(engine::Quaternion::identity());
    const float zoom = BubblesFooter::zoom;
    t->set_localScale({zoom, zoom, zoom});
}

}  // namespace

BubbleWidget* CrossBoard::GetCover(int32_t x, int32_t y) const {
    // A point off the lattice answers null just as an empty cell does, so callers can pass the
    // neighbours of an edge cell unchecked.
    return IsValidPoint(x, y) ? gridCover.Get(x, y) : nullptr;
}

BubbleWidget* CrossBoard::GetCreator(int32_t x, int32_t y) const {
    return IsValidPoint(x, y) ? gridCreator.Get(x, y) : nullptr;
}

void CrossBoard::RaiseLastCols(int32_t y) {
    // Despite its name this is a number of rows, one past the highest row used: a cell in row 7
    // makes it 8. Destroy does not lower it, so it is an upper bound for scans, and GetHighY looks
    // for the row really filled.
    if (y >= mBoardLastCols) mBoardLastCols = y + 1;
}

// The three layers grow together because one height, mBoardHeight, bounds the access to all of
// them. The height is written last, once each layer has the new rows.
void CrossBoard::ExtendGrid() {
    const int32_t rows = mBoardHeight + kGrowRows;
    for (BubbleGrid* layer : {&grid, &gridCover, &gridCreator}) {
        // Growing applies to a layer that has the board's current width; one of another width is
        // replaced by an empty layer of the right size.
        if (layer->columns() == mBoardWidth) {
            layer->Grow(rows);
        } else {
            *layer = BubbleGrid(mBoardWidth, rows);
        }
    }
    mBoardHeight = rows;
}

bool CrossBoard::GrowTo(int32_t y) {
    // A negative row also passes here, so callers still ask IsValidPoint afterwards.
    if (y < mBoardHeight) return true;
    // The limit is tested before any row is added, so a refused row leaves the lattice unchanged.
    if (y >= kMaxBoardHeight) return false;
    while (y >= mBoardHeight) ExtendGrid();
    return true;
}

// Empties the cells but not the kind lists, which still name the recycled views. Both callers
// clear those lists themselves.
void CrossBoard::RecycleLayers() {
    for (BubbleGrid* layer : {&grid, &gridCover, &gridCreator}) {
        for (BubbleGrid::Cell& cell : layer->cells()) {
            // A view stored twice (a wheel's swap half done) is parked already; the
            // pool's marker on the template leaves it parked.
            Recycle(cell.get());
            cell.reset();
        }
    }
}

void CrossBoard::RecycleRemainGhost() {
    BubbleWidget* ghost = mRemainGhostBubble.get();
    // The field is emptied before the view goes to the pool, so it cannot go on pointing at a view
    // that is handed out again.
    mRemainGhostBubble.reset();
    if (!ghost) return;
    RemoveGhost(ghost);
    Recycle(ghost);
}

void CrossBoard::Init() {
    // The views must leave the layers before the new grids are assigned below; replacing the grids
    // first would lose them without returning them to the pool.
    RecycleLayers();
    // Out of every cell, so no layer returns it; it would stay out of the pool.
    RecycleRemainGhost();
    // The width and height go back to their base values, which undoes any rows added by ExtendGrid
    // during the last level.
    mBoardWidth = kBoardWidth;
    mBoardHeight = kBoardHeight;
    grid = BubbleGrid(mBoardWidth, mBoardHeight);
    gridCover = BubbleGrid(mBoardWidth, mBoardHeight);
    gridCreator = BubbleGrid(mBoardWidth, mBoardHeight);
    for (BubbleList* list : {&mBossAIBubbles, &mCloudBubbles, &mGhostBubbles, &mSpikeBubbles, &mRotaryWheels,
                             &mWaterBombBubbles, &mCopyBubbles}) {
        list->clear();
    }
    mBoardLastCols = 0;
    mColorWarned = false;
}

// Unlike Init this keeps the size of the lattice, mBoardLastCols and the colour warning flag; it
// empties the cells, the draw board and the kind lists.
void CrossBoard::ClearRecycleBubble() {
    RecycleLayers();
    RecycleRemainGhost();
    if (engine::GameObject* board = drawBoard.get()) {
        // The children are gathered first and destroyed in a second loop, so the walk does not run
        // over a child list that is changing.
        std::vector<engine::GameObject*> children;
        for (engine::Transform* child : board->transform()->children()) children.push_back(child->gameObject());
        for (engine::GameObject* child : children) OrlUI2DParent::DestroyGameObject(child);
    }
    // Their views went back to the pool and may come out again as other cells.
    for (BubbleList* list : {&mBossAIBubbles, &mCloudBubbles, &mGhostBubbles, &mSpikeBubbles, &mRotaryWheels,
                             &mWaterBombBubbles, &mCopyBubbles}) {
        list->clear();
    }
}

// Files the view by the kind in its record, so SetData must have run before. One call adds the
// view to at most one list, and kinds without a list of their own are left out.
void CrossBoard::Enlist(BubbleWidget* view) {
    switch (view->mBubbleInfo->t) {
        case BubbleType::Cloud:
            mCloudBubbles.emplace_back(view);
            break;
        // Both states of a spike share one list, as both states of a ghost do below, so a switch
        // between enabled and disabled needs no move from list to list.
        case BubbleType::SpikeEnable:
        case BubbleType::SpikeDisable:
            mSpikeBubbles.emplace_back(view);
            break;
        case BubbleType::GhostEnable:
        case BubbleType::GhostDisable:
            mGhostBubbles.emplace_back(view);
            break;
        case BubbleType::Copy:
            mCopyBubbles.emplace_back(view);
            view->CoChangeFlowParticle(false);
            break;
        case BubbleType::WaterBomb:
            mWaterBombBubbles.emplace_back(view);
            view->CoChangeFlowParticle(false);
            break;
        case BubbleType::RotaryWheel:
            mRotaryWheels.emplace_back(view);
            break;
        default:
            if (IsBossAIBubble(view->mBubbleInfo.get())) mBossAIBubbles.emplace_back(view);
            break;
    }
}

void CrossBoard::Unlist(const BubbleWidget* view) {
    // All seven lists are tried instead of picking one by kind, so the view is found even if its
    // kind has changed since Enlist.
    for (BubbleList* list : {&mBossAIBubbles, &mCloudBubbles, &mGhostBubbles, &mSpikeBubbles, &mRotaryWheels,
                             &mWaterBombBubbles, &mCopyBubbles}) {
        Erase(*list, view);
    }
}

// Writes a cell without losing what it held: the displaced view is forgotten everywhere and then
// recycled. The caller must have checked the point.
void CrossBoard::Store(BubbleGrid& layer, int32_t x, int32_t y, BubbleWidget* view) {
    BubbleWidget* held = layer.Get(x, y);
    // Storing a view again in the cell it already holds is no displacement; without the second
    // test the view would be sent to the pool while still on the board.
    if (held && held != view) {
        FWDebugUtil::LogWarning("[CrossBoard] the cell ({0}, {1}) held a view of kind {2}; it goes back to the pool", x,
                                y, held->mBubbleInfo->t);
        // The lists and the remembered ghost must let go before Recycle, since the pool can hand
        // the same view out as a different cell.
        Unlist(held);
        if (mRemainGhostBubble.get() == held) mRemainGhostBubble.reset();
        Recycle(held);
    }
    layer.Set(x, y, view);
}

void CrossBoard::NameAndParent(BubbleWidget* view, const BlockPoint& point) {
    view->gameObject()->set_name(CellName(point));
    engine::GameObject* board = drawBoard.get();
    // With false the view keeps its local values instead of its place on the screen, so Set and
    // SetCover write the local position after this call.
    view->transform()->SetParent(board ? board->transform() : nullptr, false);
}

// The record's x and y must be final here, because the name and the position are both derived from
// them. The view is in no layer and no list yet; the caller does that.
BubbleWidget* CrossBoard::SpawnCell(const BubblePtr& record, int32_t depth) {
    BubbleWidget* view = BubbleWidget::Create(drawBoard.get());
    if (!view) return nullptr;
    const BlockPoint point{record->x, record->y};
    view->gameObject()->set_name(CellName(point));
    view->SetData(record, BubbleState::Stay, depth);
    Place(view, point);
    return view;
}

BubbleWidget* CrossBoard::Create(const BubblePtr& bubble, std::span<const int32_t> color, bool isEvent, int32_t depth,
                                 int32_t highY) {
    if (!bubble) return nullptr;
    // The event flag overrides the kind from the level data, and the layer, the list and the
    // proxies are then chosen by the overriding kind.
    const int32_t t = isEvent ? BubbleType::Event : bubble->t;
    // Level data can name any cell; only cells of the lattice are made.
    if (!GrowTo(highY) || !IsValidPoint(bubble->x, highY)) {
        FWDebugUtil::LogWarning("[CrossBoard] skipped the cell ({0}, {1}) of kind {2}: it is off the board", bubble->x,
                                highY, t);
        return nullptr;
    }
    // The level's own record stays untouched. The cell gets a fresh one whose row is highY rather
    // than the row in the level data, so the same data can be laid out at another height.
    auto record = std::make_shared<BubbleData::Bubble>();
    record->x = bubble->x;
    record->y = highY;
    record->c = bubble->c;
    record->t = t;
    RaiseLastCols(highY);
    // A fixed colour is taken as it is, with no random number drawn for it.
    if (record->c == cRandomColor) {
        if (color.empty()) {
            // No colour to draw from: the cell takes the first colour, told once a level.
            if (!mColorWarned) {
                FWDebugUtil::LogWarning(
                    "[CrossBoard] the level has no colours for its random cells; they take colour 0");
            }
            mColorWarned = true;
            record->c = 0;
        } else {
            record->c = color[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(color.size())))];
        }
    }
    BubbleWidget* view = SpawnCell(record, depth);
    if (!view) return nullptr;
    const BlockPoint point{record->x, record->y};
    Enlist(view);
    // A view goes into one layer, and the creator test comes before the cover test. Proxies are
    // made just for pieces of the main layer.
    if (IsCreatorType(t)) {
        Store(gridCreator, point.x, point.y, view);
    } else if (IsCoverType(t)) {
        Store(gridCover, point.x, point.y, view);
    } else {
        // The owner is stored after its proxies, so the owner would keep its own cell if one of
        // the proxy points fell on it.
        CreateProxies(*record);
        Store(grid, point.x, point.y, view);
    }
    return view;
}

// Fills in the extra cells a large piece takes up and returns the kind of proxy to put there, or 0
// for a piece without proxies. The points may lie off the lattice; CreateProxies filters them.
int32_t CrossBoard::GetPieceProxyPoints(const BubbleData::Bubble& owner, PointList& points) const {
    const BlockPoint at{owner.x, owner.y};
    switch (owner.t) {
        case BubbleType::IceCube:
            // For ice and wood c selects the shape, not a colour. A value that matches no line
            // adds no points but still returns the proxy kind: wood with c of 1 gives BoxingWood
            // and an empty list, so nothing is made.
            if (owner.c == 1) BubblesFooter::GetIceCubeTriPoints(points, at);
            if (owner.c == 2) BubblesFooter::GetIceCubeDimondPoints(points, at);
            if (owner.c == 3) BubblesFooter::GetNeighborPoints(at, points);
            return BubbleType::BoxingIceCube;
        case BubbleType::Wood:
            if (owner.c == 2) BubblesFooter::GetWoodTwoPoints(points, at);
            if (owner.c == 3) BubblesFooter::GetWoodTriPoints(points, at);
            if (owner.c == 4) BubblesFooter::GetNeighborPoints(at, points);
            return BubbleType::BoxingWood;
        case BubbleType::LargeBalloon:
            BubblesFooter::GetNeighborPoints(at, points);
            return BubbleType::BoxingLargeBalloon;
        case BubbleType::Tree:
        case BubbleType::Owl:
        case BubbleType::Snake:
            BubblesFooter::GetNeighborPoints(at, points);
            return BubbleType::BoxingAI;
        case BubbleType::Worm:
            // The rows above and below, then its own row but its own cell.
            for (const int32_t row : {at.y - 1, at.y + 1, at.y}) {
                for (int32_t x = 0; x < mBoardWidth; ++x) {
                    if (row != at.y || x != at.x) points.Add({x, row});
                }
            }
            return BubbleType::BoxingAI;
        default:
            return 0;
    }
}

void CrossBoard::CreateProxies(const BubbleData::Bubble& owner) {
    PooledList<BlockPoint> points;
    const int32_t kind = GetPieceProxyPoints(owner, *points);
    if (kind == 0) return;
    for (int32_t i = 0; i < points->Count(); ++i) {
        const BlockPoint p = (*points)[i];
        // Every piece's cells, not only the monsters': a piece at an edge of the lattice
        // reaches over it.
        if (GrowTo(p.y) && IsValidPoint(p)) CreateBoxingItem(owner, p, kind);
    }
}

// A proxy fills a cell of the main layer on behalf of its owner. It takes the owner's c but has
// its own position and kind, and it is not put on any kind list.
BubbleWidget* CrossBoard::CreateBoxingItem(const BubbleData::Bubble& item, const BlockPoint& point, int32_t t) {
    if (!GrowTo(point.y) || !IsValidPoint(point)) return nullptr;
    auto record = std::make_shared<BubbleData::Bubble>();
    record->x = point.x;
    record->y = point.y;
    record->c = item.c;
    record->t = t;
    RaiseLastCols(point.y);
    BubbleWidget* view = SpawnCell(record, kBubbleDepth);
    if (!view) return nullptr;
    // The record holds the proxy's own cell while mBoxingPoint holds the owner's, which is the way
    // back from a struck proxy to its piece.
    view->mBoxingPoint = {item.x, item.y};
    view->mBrokenState = BrokenState::Boxing;
    Store(grid, point.x, point.y, view);
    return view;
}

void CrossBoard::Set(const BlockPoint& point, BubbleWidget* bubble) {
    if (!bubble) return;
    if (!GrowTo(point.y) || !IsValidPoint(point)) {
        FWDebugUtil::LogWarning("[CrossBoard] a bubble cannot land at ({0}, {1}): it is off the board", point.x,
                                point.y);
        return;
    }
    BubbleWidget* held = grid.Get(point.x, point.y);
    // A disabled ghost gives way to the landing bubble instead of being recycled. It must be out
    // of the cell before Store runs, which would otherwise send it to the pool; SetRemainGhost
    // later decides where it goes.
    if (held && held != bubble && held->GetIsGhostDisable()) {
        mRemainGhostBubble = held;
        grid.Clear(point.x, point.y);
    }
    NameAndParent(bubble, point);
    bubble->transform()->set_localPosition(BubblesFooter::coordinate.PuzzleToWorld(point, true));
    bubble->SetDepthOffset(kBubbleDepth);
    // The record has to follow the view, since GetEdgeColors takes a bubble's cell from it.
    bubble->mBubbleInfo->x = point.x;
    bubble->mBubbleInfo->y = point.y;
    bubble->mBubbleState = BubbleState::Stay;
    Store(grid, point.x, point.y, bubble);
    RaiseLastCols(point.y);
    bubble->ParentHasChanged();
}

void CrossBoard::SetCover(const BlockPoint& point, BubbleWidget* bubble) {
    // A cover does not make the lattice grow: a point outside the present rows is ignored.
    if (!bubble || !IsValidPoint(point)) return;
    NameAndParent(bubble, point);
    bubble->transform()->set_localPosition(BubblesFooter::coordinate.PuzzleToWorld(point, true));
    bubble->SetDepthOffset(kCoverDepth);
    bubble->mBubbleInfo->x = point.x;
    bubble->mBubbleInfo->y = point.y;
    bubble->mBubbleState = BubbleState::Stay;
    // The layer is written directly, not through Store, so whatever the cell held is not sent to
    // the pool.
    gridCover.Set(point.x, point.y, bubble);
    bubble->ParentHasChanged();
}

void CrossBoard::SetRotaryToWheel(const BlockPoint& point, BubbleWidget* bubble) {
    // A null bubble or a point that cannot be reached even by growing leaves the view and the
    // lattice cells untouched.
    if (!bubble || !GrowTo(point.y) || !IsValidPoint(point)) return;
    engine::GameObject* board = drawBoard.get();
    // The wheel animates the view: it stays where it is on the screen.
    bubble->transform()->SetParent(board ? board->transform() : nullptr, true);
    bubble->mBubbleInfo->x = point.x;
    bubble->mBubbleInfo->y = point.y;
    bubble->gameObject()->set_name(CellName(point));
    bubble->mBubbleState = BubbleState::Stay;
    // While a wheel turns, the target cell can still hold a view that is itself about to move on.
    // Store would recycle that view, so the cell is set directly.
    grid.Set(point.x, point.y, bubble);
    RaiseLastCols(point.y);
}

// The cover's part of a wheel turn: the screen position is kept as in SetRotaryToWheel, but the
// depth is set and the lattice does not grow.
void CrossBoard::SetRotaryCoverToWheel(const BlockPoint& point, BubbleWidget* bubble) {
    if (!bubble || !IsValidPoint(point)) return;
    engine::GameObject* board = drawBoard.get();
    bubble->transform()->SetParent(board ? board->transform() : nullptr, true);
    bubble->SetDepthOffset(kCoverDepth);
    bubble->mBubbleInfo->x = point.x;
    bubble->mBubbleInfo->y = point.y;
    bubble->gameObject()->set_name(CellName(point));
    bubble->mBubbleState = BubbleState::Stay;
    gridCover.Set(point.x, point.y, bubble);
}

// Finishes what Set began when a bubble landed on a disabled ghost. If the ghost's cell is free
// again it goes back there; if the landed bubble still holds it, the ghost goes to the pool.
void CrossBoard::SetRemainGhost() {
    BubbleWidget* ghost = mRemainGhostBubble.get();
    mRemainGhostBubble.reset();
    if (!ghost) return;
    const BlockPoint home = ghost->GetIsPoint();
    if (IsValidPoint(home) && !grid.Get(home.x, home.y)) {
        grid.Set(home.x, home.y, ghost);
        return;
    }
    // Back in the pool it may come out as another cell: it leaves the ghost list.
    RemoveGhost(ghost);
    Recycle(ghost);
}

// Takes the view off the board without recycling it, so the view itself is still the caller's to
// deal with. The list of rotary wheels is handled by DestroyCover.
void CrossBoard::Destroy(int32_t x, int32_t y, bool isDrop) {
    BubbleWidget* view = Get(x, y);
    if (!view) return;
    grid.Clear(x, y);
    // The kind is not asked: removing a view from a list that does not hold it changes nothing.
    RemoveCopy(view);
    RemoveCloud(view);
    RemoveGhost(view);
    RemoveWaterBomb(view);
    RemoveSpike(view);
}

void CrossBoard::DestroyCover(int32_t x, int32_t y) {
    BubbleWidget* view = GetCover(x, y);
    if (!view) return;
    gridCover.Clear(x, y);
    RemoveRotaryWheel(view);
}

void CrossBoard::DestroyCreator(int32_t x, int32_t y) {
    if (IsValidPoint(x, y)) gridCreator.Clear(x, y);
}

void CrossBoard::RemoveCloud(BubbleWidget* bubble) { Erase(mCloudBubbles, bubble); }
void CrossBoard::RemoveWaterBomb(BubbleWidget* bubble) { Erase(mWaterBombBubbles, bubble); }
void CrossBoard::RemoveCopy(BubbleWidget* bubble) { Erase(mCopyBubbles, bubble); }
void CrossBoard::RemoveSpike(BubbleWidget* bubble) { Erase(mSpikeBubbles, bubble); }
void CrossBoard::RemoveGhost(BubbleWidget* bubble) { Erase(mGhostBubbles, bubble); }
void CrossBoard::RemoveRotaryWheel(BubbleWidget* bubble) { Erase(mRotaryWheels, bubble); }
void CrossBoard::RemoveBossAI(BubbleWidget* bubble) { Erase(mBossAIBubbles, bubble); }

}  // namespace quillon
