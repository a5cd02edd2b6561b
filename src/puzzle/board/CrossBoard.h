// The board of the puzzle: a scene component that owns three layers of cells over the
// lattice (bubbles, covers, creators), the lists of cells of a few kinds, the monster
// cells, and the layout of the drawing area on the measured screen. Every cell is a
// pooled bubble view; the board holds references to the views and each view holds its
// own cell record. It makes cells from level records (with proxy cells for the other
// cells of multi-cell pieces), lands shots, empties cells and grows when a cell lands
// below its last row. Rows count downward from 0 at the top.
//
// The kind tests read no board state, so any code may ask them at any time. A kind's
// layer follows from them: `IsCreatorType` kinds live in the creator layer,
// `IsCoverType` kinds in the cover layer, every other kind (proxies and monsters
// included) in the bubble layer.
//
// The queries (which bubbles float, colours near the lower edge, shot collisions,
// landing cells, counts and lists by kind) append to pooled lists the caller owns and
// borrow pooled scratch lists they give back before they return. They walk rows from
// the top and stop after the first empty row at or past the last row mark, so cells
// that monsters lay below such a row are not seen. The monster services call into the
// behaviours on the monster cells, apply a landed shot to the monsters around it, drive
// monster frame animations and portraits, make cells on a monster's behalf (without
// raising the last row mark or joining a kind list) and list candidate cells for
// spells. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/SharedList.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/BubbleData.h"
#include "puzzle/board/BubbleGrid.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "toolkit/Widget.h"

namespace toolkit {
class SpriteAnimation;
}

namespace quillon {

class BubblePuzzle;
class StretchedSticker;
class VexUIScrollObjects;

class CrossBoard : public engine::Behaviour {
    ENGINE_TYPE(CrossBoard, engine::Behaviour, "")
public:
    using BubblePtr = std::shared_ptr<BubbleData::Bubble>;
    using BubbleList = std::vector<engine::Ref<BubbleWidget>>;
    // The pooled lists of the queries.
    using ViewList = SharedList<engine::Ref<BubbleWidget>>;
    using PointList = SharedList<BlockPoint>;
    using ColorList = SharedList<int32_t>;

    static constexpr int32_t kBoardWidth = 10;
    static constexpr int32_t kBoardHeight = 100;
    static constexpr int32_t kGrowRows = 50;
    // Growth stops here: a row this far down is bad content, not a landing shot, and
    // layers for it would take more memory than any device has.
    static constexpr int32_t kMaxBoardHeight = 10000;
    // Layer depth offsets of the views.
    static constexpr int32_t kBubbleDepth = 0;
    static constexpr int32_t kCoverDepth = 4;
    static constexpr int32_t kCreatorDepth = 6;
    static constexpr float kDrawOrigOffsetY = -32;
    // Units below the draw area's top that GetBoardAreaY leaves out.
    static constexpr int32_t kBoardAreaTopInset = 82;
    // A shot touches a bubble whose centre lies within this many cell pitches of its path.
    static constexpr float kCollideRadius = 0.58f;

    // Portrait atlas per monster kind, by kind − 2000.
    static constexpr std::array<std::string_view, 11> ATLAS_BossAI{
        "addons/atlas/CAT",    "addons/atlas/DOG", "addons/atlas/WORM",         "addons/atlas/BIRD",
        "addons/atlas/TREE2",  "addons/atlas/OWL", "addons/atlas/FIREFLY-idle", "addons/atlas/SNAKE",
        "addons/atlas/SPIDER", "addons/atlas/CAT", "addons/atlas/CAT"};

    // Colour values: 0 to 6 one colour (red, green, blue, yellow, pink, orange, cyan);
    // 10 to 98 two colours, `c` = 10 × (second + 1) + first; 99 a random level colour,
    // replaced when the cell is made; 100 and above no colour.
    static constexpr int32_t cColorCount = 7;
    static constexpr int32_t cTwoColorMin = 10;
    static constexpr int32_t cRandomColor = 99;
    static constexpr int32_t cNoColorMin = 100;
    // A colour kind that levels hold although no kind constant names it.
    static constexpr int32_t cColorKind1000 = 1000;

