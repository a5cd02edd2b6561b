// The aim line and the landing cell: the 40 flowing aim dots that bend at the side walls
// and stop short of the first bubble, and the flight path of half-pitch steps whose walk
// back gives the cell the shot lands in. Positions are in the board's top frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/FrameMatrix.h"
#include "puzzle/board/TreeDemonAIHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

engine::Vector3 Flat(const engine::Vector3& v) { return {v.x, v.y, 0}; }

float Length2D(const engine::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Farther than this beyond both ends of a step, a wall is not crossed by it: far above
// the rounding of the segment test, far below any step.
constexpr float kWallMargin = 0.01f;

// A side wall: the upright segment the aim or the flight may cross.
struct Wall {
    engine::Vector2 from;
    engine::Vector2 to;
    // Where C–N crosses it; zero for no crossing, as the lattice's segment test gives.
    // Most steps end well short of the wall: they skip the test.
    engine::Vector3 Cross(const engine::Vector3& c, const engine::Vector3& n) const {
        if (from.x < std::min(c.x, n.x) - kWallMargin || from.x > std::max(c.x, n.x) + kWallMargin) return {};
        return BubblesFooter::GetIntersectPoint({c.x, c.y}, {n.x, n.y}, from, to);
    }
};

struct Walls {
    Wall left;
    Wall right;
    float top = 0;  // the dots and the walk end at this y
    // The wall crossed on the way from c to n, left first; a crossing at c itself is the
    // wall the last step ended on and does not count.
    bool Crossing(const engine::Vector3& c, const engine::Vector3& n, engine::Vector3& at) const {
        for (const Wall* wall : {&left, &right}) {
            const engine::Vector3 x = wall->Cross(c, n);
            if (x != engine::Vector3{} && x != c) {
                at = x;
                return true;
            }
        }
        return false;
    }
};

Walls MakeWalls(const engine::Rect& touchBoard, int32_t minX, int32_t maxX, bool flight, float muzzleY) {
    const float r = BubblesFooter::zoom * BubblesFooter::PixelBall;
    const float sizeY = Coordinate::SizeY();
    // The walls reach down to the muzzle: on a scrolled board the muzzle lies below the
    // aimable area, and a flat aim would pass under the walls' lower ends and leave the
    // board.
    const float yMin = std::min(touchBoard.yMin(), muzzleY);
    const float yMax = touchBoard.yMax();
    const float wallTop = flight ? yMax + 2 * sizeY : yMax;
    const float left = static_cast<float>(minX) + r;
    const float right = static_cast<float>(maxX) - r;
    return {{{left, yMin}, {left, wallTop}}, {{right, yMin}, {right, wallTop}}, yMax + sizeY};
}

// Lays the dots from C along `step` (reflected at the walls as they are met) until 40
// are put, the top is reached or a step meets a bubble; the number put.
// colliding(from, to) is the board's test, place(index, at) puts a dot.
template <class Colliding, class Place>
int32_t LayDots(engine::Vector3 c, engine::Vector3& step, const Walls& walls, bool rocket, Colliding&& colliding,
                Place&& place) {
    float f = 1;
    int32_t i = 0;
    while (i < BubblePuzzle::kAimDots) {
        const engine::Vector3 n = c + step * f;
        const bool top = n.y >= walls.top;
        engine::Vector3 crossing;
        bool reflected = false;
        if (!top && walls.Crossing(c, n, crossing)) {
            if (rocket || colliding(c, n)) break;
            step.x = -step.x;
            place(i, crossing);
            ++i;
            reflected = true;
        }
        if (rocket) {
            if (top) break;
        } else if (top || colliding(reflected ? crossing : c, n)) {
            break;
        }
        if (reflected) {
            // The part of the step beyond the wall goes on along the reflected line.
            const float whole = Length2D(n - c);
            f = whole > 0 ? f * Length2D(n - crossing) / whole : 0;
            c = crossing;
        } else {
            place(i, n);
            f = 1;
            c = n;
            ++i;
        }
    }
    return i;
}

// The conversions of the aim, out of the top frame: made once and kept while the
// transforms stay, since each conversion through them walks every parent to the root.
struct AimFrames {
    AimFrames(const CrossBoard& board, const engine::GameObject* dots) {
        const engine::Transform* top = board.TopSticker ? board.TopSticker->transform() : nullptr;
        const engine::Transform* lattice = board.transform();
        topToWorld = LocalToAncestor(top, nullptr);
        topToLattice = top && IsAncestor(lattice, top) ? AncestorToLocal(lattice, top)
                                                       : AncestorToLocal(lattice, nullptr) * topToWorld;
        topToDots = dots ? AncestorToLocal(dots->transform(), nullptr) * topToWorld : topToWorld;
    }
    engine::Vector3 World(const engine::Vector3& local) const { return topToWorld.MultiplyPoint3x4(local); }
    BlockPoint Cell(const engine::Vector3& local) const {
        return BubblesFooter::coordinate.WorldToPuzzle(topToLattice.MultiplyPoint3x4(local), true);
    }

    engine::Matrix4x4 topToWorld;
    engine::Matrix4x4 topToLattice;
    engine::Matrix4x4 topToDots;
};

// What the dots of one flow offset came to: kept, a held aim's dots go through the same
// offsets over and over.
struct DotRun {
    static constexpr size_t kCells = 2 * BubblePuzzle::kAimDots;

    // Adds the cells a test read, each once; false when they do not fit.
    bool Note(const CrossBoard& board, const CrossBoard::ShotFrames& frames, const CrossBoard::ShotLook& look) {
        for (int32_t j = 0; j < look.count; ++j) {
            const BlockPoint p = look.cells[static_cast<size_t>(j)];
            const auto end = cells.begin() + static_cast<std::ptrdiff_t>(cellCount);
            if (std::any_of(cells.begin(), end, [p](const CrossBoard::ShotCell& c) { return c.point == p; })) continue;
            if (cellCount == kCells) return false;
            cells[cellCount++] = board.LookAtCell(frames, p);
        }
        return true;
    }
    // Whether every cell read still reads the same, so every test answers as before.
    bool Holds(const CrossBoard& board, const CrossBoard::ShotFrames& frames) const {
        for (size_t j = 0; j < cellCount; ++j) {
            if (!(board.LookAtCell(frames, cells[j].point) == cells[j])) return false;
        }
        return true;
    }

    bool used = false;
    bool complete = false;  // every cell read fitted
    float flow = 0;
    int32_t placed = 0;    // dots put, from index 0
    engine::Vector3 step;  // the step at the end, reflected as often as the line was
    std::array<engine::Vector3, BubblePuzzle::kAimDots> dots{};
    size_t cellCount = 0;
    std::array<CrossBoard::ShotCell, kCells> cells{};
};

// Everything a run of the dots depends on but the flow offset and the views the board's
// tests look at.
struct DotKey {
    bool operator==(const DotKey&) const = default;

    engine::Vector3 direction;
    bool rocket = false;
    engine::Rect touchBoard;
    int32_t minX = 0;
    int32_t maxX = 0;
    float r = 0;
    float sizeX = 0;
    float sizeY = 0;
    bool isEven = false;
    int32_t latticeWidth = 0;
    int32_t boardWidth = 0;
    int32_t boardHeight = 0;
    uint64_t revision = 0;  // of the bubble layer
    uint64_t frames = 0;    // generation of the frames
    const CrossBoard* board = nullptr;
};

}  // namespace

