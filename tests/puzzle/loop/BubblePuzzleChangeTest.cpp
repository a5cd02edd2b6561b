// The per-turn changes on boards built in code: spikes, ghosts and morph bubbles, the
// flow particles, ice cracks, lonely clouds and the cloud step's wait, bees and
// ladybirds in the create step, and the bounce around a landed shot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ParticleSystem.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CopyBubbleHandler.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "puzzle/board/IceCubeBubbleHandler.h"
#include "puzzle/board/IceCubeCrashHandler.h"
#include "puzzle/board/SpikeSleepyHandler.h"
#include "puzzle/loop/BubbleScore.h"
#include "puzzle/loop/BubbleSound.h"
#include "puzzle/loop/MatchBoard.h"
#include "support/SoundLog.h"
#include "toolkit/Sprite.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;

// Drives the steps that change the board between shots by calling them directly on BubblePuzzle,
// then advances frames to see what happens at once and what follows over time. Steps that take a
// callback pass it the seconds the turn has to wait. Report keeps that number in sReported, where
// -1 means no call came, so a test sets it back to -1 before each step it wants to observe.
// Records and cells mostly change within the call, while fades, slides and bounces run on for some
// frames. Frame counts are sixtieths of a second, so 19 frames are just past 0.3 s.
float sReported = -1;
void Report(float seconds) { sReported = seconds; }

// The tests compare this with the local positions of the bubbles. The depth is set to 0 so that
// only the place on the board counts.
engine::Vector3 CentreOf(const BlockPoint& at) {
    engine::Vector3 c = BubblesFooter::coordinate.PuzzleToWorld(at, true);
    c.z = 0;
    return c;
}