    static constexpr bool IsTwoColor(int32_t c) { return c >= cTwoColorMin && c < cRandomColor; }
    static constexpr int32_t FirstColor(int32_t c) { return c % 10; }
    static constexpr int32_t SecondColor(int32_t c) { return c / 10 - 1 > 0 ? c / 10 - 1 : 0; }

    // Tests of a kind number.
    static bool IsNormalType(int32_t t);
    static bool IsColorType(int32_t t);
    static bool IsCoverType(int32_t t);
    static bool IsCreatorType(int32_t t);
    static bool IsGateKeeperType(int32_t t);
    // The proxies of balloons, wood and ice; not the monster body proxy `BoxingAI`.
    static bool IsBoxingBubble(int32_t t);
    // The kinds a monster may cover with fog.
    static bool IsCoverableColorType(int32_t t);
    // The kinds a monster may swap places with.
    static bool IsReplacementType(int32_t t);

    // Tests of a cell record; false for none.
    static bool IsBossAIBubble(const BubbleData::Bubble* bubble);
    // The multi-cell pieces that are not monsters: large ice, wood of two or more cells,
    // the large balloon.
    static bool IsLargeGridBalloon(const BubbleData::Bubble* bubble);
    static bool IsWingBalloon(const BubbleData::Bubble* bubble);
    static bool IsGhostType(const BubbleData::Bubble* bubble);
    // A bomb or rocket booster bubble.
    static bool IsItemAVE(const BubbleData::Bubble* bubble);

    // Tests of view objects (defined beside the view object); false for none.
    // A rope, which holds its bubble.
    static bool IsCoverFixedType(const BubbleWidget* cover);
    // No cover but a rope, and a collectable a shot passes through.
    static bool IsOvergoType(const BubbleWidget* cover, const BubbleWidget* bubble);
    // No cover but a rope, and a kind whose cell a landing shot may take.
    static bool IsReplaceableType(const BubbleWidget* cover, const BubbleWidget* bubble);
    // Held by a monster.
    static bool IsTreeGrabType(const BubbleWidget* bubble);

    CrossBoard() = default;
    // The scene objects the scene assigns.
    static void DescribeFields(engine::FieldList& fields);

    // Layout of the draw area for the measured screen.
    void DoSticker();
    // Every view back to the pool; three empty layers of 10 × 100; lists empty.
    void Init();
    // Every view back to the pool and every other object under `drawBoard` destroyed;
    // the layers keep their size.
    void ClearRecycleBubble();
    // The cell of a level record at board row `highY`, in the layer of its kind, with
    // the proxies of a multi-cell piece; a record off the lattice is skipped (logged).
    // `color` is the level's colour list, for `c` 99. The view, or none.
    BubbleWidget* Create(const BubblePtr& bubble, std::span<const int32_t> color, bool isEvent, int32_t depth,
                         int32_t highY);
    // A proxy of the piece whose record is `item` at `point`, of kind `t`, stored in the
    // bubble layer there. The view, or none.
    BubbleWidget* CreateBoxingItem(const BubbleData::Bubble& item, const BlockPoint& point, int32_t t);
    // Lands a view in the bubble layer; a passable ghost there is remembered.
    void Set(const BlockPoint& point, BubbleWidget* bubble);
    void SetCover(const BlockPoint& point, BubbleWidget* bubble);
    // As Set for a view that a rotary wheel moves: its position and depth stay.
    void SetRotaryToWheel(const BlockPoint& point, BubbleWidget* bubble);
    void SetRotaryCoverToWheel(const BlockPoint& point, BubbleWidget* bubble);
    // The remembered ghost back into its cell when that is empty, else to the pool.
    void SetRemainGhost();
    // Empties a cell; the caller animates and recycles its view. `isDrop` has no effect.
    void Destroy(int32_t x, int32_t y, bool isDrop);
    void DestroyCover(int32_t x, int32_t y);
    void DestroyCreator(int32_t x, int32_t y);
    void RemoveCloud(BubbleWidget* bubble);
    void RemoveWaterBomb(BubbleWidget* bubble);
    void RemoveCopy(BubbleWidget* bubble);
    void RemoveSpike(BubbleWidget* bubble);
    void RemoveGhost(BubbleWidget* bubble);
    void RemoveRotaryWheel(BubbleWidget* bubble);
    // 50 more rows in all three layers.
    void ExtendGrid();