// The aim's conversions, kept while no transform they go through moves, and the dots'
// runs of an unchanged aim, kept while the board and those conversions stay: a held aim
// lays the same dots every cycle of the flow.
struct BubblePuzzle::AimCache {
    // A transform on a chain the conversions walk, with the local values they were made of.
    struct Link {
        const engine::Transform* t = nullptr;  // none ends a chain
        engine::Vector3 position;
        engine::Quaternion rotation;
        engine::Vector3 scale;
    };
    static constexpr size_t kLinks = 96;
    static constexpr size_t kRuns = 32;  // the flow goes through 27 offsets

    // The chains of the top frame, the lattice, the dots' parent, the draw board and the
    // muzzle, each up to the root.
    static std::array<const engine::Transform*, 5> Chains(const BubblePuzzle& puzzle, const CrossBoard& board) {
        const auto of = [](const engine::GameObject* o) { return o ? o->transform() : nullptr; };
        return {of(board.TopSticker.get()), board.transform(), of(puzzle.kDIRECTION.get()), of(board.drawBoard.get()),
                of(puzzle.kCurrentPosition.get())};
    }

    bool Unmoved(const std::array<const engine::Transform*, 5>& chains) const {
        if (!recorded) return false;
        size_t k = 0;
        for (const engine::Transform* chain : chains) {
            for (const engine::Transform* t = chain; t; t = t->parent()) {
                if (k >= linkCount) return false;
                const Link& link = links[k++];
                if (link.t != t || link.position != t->localPosition() || link.rotation != t->localRotation() ||
                    link.scale != t->localScale()) {
                    return false;
                }
            }
            if (k >= linkCount || links[k++].t) return false;
        }
        return k == linkCount;
    }