// Leaves z out, so a bubble drawn at another depth still counts as being on its cell.
float Distance(const engine::Vector3& a, const engine::Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class BubblePuzzleChangeTest : public testsupport::MatchBoardScope {
protected:
    static constexpr BlockPoint kAt{4, 4};

    void SetUp() override {
        MatchBoardScope::SetUp();
        sReported = -1;
    }
    // A column of plain bubbles of colour `c` in column 0 from row `from` to row `to`.
    void Column(int32_t c, int32_t from, int32_t to) {
        for (int32_t y = from; y <= to; ++y) Put(BubbleType::Normal, c, {0, y});
    }
    // Gives null for a bubble without an extra view, so a test asserts on it before using the
    // handler.
    static quillon::FlowParticleHandler* FlowOf(const BubbleWidget* view) {
        return view->mBubbleEtc ? view->mBubbleEtc->GetComponentInChildren<quillon::FlowParticleHandler>() : nullptr;
    }
    // Looks only at the first particle system of the effect, and gives null when there is none.
    static engine::ParticleSystem* SystemOf(const BubbleWidget* view) {
        quillon::FlowParticleHandler* flow = FlowOf(view);
        return flow && !flow->array.empty() ? flow->array.front().get() : nullptr;
    }
};

TEST_F(BubblePuzzleChangeTest, SpikesAndGhostsSwitchAtOnceAndReport) {
    BubbleWidget* spike = Put(BubbleType::SpikeEnable, 0, {2, 2});
    BubbleWidget* ghost = Put(BubbleType::GhostEnable, 0, {6, 2});
    // The pointer is fetched once and used after both switches, so the same view has to serve the
    // spike awake and asleep.
    const auto* eyes = spike->mBubbleEtc->GetComponent<quillon::SpikeSleepyHandler>();
    ASSERT_NE(eyes, nullptr);

    puzzle->ChangeSpikeBubble(Report);
    EXPECT_EQ(spike->mBubbleInfo->t, BubbleType::SpikeDisable);
    EXPECT_FALSE(eyes->mBlinkSprite->gameObject()->activeSelf()) << "asleep: the eye is hidden";
    EXPECT_FLOAT_EQ(sReported, 0.3f);
    // A null callback is allowed, and the switch happens all the same.
    puzzle->ChangeSpikeBubble(nullptr);
    EXPECT_EQ(spike->mBubbleInfo->t, BubbleType::SpikeEnable) << "twice is back to its kind";
    EXPECT_TRUE(eyes->mBlinkSprite->gameObject()->activeSelf());

    sReported = -1;
    puzzle->ChangeGhostBubble(Report);
    EXPECT_EQ(ghost->mBubbleInfo->t, BubbleType::GhostDisable) << "the board sees the change in the same turn";
    EXPECT_FLOAT_EQ(sReported, 0.3f);
    toolkit::Sprite* look = ghost->mBubbleSprite.get();
    EXPECT_FLOAT_EQ(look->color().a, 1);
    // The kind has already changed while the look lags behind: 9 frames are 0.15 s, half of the
    // fade, so the alpha must lie strictly between its two ends.
    Frames(9);
    EXPECT_GT(look->color().a, BubbleWidget::kGhostDisableAlpha);
    EXPECT_LT(look->color().a, 1);
    Frames(10);
    EXPECT_FLOAT_EQ(look->color().a, 120.0f / 255) << "faded in 0.3 s";
    puzzle->ChangeGhostBubble(nullptr);
    EXPECT_EQ(ghost->mBubbleInfo->t, BubbleType::GhostEnable);
    Frames(19);
    EXPECT_FLOAT_EQ(look->color().a, 1);

    // Nothing of a kind on the board: no report.
    board->Init();
    sReported = -1;
    puzzle->ChangeSpikeBubble(Report);
    puzzle->ChangeGhostBubble(Report);
    puzzle->ChangeMorphBubble(Report);
    EXPECT_EQ(sReported, -1);
}

TEST_F(BubblePuzzleChangeTest, MorphsTakeAColourLaterAndOnlyWhileSettled) {
    // Row 0 lies above the lowest eight rows, so only the colour 5 of the column is left
    // to draw from, and the morphs' own colour 3 is not.
    Column(5, 1, 9);
    // All three start alike, so the state alone decides which of them changes.
    BubbleWidget* staying = Put(BubbleType::Morph, 3, {2, 0});
    BubbleWidget* falling = Put(BubbleType::Morph, 3, {4, 0});
    BubbleWidget* flying = Put(BubbleType::Morph, 3, {6, 0});
    falling->mBubbleState = BubbleState::Drop;
    flying->mBubbleState = BubbleState::Fly;

    // A turn without a shot: the morphs change, then the shooter queue draws its colours.
    puzzle->moveShooter = nullptr;
    puzzle->Match();
    EXPECT_EQ(staying->mBubbleInfo->c, 3) << "the shooter colours of this turn still see 3";
    // 7 frames are 0.117 s, just short of the 0.12 s at which the new colour is written. The
    // eighth makes 0.133 s.
    Frames(7);
    EXPECT_EQ(staying->mBubbleInfo->c, 3);
    EXPECT_LT(staying->mBubbleInSpr->transform()->localScale().x, 0.1f) << "shrinking";
    Frames(1);
    EXPECT_EQ(staying->mBubbleInfo->c, 5) << "written once 0.12 s have passed";
    Frames(11);
    // The picture is checked apart from the record, since the colour is written before the bubble
    // has its new look. By now 19 frames, about 0.32 s, have passed.
    EXPECT_EQ(staying->mBubbleInSpr->spriteName(), quillon::BubbleSprite::mBubbleName[5]);
    Frames(10);
    EXPECT_FLOAT_EQ(staying->mBubbleInSpr->transform()->localScale().x, 1) << "grown back";
    EXPECT_EQ(falling->mBubbleInfo->c, 3);
    EXPECT_EQ(flying->mBubbleInfo->c, 3);

    // A view bound to another cell while it shrinks leaves that cell's colour alone.
    puzzle->ChangeMorphBubble(nullptr);
    // 3 frames are 0.05 s, so the write due at 0.12 s is still pending when the view gets its new
    // record. The 20 frames after that carry it well past that time.
    Frames(3);
    const auto other = Record(BubbleType::Morph, 1, 2, 0);
    staying->SetData(other, BubbleState::Stay, 0);
    Frames(20);
    EXPECT_EQ(other->c, 1);
    EXPECT_EQ(staying->mBubbleInSpr->spriteName(), quillon::BubbleSprite::mBubbleName[1]);
}

TEST_F(BubblePuzzleChangeTest, FlowParticlesLoopOnlyOnScreenAndAreNotRestarted) {
    puzzle->ConstraitTouchBoard();
    // Whether a bubble is on screen is judged against this area, so the checks below would mean
    // nothing if it had no height.
    ASSERT_GT(puzzle->mTouchCtrl->mTouchBoard.height, 0);
    // Scrolled as a level would be: the top rows inside the aimable area.
    engine::Transform* lattice = board->drawBoard->transform();
    lattice->set_localPosition(lattice->localPosition() + engine::Vector3{0, 900, 0});
    BubbleWidget* bomb = Put(BubbleType::WaterBomb, 0, {4, 2});
    BubbleWidget* copy = Put(BubbleType::Copy, 0, {6, 2});
    // Row 60 lies far below the visible rows even after the shift, which makes this the off-screen
    // case.
    BubbleWidget* below = Put(BubbleType::WaterBomb, 0, {4, 60});
    ASSERT_NE(FlowOf(bomb), nullptr);
    ASSERT_NE(FlowOf(copy), nullptr);
    EXPECT_FALSE(FlowOf(bomb)->mIsLoop) << "a new bubble's particle starts switched off";
    EXPECT_FALSE(SystemOf(copy)->isPlaying());

    puzzle->ChangeWaterBombBubble(true);
    puzzle->ChangeColorCopyBubble(true);
    EXPECT_TRUE(FlowOf(bomb)->mIsLoop);
    EXPECT_TRUE(SystemOf(bomb)->isPlaying());
    EXPECT_TRUE(FlowOf(copy)->mIsLoop);
    EXPECT_FALSE(FlowOf(below)->mIsLoop) << "off screen it plays once";
    EXPECT_TRUE(SystemOf(below)->isPlaying());

    Frames(20);
    // The playing time is the evidence here: a restart would set it back to 0, while a loop left
    // alone keeps it unchanged as no frame passes in between.
    const float into = SystemOf(bomb)->time();
    ASSERT_GT(into, 0.2f);
    puzzle->ChangeWaterBombBubble(true);
    EXPECT_FLOAT_EQ(SystemOf(bomb)->time(), into) << "a loop already running goes on";

    // A stopped effect that still says it loops (a pooled one keeps its flag) plays again.
    SystemOf(bomb)->Stop();
    ASSERT_TRUE(FlowOf(bomb)->mIsLoop);
    puzzle->ChangeWaterBombBubble(true);
    EXPECT_TRUE(SystemOf(bomb)->isPlaying());

    puzzle->ChangeWaterBombBubble(false);
    EXPECT_FALSE(FlowOf(bomb)->mIsLoop);
    EXPECT_FALSE(SystemOf(bomb)->isPlaying());
}

TEST_F(BubblePuzzleChangeTest, IceCracksByHitsLeftAndStorms) {
    // For an ice cube the colour field holds the shape, here 2, and mBrokenState how far it is
    // broken. SetIceLongstop picks the picture from the record and state as they stand, so both
    // are set before it is called.
    BubbleWidget* ice = Put(BubbleType::IceCube, 2, {4, 4});
    ice->mBrokenState = quillon::BrokenState::Crack;
    ice->SetIceLongstop();
    const auto* view = ice->mBubbleEtc->GetComponent<quillon::IceCubeBubbleHandler>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mIceCube->fileUri(), "png/ICE-BIG-DIAMOND-2");
    // The pool's count may already hold earlier spawns, so only the difference is checked.
    const int64_t storms = Counts(quillon::IceCubeCrashHandler::kTemplate).spawns;
    ice->AnimationStorm();
    EXPECT_EQ(Counts(quillon::IceCubeCrashHandler::kTemplate).spawns, storms + 1);
    // A shape outside the table keeps its look.
    ice->mBubbleInfo->c = 9;
    ice->SetIceLongstop();
    EXPECT_EQ(view->mIceCube->fileUri(), "png/ICE-BIG-DIAMOND-2");
}