    // Inline: the queries ask them for every cell they pass.
    bool IsValidPoint(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || y >= mBoardHeight) return false;
        const int32_t length = BubblesFooter::coordinate.IsFullRow(y) ? mBoardWidth : mBoardWidth - 1;
        return x < length && grid.Contains(x, y);
    }
    bool IsValidPoint(const BlockPoint& point) const { return IsValidPoint(point.x, point.y); }
    BubbleWidget* Get(const BlockPoint& point) const { return Get(point.x, point.y); }
    BubbleWidget* Get(int32_t x, int32_t y) const { return IsValidPoint(x, y) ? grid.Get(x, y) : nullptr; }
    BubbleWidget* GetCover(const BlockPoint& point) const { return GetCover(point.x, point.y); }
    BubbleWidget* GetCover(int32_t x, int32_t y) const;
    BubbleWidget* GetCreator(const BlockPoint& point) const { return GetCreator(point.x, point.y); }
    BubbleWidget* GetCreator(int32_t x, int32_t y) const;
    int32_t GetLastCols() const { return mBoardLastCols; }
    // The live lists; callers do not keep them across a level load.
    BubbleList& GetSpikeBubbles() { return mSpikeBubbles; }
    BubbleList& GetGhostBubbles() { return mGhostBubbles; }
    BubbleList& GetWaterBombBubbles() { return mWaterBombBubbles; }
    BubbleList& GetCopyBubbles() { return mCopyBubbles; }
    BubbleList& GetRotaryWheels() { return mRotaryWheels; }
    BubbleList& GetBossAIBubbles() { return mBossAIBubbles; }
    void RemoveBossAI(BubbleWidget* bubble);

    // Queries.
    // The lowest row that holds a bubble-layer cell; 0 on an empty board.
    int32_t GetHighY() const;
    // Rows shown on screen, and the same below a top lowered by kBoardAreaTopInset.
    int32_t GetGridAreaY() const;
    int32_t GetBoardAreaY() const;
    // Appends the bubbles no chain of neighbours holds to a settled bubble of row 0, a
    // roped bubble that touches another, a monster body proxy, a worm or a cloud (not
    // through damaged proxies of balloons, wood or ice); in row order, each back in
    // `Stay`. Every view it passes is left in `Stay` but those in `Match`. The rows are
    // scanned down to max(`parkingY`, last row mark).
    void GetUnLinkBubble(ViewList& unLinklist, int32_t parkingY);
    // The clouds none of whose neighbours is settled.
    void GetUnLinkCloud(ViewList& list) const;
    // The clouds in state `Cloud`.
    void GetCloudBubbles(ViewList& list) const;
    // The colours of the settled colour bubbles of the lowest `calculateColorLineCount`
    // rows, or of the rows above when those have none.
    void GetRemainColor(ColorList& list, int32_t calculateColorLineCount) const;
    // The colours by which bubbles at the open lower edge pair with a neighbour; when
    // none pairs, the colours of every edge bubble with a colour neighbour.
    // `isShooter` has no effect.
    void GetEdgeColors(ColorList& list, int32_t calculateColorLineCount, bool isShooter) const;
    // The frames a shot segment is measured in, out of `TopSticker`: building them walks
    // the chains of parents, so a run of tests against one layout builds them once.
    struct ShotFrames {
        explicit ShotFrames(const CrossBoard& board);
        static float Radius() { return BubblesFooter::zoom * BubblesFooter::PixelF * kCollideRadius; }
        // A point of the top frame in the lattice's space.
        engine::Vector3 ToLattice(const CrossBoard& board, const engine::Vector3& local) const;
        // A cell view's centre in the top frame.
        engine::Vector3 ViewInTop(const BubbleWidget* view) const;