    void Record(const std::array<const engine::Transform*, 5>& chains) {
        linkCount = 0;
        recorded = true;
        for (const engine::Transform* chain : chains) {
            for (const engine::Transform* t = chain; t; t = t->parent()) {
                if (linkCount + 1 >= kLinks) {
                    recorded = false;  // too deep to check: made again at every call
                    return;
                }
                links[linkCount++] = {t, t->localPosition(), t->localRotation(), t->localScale()};
            }
            links[linkCount++] = {};
        }
    }

    // Makes the conversions again when a transform on their chains moved or the bubbles'
    // size changed.
    void Refresh(const BubblePuzzle& puzzle, const CrossBoard& board) {
        const auto chains = Chains(puzzle, board);
        if (frames && shot->radius == CrossBoard::ShotFrames::Radius() && Unmoved(chains)) return;
        frames.emplace(board, puzzle.kDIRECTION.get());
        shot.emplace(board);
        muzzle = puzzle.MuzzleInTopFrame();
        ++generation;
        Record(chains);
    }

    // The run recorded for `flow` under `key`, or a slot to record it in; the runs of
    // another key are dropped.
    DotRun& RunFor(const DotKey& k, float flow) {
        if (!(k == key)) {
            key = k;
            for (DotRun& run : runs) run.used = false;
        }
        for (DotRun& run : runs) {
            if (run.used && run.flow == flow) return run;
        }
        for (DotRun& run : runs) {
            if (!run.used) return run;
        }
        return runs[next++ % kRuns];
    }

    std::optional<AimFrames> frames;
    std::optional<CrossBoard::ShotFrames> shot;
    engine::Vector3 muzzle;
    uint64_t generation = 0;
    bool recorded = false;
    size_t linkCount = 0;
    std::array<Link, kLinks> links{};
    DotKey key;
    std::array<DotRun, kRuns> runs{};
    size_t next = 0;
};

void BubblePuzzle::AimCacheDelete::operator()(AimCache* cache) const { delete cache; }

BubblePuzzle::AimCache& BubblePuzzle::AimConversions(const CrossBoard& board) {
    if (!mAimCache) mAimCache.reset(new AimCache());
    mAimCache->Refresh(*this, board);
    return *mAimCache;
}

engine::Transform* BubblePuzzle::TopFrame() const {
    const CrossBoard* board = grid.get();
    return board && board->TopSticker ? board->TopSticker->transform() : nullptr;
}