TEST_F(BubblePuzzleChangeTest, LonelyCloudsPopWithPointsAndTheStepWaits) {
    struct Case {
        const char* name;
        bool held;
        float wait;
    };
    // Both cases also get a dropping neighbour further down. Only the second has a settled one, so
    // that alone has to hold the cloud.
    const Case cases[] = {{"no settled neighbour", false, 0.5f}, {"beside a settled bubble", true, 0}};
    for (const Case& c : cases) {
        board->Init();
        puzzle->mComboScore.score = 0;
        BubbleWidget* cloud = Put(BubbleType::Cloud, 0, kAt);
        if (c.held) Put(BubbleType::Normal, 1, Around(kAt, 2));
        // A neighbour that is not settled holds nothing.
        Put(BubbleType::Normal, 1, Around(kAt, 0))->mBubbleState = BubbleState::Drop;
        // A new log for each case, so a pop from the case before is not counted again.
        testsupport::SoundLog sounds;
        puzzle->mCloudPump.ResetPump();
        // The first call does the popping: the cell is free as soon as it returns and mWaitPopTime
        // says how long the step holds the turn.
        puzzle->mCloudPump.Next();
        EXPECT_FLOAT_EQ(puzzle->mCloudPump.mWaitPopTime, c.wait) << c.name;
        EXPECT_EQ(board->Get(kAt) == nullptr, !c.held) << c.name;
        int frames = 0;
        // Next returns the pump itself as long as it waits, and something else once the turn may
        // go on. A wait of 0.5 s makes about 30 frames, and the cap of 100 ends the loop if the
        // step never lets go.
        while (puzzle->mCloudPump.Next() == &puzzle->mCloudPump && frames < 100) {
            Frames(1);
            ++frames;
        }
        EXPECT_NEAR(frames, c.wait * 60, 1) << c.name << ": frames before the create step";
        // The points, the sound and the return to the pool may come after the wait, so they get
        // another half second.
        Frames(30);
        EXPECT_EQ(puzzle->mComboScore.score, c.held ? 0 : quillon::BubbleScore::GetMatchScore(BubbleType::Cloud))
            << c.name;
        EXPECT_EQ(sounds.Count(quillon::BubbleSound::BUBBLE_POP), c.held ? 0 : 1) << c.name;
        if (c.held) {
            EXPECT_EQ(cloud->mBubbleState, BubbleState::Stay);
        } else {
            // The cell was emptied long before, but the widget goes back to its pool instead of
            // being destroyed, so the pointer can still be read.
            EXPECT_FALSE(cloud->gameObject()->activeSelf()) << "back in the pool";
        }
    }
}