        const engine::Transform* top = nullptr;
        const engine::Transform* drawBoard = nullptr;  // none unless under the top frame
        engine::Matrix4x4 drawToTop = engine::Matrix4x4::identity();
        engine::Matrix4x4 topToLattice = engine::Matrix4x4::identity();
        bool latticeUnderTop = false;
        float radius = 0;  // a shot touches a bubble centre this close to its segment
    };
    // Whether the segment (in the frame of `TopSticker`) touches a settled bubble that a
    // shot cannot pass: not a collectable a shot flies through, not a passable ghost.
    bool IsCollidingBubble(const engine::Vector3& startPos, const engine::Vector3& endPos) const;
    bool IsCollidingBubble(const ShotFrames& frames, const engine::Vector3& startPos,
                           const engine::Vector3& endPos) const;
    // The cells holding a view that one test read, in the order it read them. The cells
    // it passed over were empty: while `grid` keeps its revision and LookAtCell gives
    // the same for each of these, the same segment in the same frames answers the same.
    struct ShotLook {
        std::array<BlockPoint, 7> cells{};
        int32_t count = 0;
    };
    bool IsCollidingBubble(const ShotFrames& frames, const engine::Vector3& startPos, const engine::Vector3& endPos,
                           ShotLook& look) const;
    // What the shot tests read of a cell.
    struct ShotCell {
        bool operator==(const ShotCell&) const = default;

        BlockPoint point;
        const BubbleWidget* view = nullptr;
        bool settled = false;   // `Stay` or `Fly`
        bool passable = false;  // a collectable a shot flies through with its cover, or a passable ghost
        engine::Vector3 at;     // the view's centre in the top frame
    };
    ShotCell LookAtCell(const ShotFrames& frames, const BlockPoint& point) const;
    // The same for a flying shot: the collectables it touches go to `list` (their covers
    // not looked at) and a passable ghost stops it.
    bool GetCollidingArea(ViewList& list, const engine::Vector3& startPos, const engine::Vector3& endPos) const;
    // Whether a cell of the bubble layer within one row and one column of `cell` holds a
    // view: a shot segment whose midpoint falls in a cell without one touches nothing.
    bool HasViewsAround(const BlockPoint& cell) const;
    // The occupied neighbours of a valid cell, in neighbour order.
    void GetNeighborBubbles(ViewList& list, int32_t x, int32_t y) const;
    // Those that are settled and no monster body proxy.
    void GetNeighborBubblesByState(ViewList& list, int32_t x, int32_t y) const;
    // The cells a jumping monster may land on: free cells of the rows on screen (and
    // the row below the lowest) that touch a settled bubble, every free cell of row 0;
    // bottom row first.
    void GetEdgeBubblePointsInScreen(PointList& list) const;
    // Occupied bubble-layer cells, proxies and monsters included.
    int32_t GetRemainCount() const;
    // Settled colour bubbles.
    int32_t GetRemainColorBubbleCount() const;
    bool IsRemainGateKeeper() const;
    // With `isInScreen` the lists start at the rows on screen (less `offset`), else at
    // row 0.
    void GetRemainBubbles(ViewList& list, int32_t offset, bool isInScreen) const;
    // Every bubble-layer cell, each set to `Drop`.
    void GetAllDropBubbles(ViewList& list) const;
    void GetBubbles(ViewList& list, int32_t ByType, bool isInScreen) const;
    void GetCovers(ViewList& list, int32_t coverType, bool isInScreen) const;
    void GetCreators(ViewList& list, int32_t creatorType) const;
    bool ContainPoint(const PointList& list, const BlockPoint& point) const { return RoundAdjacent(list, point); }
    static bool RoundAdjacent(const PointList& PointsList, const BlockPoint& P2);