engine::Vector3 BubblePuzzle::ToTopFrame(const engine::Vector3& world) const {
    const engine::Transform* top = TopFrame();
    return top ? top->InverseTransformPoint(world) : world;
}

engine::Vector3 BubblePuzzle::MuzzleInTopFrame() const {
    const engine::Vector3 world = kCurrentPosition ? kCurrentPosition->transform()->position() : engine::Vector3{};
    return Flat(ToTopFrame(world));
}

void BubblePuzzle::PlaceDot(int32_t index, const engine::Vector3& local, const engine::Matrix4x4& topToDots) {
    if (index < 0 || index >= kAimDots) return;
    mDotPositions[static_cast<size_t>(index)] = Flat(local);
    if (static_cast<size_t>(index) >= mLeadDirections.size()) return;
    if (engine::GameObject* dot = mLeadDirections[static_cast<size_t>(index)].get()) {
        dot->transform()->set_localPosition(topToDots.MultiplyPoint3x4(Flat(local)));
    }
}

void BubblePuzzle::DirectionMove(BubbleWidget* shooter) {
    const CrossBoard* board = grid.get();
    if (!board || !mTouchCtrl) return;
    const float r = BubblesFooter::zoom * BubblesFooter::PixelBall;
    engine::Vector3 step = Flat(mShooterDirection).normalized() * r;
    const bool rocket = shooter && shooter->GetIsRocketBubble();
    mFlowOffset = mFlowOffset > 1 ? 0 : mFlowOffset + kFlowStep;

    AimCache& cache = AimConversions(*board);
    const engine::Vector3 muzzle = cache.muzzle;
    const Walls walls = MakeWalls(mTouchCtrl->mTouchBoard, minX, maxX, false, muzzle.y);
    const AimFrames& frames = *cache.frames;
    const CrossBoard::ShotFrames& shot = *cache.shot;
    const engine::Matrix4x4& toDots = frames.topToDots;
    const Coordinate& lattice = BubblesFooter::coordinate;
    const DotKey key{mShooterDirection,  rocket,           mTouchCtrl->mTouchBoard, minX,
                     maxX,               r,                Coordinate::SizeX(),     Coordinate::SizeY(),
                     lattice.mIsEven,    lattice.mWidth,   board->mBoardWidth,      board->mBoardHeight,
                     board->grid.revision(), cache.generation, board};
    DotRun& run = cache.RunFor(key, mFlowOffset);
    int32_t i = 0;
    if (run.used && run.complete && run.Holds(*board, shot)) {
        for (; i < run.placed; ++i) PlaceDot(i, run.dots[static_cast<size_t>(i)], toDots);
        step = run.step;
    } else {
        run.used = true;
        run.complete = true;
        run.flow = mFlowOffset;
        run.cellCount = 0;
        // The board's test; the cells it read are kept for the replay's check.
        const auto colliding = [&](const engine::Vector3& from, const engine::Vector3& to) {
            CrossBoard::ShotLook look;
            const bool hit = board->IsCollidingBubble(shot, from, to, look);
            run.complete = run.Note(*board, shot, look) && run.complete;
            return hit;
        };
        i = LayDots(muzzle + step * mFlowOffset, step, walls, rocket, colliding,
                    [&](int32_t index, const engine::Vector3& at) { PlaceDot(index, at, toDots); });
        run.placed = i;
        run.step = step;
        std::copy_n(mDotPositions.begin(), i, run.dots.begin());
    }

    const int32_t k = std::max(i - 2, 0);
    int32_t count = k - 1;
    const engine::Vector3 at = mDotPositions[static_cast<size_t>(k)];
    const BlockPoint cell = frames.Cell(at);
    if (board->IsValidPoint(cell)) {
        const BubbleWidget* bubble = board->Get(cell);
        if (!bubble || CrossBoard::IsOvergoType(board->GetCover(cell), bubble)) {
            PlaceDot(k, at - step * kDotPullBack, toDots);
            count = k + 1;
        } else {
            count = k;
        }
    }

    if (mShooterDirection == prevShooterDirection) return;
    prev2ShooterDirection = prevShooterDirection;
    prevShooterDirection = mShooterDirection;
    mDirectionCount = std::max(count, 0);
    SetParkingPosition(shooter);
    ShowGuideArea(mParkingState.mParkingPoint, shooter);
    DirectionActive(true, shooter);
    GuideAreaActive(true);
}