TEST_F(BubblePuzzleChangeTest, CreatorsLayAndMoveToANeighbour) {
    struct Case {
        const char* name;
        int32_t creator;
        bool covered;  // the creator's bubble wears leaves
        bool empty;    // the creator's cell holds no bubble
        bool laid;
    };
    const Case cases[] = {
        {"ladybird on a plain bubble", BubbleType::Ladybird, false, false, true},
        {"ladybird on a covered bubble", BubbleType::Ladybird, true, false, false},
        {"bee on a bubble", BubbleType::Bee, false, false, false},
        {"bee over an empty cell", BubbleType::Bee, false, true, true},
    };
    for (const Case& c : cases) {
        board->Init();
        BubbleWidget* under = c.empty ? nullptr : Put(BubbleType::Normal, 1, kAt);
        BubbleWidget* leaves = c.covered ? Put(BubbleType::Leaves, 0, kAt) : nullptr;
        Put(c.creator, 0, kAt);
        // Neighbours for the creator to move to. Their colour 2 and the 1 underneath differ from
        // the 0 expected of a laid bubble, so a bubble placed by hand cannot pass for one.
        for (int i = 0; i < 6; ++i) Put(BubbleType::Normal, 2, Around(kAt, i));
        sReported = -1;
        const int32_t laidKind = c.creator == BubbleType::Bee ? BubbleType::Normal : BubbleType::Leaves;
        puzzle->CreateBubble(c.creator, laidKind, Report);
        // The wait is the time of the move, so it is reported even in the cases where nothing is
        // laid.
        EXPECT_FLOAT_EQ(sReported, 0.3f) << c.name;
        if (under) {
            EXPECT_EQ(board->Get(kAt), under) << c.name << ": the bubble it sat on stays";
        }
        if (c.creator == BubbleType::Ladybird) {
            BubbleWidget* cover = board->GetCover(kAt);
            ASSERT_NE(cover, nullptr) << c.name;
            // With leaves already there, the same widget must still be the cover. Without them
            // leaves is null while the cover is not, so the two differ and a new one was laid.
            EXPECT_EQ(cover == leaves, !c.laid) << c.name;
            EXPECT_EQ(cover->mBubbleInfo->t, BubbleType::Leaves) << c.name;
        } else if (c.laid) {
            ASSERT_NE(board->Get(kAt), nullptr) << c.name;
            EXPECT_EQ(board->Get(kAt)->mBubbleInfo->t, BubbleType::Normal) << c.name;
            EXPECT_EQ(board->Get(kAt)->mBubbleInfo->c, 0) << c.name;
        }
        EXPECT_EQ(board->GetCreator(kAt), nullptr) << c.name << ": it moved";
        BubbleWidget* moved = nullptr;
        BlockPoint to{};
        // Any of the six neighbours may have been chosen, so all are searched. The board already
        // holds the creator at its new cell although the view has yet to slide there.
        for (int i = 0; i < 6; ++i) {
            if (BubbleWidget* found = board->GetCreator(Around(kAt, i))) {
                moved = found;
                to = Around(kAt, i);
            }
        }
        ASSERT_NE(moved, nullptr) << c.name;
        EXPECT_EQ(moved->mBubbleInfo->t, c.creator);
        EXPECT_LT(Distance(moved->transform()->localPosition(), CentreOf(kAt)), 1) << "it starts where it sat";
        Frames(19);
        EXPECT_LT(Distance(moved->transform()->localPosition(), CentreOf(to)), 0.01f) << "at its cell in 0.3 s";
    }
}