    // Monster services.
    // The running puzzle controller; none outside a puzzle.
    static BubblePuzzle* PC();
    // Calls into the behaviour on a monster cell's kind object; nothing (false) when
    // the object or the behaviour is missing.
    // The round step, then the neighbour-park mark cleared.
    static void BossAIBubble_SpellCast(BubbleWidget* bubble);
    static void BossAIBubble_SkipCast(BubbleWidget* bubble);
    static void BossAIBubble_InitBoard(BubbleWidget* bubble);
    static void BossAIBubble_HideLifeBar(BubbleWidget* bubble);
    // A live monster takes one counted hit; whether it is dead afterwards.
    static bool BossAIBubble_Hitted(BubbleWidget* bubble);
    static bool BossAIBubble_IsDead(BubbleWidget* bubble);
    // A landed shot hits the monsters within its reach (bombs and rockets hit none
    // here); a dead one is handed to the running puzzle, which frees its cells.
    void BossAIBubble_CheckHitted(BubbleWidget* shooter);
    // Rewinds to the first frame and pauses.
    static void BossAIBubble_LockFrame(toolkit::SpriteAnimation* animCtrl);
    // Frame rate, prefix (its frames taken from the atlas again) and looping, then
    // rewound and played.
    static void BossAIBubble_PlayAnimation(toolkit::SpriteAnimation* animCtrl, std::string_view prefix, bool isLoop,
                                           int32_t fps);
    // The portrait of a monster kind (2000 to 2010) on `FACE`: its atlas, "idle-01",
    // and its frames looping at 4 per second. Another kind is logged and ignored; an
    // atlas that does not load leaves the sprite's atlas as it was.
    static void BossAIBubble_TutoFace(toolkit::Sprite* FACE, int32_t BossType);
    // Cells on a monster's behalf: they replace what the cell held (its view goes back
    // to the pool) and touch neither the last row mark nor the kind lists. The view, or
    // none off the lattice.
    BubbleWidget* CreateFogCover(const BlockPoint& point, int32_t FogTypeCover, int32_t depth);
    BubbleWidget* BossAIBubble_CreateNormal(const BlockPoint& pp, int32_t color);
    // Rebinds the view in place as a `Normal` bubble of `color`, or as a copy bubble,
    // at its cell and depth offset.
    static void CreateVaryBubble(BubbleWidget* bubbleItem, int32_t color);
    static void CreateCopyBubble(BubbleWidget* bubbleItem);
    // Candidates for spells, in row order.
    // Uncovered bubbles a monster may cover.
    void GetRemainCoverableBubbles(ViewList& list, int32_t offset, bool isInScreen) const;
    // `Normal` bubbles of another colour than `excludeColor`.
    void GetRemainNormalBubbles(ViewList& list, int32_t offset, int32_t excludeColor, bool isInScreen) const;
    // Uncovered bubbles a monster may swap with that no monster holds.
    void GetRemainReplacementBubbles(ViewList& list, int32_t offset, bool isInScreen) const;
    // One of the views below row `Y`, drawn from the engine's random stream; none
    // when there is none.
    static BubbleWidget* GetBubbleBelowY(const ViewList& remainList, int32_t Y);