void BubblePuzzle::SetParkingPosition(BubbleWidget*) {
    reflectCount = 0;
    mLeadMovePath.clear();
    mBounceSound.clear();
    const CrossBoard* board = grid.get();
    if (!board || !mTouchCtrl) {
        mParkingState.mIsParkingFound = false;
        return;
    }
    const AimCache& cache = AimConversions(*board);
    engine::Vector3 c = cache.muzzle;
    const Walls walls = MakeWalls(mTouchCtrl->mTouchBoard, minX, maxX, true, c.y);
    const AimFrames& frames = *cache.frames;
    const CrossBoard::ShotFrames& shot = *cache.shot;
    engine::Vector3 d = Flat(mShooterDirection);
    const float h = Coordinate::SizeX() * 0.5f;
    PooledList<BlockPoint> cells;
    for (;;) {
        engine::Vector3 n = c + d * h;
        if (c.y >= walls.top) break;
        bool hit = false;
        engine::Vector3 crossing;
        if (walls.Crossing(c, n, crossing)) {
            hit = board->IsCollidingBubble(shot, c, n);
            d.x = -d.x;
            mBounceSound.push_back(static_cast<int32_t>(mLeadMovePath.size()));
            ++reflectCount;
            n = crossing;
        }
        if (hit || board->IsCollidingBubble(shot, c, n)) break;
        if (reflectCount > kMaxReflections) break;
        mLeadMovePath.push_back(frames.World(n));
        BlockPoint cell = frames.Cell(n);
        cell.x = std::max(cell.x, 0);
        cells->Add(BubblesFooter::coordinate.CorrectPoint(cell));
        c = n;
    }

    mParkingState.mIsParkingFound = false;
    for (int32_t j = cells->Count() - 1; j >= 0; --j) {
        const BlockPoint cell = (*cells)[j];
        if (board->IsValidPoint(cell)) {
            const BubbleWidget* bubble = board->Get(cell);
            const BubbleWidget* cover = board->GetCover(cell);
            if (!bubble || CrossBoard::IsOvergoType(cover, bubble) || CrossBoard::IsReplaceableType(cover, bubble)) {
                mParkingState.mParkingPoint = cell;
                mParkingState.mIsParkingFound = true;
                break;
            }
        }
        mLeadMovePath.pop_back();
    }
    const engine::Vector3 centre = Flat(BubblesFooter::coordinate.PuzzleToWorld(mParkingState.mParkingPoint, true));
    mParkingState.mParkingPosition = Flat(centre + d * h);
}

void BubblePuzzle::BossAIBubble_EyeFromShoot() {
    CrossBoard* board = grid.get();
    if (mDirectionCount <= 0 || !board) return;
    const engine::Vector3 direction = mShooterDirection.normalized();
    for (const engine::Ref<BubbleWidget>& ref : board->GetBossAIBubbles()) {
        const BubbleWidget* bubble = ref.get();
        if (!bubble || !bubble->mBubbleInfo || bubble->mBubbleInfo->t != BubbleType::Tree) continue;
        engine::GameObject* extra = bubble->mBubbleEtc.get();
        if (auto* tree = extra ? extra->GetComponent<TreeDemonAIHandler>() : nullptr) tree->SetEyePosition(direction);
    }
}

bool BubblePuzzle::IsCollidingBubble(const engine::Vector3& startPos, const engine::Vector3& endPos, float) const {
    const CrossBoard* board = grid.get();
    return board && board->IsCollidingBubble(startPos, endPos);
}

}  // namespace quillon