TEST_F(BubblePuzzleChangeTest, CreatorsStayWithoutAFreeNeighbourOrAboveTheScreen) {
    // Every neighbour carries a creator: the ladybird stays (and still lays).
    Put(BubbleType::Normal, 1, kAt);
    BubbleWidget* ladybird = Put(BubbleType::Ladybird, 0, kAt);
    // Bees on all six cells leave the ladybird nowhere to go. They do not act themselves, because
    // the step moves only the kind it is given.
    for (int i = 0; i < 6; ++i) {
        Put(BubbleType::Normal, 2, Around(kAt, i));
        Put(BubbleType::Bee, 0, Around(kAt, i));
    }
    puzzle->CreateBubble(BubbleType::Ladybird, BubbleType::Leaves, nullptr);
    EXPECT_EQ(board->GetCreator(kAt), ladybird);
    EXPECT_NE(board->GetCover(kAt), nullptr);

    // A creator two rows above the first visible row neither lays nor moves.
    board->Init();
    const int32_t top = 4;
    // The column exists only to make the board tall enough: its last row is top rows past the
    // visible height, so row 4 is the first visible one and the ladybird sits in row 2.
    Column(1, 0, board->GetGridAreaY() + top);
    ASSERT_EQ(board->GetHighY() - board->GetGridAreaY(), top);
    const BlockPoint above{4, top - 2};
    Put(BubbleType::Normal, 1, above);
    // It has a bubble to cover and neighbours to move to, so only its height can hold it back.
    for (int i = 0; i < 6; ++i) Put(BubbleType::Normal, 2, Around(above, i));
    BubbleWidget* high = Put(BubbleType::Ladybird, 0, above);
    sReported = -1;
    puzzle->CreateBubble(BubbleType::Ladybird, BubbleType::Leaves, Report);
    EXPECT_EQ(board->GetCreator(above), high);
    EXPECT_EQ(board->GetCover(above), nullptr);
    // Having a creator of the kind on the board is enough for the report, even if it does nothing.
    EXPECT_FLOAT_EQ(sReported, 0.3f);

    // No creator of the kind: no report.
    sReported = -1;
    // The ladybird is still on the board, but it is not the kind asked for.
    puzzle->CreateBubble(BubbleType::Bee, BubbleType::Normal, Report);
    EXPECT_EQ(sReported, -1);
}

