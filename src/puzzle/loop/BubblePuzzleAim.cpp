// The aim line and the landing cell: the 40 flowing aim dots that bend at the side walls
// and stop short of the first bubble, and the flight path of half-pitch steps whose walk
// back gives the cell the shot lands in. Positions are in the board's top frame.
#include <algorithm>
#include <cmath>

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

// A side wall: the segment the aim or the flight may cross.
struct Wall {
    engine::Vector2 from;
    engine::Vector2 to;
    // Where C–N crosses it; zero for no crossing, as the lattice's segment test gives.
    engine::Vector3 Cross(const engine::Vector3& c, const engine::Vector3& n) const {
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

// The conversions of one aim, out of the top frame: made once per call, since each
// conversion through the transforms walks every parent up to the root.
struct AimFrames {
    AimFrames(const CrossBoard& board, const engine::GameObject* dots) {
        const engine::Transform* top = board.TopSticker ? board.TopSticker->transform() : nullptr;
        const engine::Transform* lattice = board.transform();
        topToWorld = LocalToAncestor(top, nullptr);
        worldToTop = AncestorToLocal(top, nullptr);
        topToLattice = top && IsAncestor(lattice, top) ? AncestorToLocal(lattice, top)
                                                       : AncestorToLocal(lattice, nullptr) * topToWorld;
        topToDots = dots ? AncestorToLocal(dots->transform(), nullptr) * topToWorld : topToWorld;
    }
    engine::Vector3 World(const engine::Vector3& local) const { return topToWorld.MultiplyPoint3x4(local); }
    BlockPoint Cell(const engine::Vector3& local) const {
        return BubblesFooter::coordinate.WorldToPuzzle(topToLattice.MultiplyPoint3x4(local), true);
    }

    engine::Matrix4x4 topToWorld;
    engine::Matrix4x4 worldToTop;
    engine::Matrix4x4 topToLattice;
    engine::Matrix4x4 topToDots;
};

}  // namespace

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

    const engine::Vector3 muzzle = MuzzleInTopFrame();
    const Walls walls = MakeWalls(mTouchCtrl->mTouchBoard, minX, maxX, false, muzzle.y);
    const AimFrames frames(*board, kDIRECTION.get());
    const engine::Matrix4x4& toDots = frames.topToDots;
    engine::Vector3 c = muzzle + step * mFlowOffset;
    float f = 1;
    int32_t i = 0;
    while (i < kAimDots) {
        const engine::Vector3 n = c + step * f;
        const bool top = n.y >= walls.top;
        engine::Vector3 crossing;
        bool reflected = false;
        if (!top && walls.Crossing(c, n, crossing)) {
            if (board->IsCollidingBubble(c, n) || rocket) break;
            step.x = -step.x;
            PlaceDot(i, crossing, toDots);
            ++i;
            reflected = true;
        }
        if (rocket) {
            if (top) break;
        } else if (top || board->IsCollidingBubble(reflected ? crossing : c, n)) {
            break;
        }
        if (reflected) {
            // The part of the step beyond the wall goes on along the reflected line.
            const float whole = Length2D(n - c);
            f = whole > 0 ? f * Length2D(n - crossing) / whole : 0;
            c = crossing;
        } else {
            PlaceDot(i, n, toDots);
            f = 1;
            c = n;
            ++i;
        }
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
    engine::Vector3 c = MuzzleInTopFrame();
    const Walls walls = MakeWalls(mTouchCtrl->mTouchBoard, minX, maxX, true, c.y);
    const AimFrames frames(*board, nullptr);
    engine::Vector3 d = Flat(mShooterDirection);
    const float h = Coordinate::SizeX() * 0.5f;
    PooledList<BlockPoint> cells;
    for (;;) {
        engine::Vector3 n = c + d * h;
        if (c.y >= walls.top) break;
        bool hit = false;
        engine::Vector3 crossing;
        if (walls.Crossing(c, n, crossing)) {
            hit = board->IsCollidingBubble(c, n);
            d.x = -d.x;
            mBounceSound.push_back(static_cast<int32_t>(mLeadMovePath.size()));
            ++reflectCount;
            n = crossing;
        }
        if (hit || board->IsCollidingBubble(c, n)) break;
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