    // Fields, in this order.
    bool mIsEditorBoard = false;                     // set by whoever takes the board; the board does not read it
    int32_t mBoardLastCols = 0;                      // one more than the lowest row that received a cell since Init
    BubbleList mBossAIBubbles;                       // monster cells in creation order
    engine::Ref<engine::GameObject> bottomPosition;  // bottom marker of the playing area
    engine::Ref<engine::GameObject> topPosition;     // top marker
    engine::Ref<engine::GameObject> leftPosition;    // left anchor
    engine::Ref<engine::GameObject> Container;       // carries the screen-measuring sticker
    engine::Ref<engine::GameObject> TopSticker;      // the frame shots and touches are measured in
    engine::Ref<engine::GameObject> drawBoard;       // parent of every cell view
    engine::Ref<engine::GameObject> editorBoard;     // parent of the editor's cell markers
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::Widget> mEditControl;
    engine::Ref<VexUIScrollObjects> mScroll;
    engine::Ref<StretchedSticker> mSticker;
    int32_t mDrawWidth = 0;
    int32_t mDrawHeight = 0;
    int32_t mDrawTop3 = 0;
    int32_t mDrawFirstY = 0;  // where the board scroll puts the lowest occupied row
    engine::RectInt mDrawArea;
    engine::Vector3 mDrawParentOrigPosition;
    engine::Vector3 mDrawOrigOffset;
    BubbleGrid grid;         // bubbles, proxies, monsters
    BubbleGrid gridCover;    // ropes, leaves, rotary wheels, fog
    BubbleGrid gridCreator;  // bees, ladybirds
    BubbleList mCloudBubbles;
    BubbleList mGhostBubbles;
    BubbleList mSpikeBubbles;
    BubbleList mRotaryWheels;
    BubbleList mWaterBombBubbles;
    BubbleList mCopyBubbles;
    int32_t mBoardWidth = kBoardWidth;
    int32_t mBoardHeight = 0;                      // no layers before the first Init
    engine::Ref<BubbleWidget> mRemainGhostBubble;  // a passable ghost whose cell a shot took

protected:
    void Awake() override;

private:
    // Visits the occupied cells of `layer` from row `start` in row order, as
    // visit(view, x, y); stops after an empty row at or past `stopRow`, or when a
    // visitor that answers bool answers false.
    template <class Visit>
    void ScanRows(const BubbleGrid& layer, int32_t start, int32_t stopRow, Visit&& visit) const;
    // The first row of a list: with `isInScreen`, the rows on screen less `offset`.
    int32_t ScreenStartRow(int32_t offset, bool isInScreen) const;
    // Whether (x, y) holds a rope, which holds its bubble.
    bool IsRoped(int32_t x, int32_t y) const { return IsCoverFixedType(gridCover.Get(x, y)); }
    // A view spawned under drawBoard, named after its cell, bound to `record` in state
    // `Stay` at layer depth `depth` and placed at the cell centre.
    BubbleWidget* SpawnCell(const BubblePtr& record, int32_t depth);
    // A cell made for a monster at a valid point (the layers grown to it); none off
    // the lattice, logged.
    BubbleWidget* SpawnServiceCell(const BlockPoint& point, int32_t t, int32_t c, int32_t depth);
    // Grows until `y` is a row; false past kMaxBoardHeight.
    bool GrowTo(int32_t y);
    // `view` into `layer` at (x, y); a different view the cell held leaves the lists and
    // goes back to the pool.
    void Store(BubbleGrid& layer, int32_t x, int32_t y, BubbleWidget* view);
    // The proxies of a multi-cell piece whose record is `owner`.
    void CreateProxies(const BubbleData::Bubble& owner);
    // Into the kind lists of its kind.
    void Enlist(BubbleWidget* view);
    // Out of every kind list and the monster list.
    void Unlist(const BubbleWidget* view);
    // Every view of the layers back to the pool, the cells emptied.
    void RecycleLayers();
    void RecycleRemainGhost();
    // "bubble[x,y]", placed under drawBoard.
    void NameAndParent(BubbleWidget* view, const BlockPoint& point);
    void RaiseLastCols(int32_t y);

    bool mColorWarned = false;  // an empty colour list was logged for this level
    // Per cell (offset by one row and column, so the cells around the layer fit), whether
    // HasViewsAround holds, for revision mViewsAroundRevision of `grid`: most segments of
    // a shot path cross empty cells, and the map answers them without a look at a view.
    mutable std::vector<uint8_t> mViewsAround;
    mutable uint64_t mViewsAroundRevision = 0;
};

template <class Visit>
void CrossBoard::ScanRows(const BubbleGrid& layer, int32_t start, int32_t stopRow, Visit&& visit) const {
    const int32_t rows = mBoardHeight < layer.rows() ? mBoardHeight : layer.rows();
    for (int32_t y = start > 0 ? start : 0; y < rows; ++y) {
        bool empty = true;
        for (int32_t x = 0; x < mBoardWidth; ++x) {
            BubbleWidget* view = layer.Get(x, y);
            if (!view) continue;
            empty = false;
            if constexpr (std::is_same_v<decltype(visit(view, x, y)), bool>) {
                if (!visit(view, x, y)) return;
            } else {
                visit(view, x, y);
            }
        }
        if (empty && y >= stopRow) return;
    }
}

}  // namespace quillon