TEST_F(BubblePuzzleChangeTest, BubblesAroundTheLandedShotBounceAwayAndBack) {
    const float cell = BubblesFooter::zoom * BubblesFooter::PixelSizeF;
    BubbleWidget* shot = Put(BubbleType::Normal, 1, kAt);
    const BlockPoint near = Around(kAt, 0);
    // The same direction is taken twice, so near and far lie in line with the shot and far is
    // about twice as far away.
    const BlockPoint far = Around(near, 0);
    BubbleWidget* one = Put(BubbleType::Normal, 2, near);
    BubbleWidget* cover = Put(BubbleType::Leaves, 0, near);
    BubbleWidget* two = Put(BubbleType::Normal, 2, far);
    BubbleWidget* flying = Put(BubbleType::Normal, 2, Around(kAt, 1));
    flying->mBubbleState = BubbleState::Fly;
    // The shot came from below: its landing point lies a little under its cell centre.
    const engine::Vector3 P = CentreOf(kAt) + engine::Vector3{0, -10, 0};
    // Park reads the landing cell, the landing point and the shot from these fields, so they have
    // to be set before the call.
    puzzle->mParkingState.mParkingPoint = kAt;
    puzzle->mParkingState.mParkingPosition = P;
    puzzle->moveShooter = shot;
    puzzle->Park();

    struct Track {
        BubbleWidget* view;
        BlockPoint at;
        float peak = 0;
        engine::Vector3 peakAt{};
    };
    // The checks below use these by index, so the order matters.
    std::vector<Track> tracks{{one, near}, {cover, near}, {two, far}, {shot, kAt}, {flying, Around(kAt, 1)}};
    // 29 frames are 0.483 s, just past the whole bounce of 0.48 s. The peak is the largest of the
    // positions seen once a frame and can fall a little short of the true one, hence the tolerance
    // of 0.5.
    for (int frame = 0; frame < 29; ++frame) {
        Frames(1);
        for (Track& t : tracks) {
            const engine::Vector3 p = t.view->transform()->localPosition();
            const float d = Distance(p, CentreOf(t.at));
            if (d > t.peak) {
                t.peak = d;
                t.peakAt = p;
            }
        }
    }
    // The farthest point is 0.12 × cell² / d from the centre, d its distance from P.
    const float dOne = Distance(CentreOf(near), P);
    EXPECT_NEAR(tracks[0].peak, 0.12f * cell * cell / dOne, 0.5f);
    EXPECT_GT(Distance(tracks[0].peakAt, P), dOne) << "away from the landing point";
    EXPECT_NEAR(tracks[1].peak, tracks[0].peak, 0.01f) << "the cover moves with its bubble";
    // The push falls with the distance from P, so twice the distance gives half the move. P lies
    // 10 below the centre, which keeps the ratio from being exactly 0.5.
    EXPECT_NEAR(tracks[2].peak / tracks[0].peak, 0.5f, 0.05f) << "two rings away: about half as far";
    const engine::Vector3 shotMove = tracks[3].peakAt - CentreOf(kAt);
    const engine::Vector3 fromP = CentreOf(kAt) - P;
    // fromP is (0, 10), so the product has the sign of the shot's vertical move. A negative value
    // means it dips towards the landing point while its neighbours are pushed away from it.
    EXPECT_LT(shotMove.x * fromP.x + shotMove.y * fromP.y, 0) << "the shot moves the other way";
    EXPECT_EQ(tracks[4].peak, 0) << "a flying bubble keeps its place";
    for (const Track& t : tracks) {
        EXPECT_LT(Distance(t.view->transform()->localPosition(), CentreOf(t.at)), 0.01f) << "back after 0.48 s";
    }
}

}  // namespace
