// The resolution of a landed shot on boards built in code: the flood count and its
// sound, the pops' timing and reports, the queue order, spikes, ice and two-colour
// bubbles, and the pool after every pop has reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleComboHandler.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/OwlAIHandler.h"
#include "puzzle/loop/MatchBoard.h"
#include "support/SoundLog.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;

// Lays bubbles on the board by hand, resolves a shot with Match and follows its pops and falls
// until board and pool agree again. A typical test puts the neighbours, calls Shoot for the shot
// at kAt, then Settle for the pops, the drop and the bursts, and last ExpectPoolBalanced. That
// balance rests on the live count noted in SetUp and on the shots counted by Shoot, and both run
// on when a test clears the board between cases. A piece meant to stay needs Hold, or the drop
// would take it down.
class BubblePuzzleMatchTest : public testsupport::MatchBoardScope {
protected:
    // Far enough from the edges for the neighbours and the second ring around them to be cells of
    // the board.
    static constexpr BlockPoint kAt{4, 4};

    void SetUp() override {
        MatchBoardScope::SetUp();
        // Taken after the base set-up, so the views made there stay out of the balance.
        mSpawned = Live();
    }
    // The shot of kind `t` and colour `c` parked at kAt, then resolved.
    BubbleWidget* Shoot(int32_t c, int32_t t = BubbleType::Normal) {
        BubbleWidget* shot = Put(t, c, kAt);
        // Match resolves the bubble held here, so the shot counts as landed without ever having
        // flown.
        puzzle->moveShooter = shot;
        puzzle->Match();
        ++mShots;
        return shot;
    }
    // Frames until every tracked pop has reported, then the drop as the match step starts
    // it and frames until every fall has reported; the frames the pops took.
    int Settle(int limit = 300) {
        int frames = 0;
        // The limit keeps a lost report from hanging the test; the checks that follow would then
        // fail.
        while (!puzzle->IsAllBubbleStable() && frames < limit) {
            Frames(1);
            ++frames;
        }
        quillon::MatchPump& pump = puzzle->mMatchPump;
        // Runs after the pops, because only then is it settled which bubbles have lost their hold.
        puzzle->Drop(pump.mDropBubbles, pump.mWingBubbles, pump.mItemPlusBubbles, nullptr);
        FramesUntil([&] { return puzzle->mDropCoroutines.empty(); }, limit);
        Frames(70);  // the bursts go back too
        return frames;
    }
    // A chain of colour-6 bubbles from the upper left of `at` up to row 0, so that `at`
    // keeps its hold.
    void Hold(BlockPoint at) {
        // Each step goes up one row and row 0 needs no support, so a piece in row 4 gets four
        // bubbles, in rows 3 to 0.
        while (at.y > 0) {
            at = Around(at, 4);
            // No shot in these tests has colour 6, so the chain never joins a flood.
            Put(BubbleType::Normal, 6, at);
        }
    }
    int CellsOnBoard() const {
        // Counts bubbles and the proxies of large pieces, but no covers or creators; one that
        // stays has to be passed as kept.
        int n = 0;
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 10; ++x) n += board->Get(x, y) != nullptr;
        }
        return n;
    }
    int64_t Live() const {
        // Views taken from the pool and not yet returned, wherever they are.
        const auto counts = Counts(BubbleWidget::kTemplate);
        return counts.spawns - counts.recycles;
    }
    // The shooter queue spawns one bubble for each resolved shot: the shots here are put
    // on the board, so the queue's loaded bubble is never fired.
    int64_t Shooters() const { return mShots; }
    // Every view spawned here is back in the pool but those on the board, the shooters and
    // `kept` covers that stay.
    void ExpectPoolBalanced(int64_t kept = 0) {
        // For example, 3 more live views than at the start after two shots leave 1, and that one
        // must be a bubble on the board.
        EXPECT_EQ(Live() - mSpawned - Shooters() - kept, CellsOnBoard());
        EXPECT_TRUE(puzzle->mComboScore.matchBubbles.empty());
    }
    int32_t matchCount() const { return puzzle->mMatchPump.matchCount; }

    int64_t mSpawned = 0;
    int64_t mShots = 0;
};

// The shot counts itself: with two neighbours of its colour the flood holds 3 and matches. With
// one it holds 2, which is too few, and the count is reported as 0.
TEST_F(BubblePuzzleMatchTest, FloodCountDecidesTheMatchAndItsSound) {
    struct Case {
        const char* name;
        std::vector<int32_t> neighbours;  // colours of neighbours 0, 1, ...
        int32_t count;
        bool parking;
    };
    const Case cases[] = {
        {"two of its colour", {1, 1}, 3, false},
        {"one of its colour", {1, 2}, 0, true},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, so that it cannot join this flood.
        board->Init();
        testsupport::SoundLog sounds;
        for (size_t i = 0; i < c.neighbours.size(); ++i) {
            Put(BubbleType::Normal, c.neighbours[i], Around(kAt, static_cast<int>(i)));
        }
        Shoot(1);
        EXPECT_EQ(matchCount(), c.count) << c.name;
        const std::vector<int32_t> ids = sounds.ids();
        // A shot that only parks plays one of four sounds, so the whole range is accepted.
        const bool parked = std::any_of(ids.begin(), ids.end(), [](int32_t id) { return id >= 622 && id <= 625; });
        EXPECT_EQ(parked, c.parking) << c.name;
        EXPECT_EQ(sounds.Count(601), c.parking ? 0 : 1) << c.name;
        Settle();
        ExpectPoolBalanced();
    }
}

// Three bubbles of colour 1 touch, which would be a match, but the one under the leaves is left
// out and the remaining two are too few.
TEST_F(BubblePuzzleMatchTest, LeavesBesideTheShotGoAndTheirBubbleNeverJoins) {
    testsupport::SoundLog sounds;
    Put(BubbleType::Normal, 1, Around(kAt, 0));
    // Goes to the same cell as the bubble before it, as a cover on top, and does not replace it.
    Put(BubbleType::Leaves, 0, Around(kAt, 0));
    Put(BubbleType::Normal, 1, Around(kAt, 1));
    Shoot(1);
    EXPECT_EQ(matchCount(), 0);
    // Checked before any frame has run: the leaves are off the board as soon as the shot is
    // resolved.
    EXPECT_EQ(board->GetCover(Around(kAt, 0)), nullptr);
    Settle();
    Frames(30);
    EXPECT_EQ(sounds.Count(633), 1);
    ExpectPoolBalanced();
}

// The shot and five bubbles form one flood, some touching the shot and some only reached through
// its neighbour, so their delays differ.
TEST_F(BubblePuzzleMatchTest, PopsReportInWavesAndTheStepWaitsForTheLast) {
    const BlockPoint left = Around(kAt, 0);
    Put(BubbleType::Normal, 1, left);
    Put(BubbleType::Normal, 1, Around(kAt, 1));
    Put(BubbleType::Normal, 1, Around(kAt, 4));
    Put(BubbleType::Normal, 1, Around(left, 0));
    Put(BubbleType::Normal, 1, Around(left, 2));
    Shoot(1);
    EXPECT_EQ(matchCount(), 6);
    // The points are known as soon as the shot is resolved, six pops of 10. The score itself is
    // read below, after the last report.
    EXPECT_EQ(puzzle->mComboScore.popScore, 60);
    // Reports come one frame after each delay: 0, 0.1, 0.2, 0.22, 0.3, 0.32 s.
    std::vector<int> reportFrames;
    size_t left6 = puzzle->mComboScore.matchBubbles.size();
    ASSERT_EQ(left6, 6u);
    for (int frame = 1; frame <= 40 && !puzzle->IsAllBubbleStable(); ++frame) {
        Frames(1);
        const size_t now = puzzle->mComboScore.matchBubbles.size();
        // One entry for each report, so two pops that report in the same frame both get that
        // frame's number.
        for (size_t i = now; i < left6; ++i) reportFrames.push_back(frame);
        left6 = now;
    }
    ASSERT_EQ(reportFrames.size(), 6u);
    const std::vector<float> delays{0, 0.1f, 0.2f, 0.22f, 0.3f, 0.32f};
    for (size_t i = 0; i < delays.size(); ++i) {
        const float at = static_cast<float>(reportFrames[i]) / 60;
        EXPECT_GE(at, delays[i]) << i;
        // Reports may come up to three frames late but never early: 0.22 s is 13.2 frames, so
        // frames 14 to 16 pass.
        EXPECT_LE(at, delays[i] + 3.0f / 60) << i;
    }
    EXPECT_EQ(puzzle->mComboScore.score, 60);
    Settle();
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleMatchTest, QueueOrderComparesWholeMilliseconds) {
    struct Case {
        float first, second;
        bool swapped;
    };
    // Times only a tenth of a millisecond apart still end up in rising order: 0.1001 before 0.1 is
    // swapped. Equal times keep the order in which they were added.
    const Case cases[] = {{0.1f, 0.1001f, false}, {0.1001f, 0.1f, true}, {0.2f, 0.2f, false}};
    BubbleWidget* a = Put(BubbleType::Normal, 0, {0, 0});
    BubbleWidget* b = Put(BubbleType::Normal, 0, {1, 0});
    for (const Case& c : cases) {
        quillon::PooledList<BubbleWidget*> queue;
        a->effectTime = c.first;
        b->effectTime = c.second;
        queue->Add(a);
        queue->Add(b);
        queue->Sort(BubblePuzzle::CoEffectTimeArraySort);
        EXPECT_EQ((*queue)[0], c.swapped ? b : a) << c.first << " then " << c.second;
    }
}

TEST_F(BubblePuzzleMatchTest, MatchSoundGrowsWithTheCount) {
    struct Case {
        int32_t count;
        int32_t sound;
    };
    for (const Case& c : {Case{12, 604}, Case{7, 603}, Case{3, 601}}) {
        board->Init();
        testsupport::SoundLog sounds;
        // count − 1 bubbles of the shot's colour, each touching one placed before.
        std::vector<BlockPoint> placed{kAt};
        // The list grows while it is walked, so each new cell becomes a centre in its turn. The
        // index stays valid where an iterator would not, because push_back may move the storage.
        for (size_t i = 0; placed.size() < static_cast<size_t>(c.count); ++i) {
            for (int k = 0; k < 6 && placed.size() < static_cast<size_t>(c.count); ++k) {
                const BlockPoint next = Around(placed[i], k);
                // Keeps to rows 1 to 4 and to cells not yet used; each accepted cell touches
                // placed[i], so the flood from the shot reaches all of them.
                if (next.y < 1 || next.y > kAt.y || !board->IsValidPoint(next) ||
                    std::find(placed.begin(), placed.end(), next) != placed.end()) {
                    continue;
                }
                placed.push_back(next);
                Put(BubbleType::Normal, 1, next);
            }
        }
        // The shot's own cell was the first entry of the list, so a count of 3 means two bubbles
        // put before it.
        Shoot(1);
        EXPECT_EQ(matchCount(), c.count);
        EXPECT_EQ(sounds.Count(c.sound), 1) << c.count;
        Settle();
        ExpectPoolBalanced();
    }
}

// The shot has no partner, yet the spike takes it off the board at once. It never enters the list
// of scored pops, so the score stays 0.
TEST_F(BubblePuzzleMatchTest, AMatchlessShotBesideASpikeBurstsUnscored) {
    testsupport::SoundLog sounds;
    Put(BubbleType::Spike, 0, Around(kAt, 0));
    // Without support the spike would fall in Settle.
    Hold(Around(kAt, 0));
    Shoot(1);
    EXPECT_EQ(matchCount(), 0);
    EXPECT_EQ(sounds.Count(691), 1);
    EXPECT_EQ(board->Get(kAt), nullptr);
    EXPECT_TRUE(puzzle->mComboScore.matchBubbles.empty());
    Settle();
    EXPECT_EQ(puzzle->mComboScore.score, 0);
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleMatchTest, AnIceBlockCracksTwiceAndPopsOnTheThirdHit) {
    BubbleWidget* ice = Put(BubbleType::IceCube, 0, Around(kAt, 0));
    Hold(Around(kAt, 0));
    ASSERT_EQ(ice->mBrokenState, quillon::BrokenState::Full);
    // The ice starts as Full and is hit by a new shot each time; the first two hits leave the same
    // view on the board and the third removes it.
    for (int hit = 1; hit <= 3; ++hit) {
        testsupport::SoundLog sounds;
        if (hit > 1) board->Destroy(kAt.x, kAt.y, false);
        // Colour 2 differs from the chain's colour 6, so nothing but the ice is hit and the count
        // is 1.
        BubbleWidget* shot = Shoot(2);
        EXPECT_EQ(sounds.Count(629), 1) << hit;
        EXPECT_EQ(matchCount(), 1) << hit;
        Settle();
        EXPECT_EQ(board->Get(Around(kAt, 0)) == ice, hit < 3) << hit;
        if (board->Get(kAt) == shot) board->Destroy(kAt.x, kAt.y, false);
        // A shot that matched nothing stays in its cell. It is taken off and its view returned, so
        // that the next shot finds the cell free.
        if (shot->gameObject()->activeSelf()) quillon::PrefabPoolExtensions::GreenRecycle(shot->gameObject());
    }
    // The ice's pop, and the last shot's fall once the ice under it has gone.
    EXPECT_EQ(puzzle->mComboScore.score, 50 + 20);
}

TEST_F(BubblePuzzleMatchTest, TwoColourBubblesLoseTheMatchedColourUnlessABoosterHits) {
    struct Case {
        int32_t c, shot;
        int32_t shotKind;
        bool stays;
        int32_t left;
    };
    const Case cases[] = {
        {53, 4, BubbleType::Normal, true, 3},   // yellow/pink hit by pink: yellow stays
        {53, 3, BubbleType::Normal, true, 4},   // hit in yellow: pink stays
        {43, 3, BubbleType::Normal, true, 3},   // yellow twice
        {53, 0, BubbleType::Bomb, false, -1},   // a bomb pops it whole
    };
    for (const Case& k : cases) {
        board->Init();
        BubbleWidget* two = Put(BubbleType::Normal, k.c, Around(kAt, 0));
        Hold(Around(kAt, 0));
        if (k.shotKind == BubbleType::Normal) {
            // Shot, two-colour bubble and this one make the three of a match. A bomb needs no
            // partner.
            Put(BubbleType::Normal, k.shot, Around(kAt, 1));
        }
        Shoot(k.shot, k.shotKind);
        Settle();
        EXPECT_EQ(board->Get(Around(kAt, 0)) == two, k.stays) << k.c << " by " << k.shot;
        if (k.stays) {
            EXPECT_EQ(two->mBubbleInfo->c, k.left) << k.c << " by " << k.shot;
            // The bubble that lost a colour has to be at rest again, like one that was never hit.
            EXPECT_EQ(two->mBubbleState, BubbleState::Stay);
        }
        ExpectPoolBalanced();
    }
}

// Shot and neighbours differ in colour, so all that happens here comes from the bomb and none of
// it from a flood.
TEST_F(BubblePuzzleMatchTest, ABombBesideTheLandingExplodesWithoutAMatch) {
    BubbleWidget* bomb = Put(BubbleType::Bomb, 0, Around(kAt, 0));
    Put(BubbleType::Normal, 2, Around(Around(kAt, 0), 0));
    Put(BubbleType::Normal, 2, Around(kAt, 1));
    Shoot(1);
    EXPECT_EQ(board->Get(Around(kAt, 0)), nullptr);
    // No frame has run yet, so the view can still be read although it has left the board.
    EXPECT_EQ(bomb->mBubbleState, BubbleState::Bomb);
    EXPECT_GE(matchCount(), 3);
    Settle();
    EXPECT_EQ(board->Get(Around(kAt, 1)), nullptr);
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleMatchTest, AStaleCompletionLeavesTheNewLevelsScoreAlone) {
    Put(BubbleType::Normal, 1, Around(kAt, 0));
    Put(BubbleType::Normal, 1, Around(kAt, 1));
    Put(BubbleType::Normal, 1, Around(kAt, 4));
    Shoot(1);
    // The first pop is due at once, but later ones wait 0.1 s or more, so after three frames some
    // reports are still to come.
    Frames(3);
    SetPackage({ColorLevel(5, 2)});
    puzzle->LoadLevel(0);
    // Two thirds of a second, longer than the old pops' delays, gives every late report the time
    // to arrive in the new level.
    Frames(40);
    EXPECT_EQ(puzzle->mComboScore.score, 0);
}

TEST_F(BubblePuzzleMatchTest, EachScoredPopShowsItsPointsUnderTheComboBoard) {
    Put(BubbleType::Normal, 1, Around(kAt, 0));
    Put(BubbleType::Normal, 1, Around(kAt, 1));
    Put(BubbleType::Spike, 0, Around(kAt, 4));  // unscored: no label
    const auto labels = [this] { return Counts(quillon::BubbleComboHandler::kTemplate); };
    const int64_t before = labels().spawns;
    Shoot(1);
    for (int i = 0; i < 40 && !puzzle->IsAllBubbleStable(); ++i) Frames(1);
    // Spawns are a running total, so labels that have already gone back still count: one for the
    // shot and one for each of its two partners.
    EXPECT_EQ(labels().spawns - before, 3);
    EXPECT_EQ(puzzle->mComboScore.score, 30);
    Settle();
    // Settle ends with frames to spare, enough for each label to have returned to the pool.
    EXPECT_EQ(labels().spawns, labels().recycles);
    ExpectPoolBalanced();
}

// The cells holding a proxy of the piece at `owner`.
int ProxiesOf(const quillon::CrossBoard& board, const BlockPoint& owner) {
    int n = 0;
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const BubbleWidget* b = board.Get(x, y);
            // Proxies are told by a range of kinds, so this depends on their values lying side by
            // side; the owner's point keeps other pieces' proxies out.
            n += b && b->mBubbleInfo->t >= BubbleType::BoxingLargeBalloon &&
                 b->mBubbleInfo->t <= BubbleType::BoxingIceCube && b->mBoxingPoint == owner;
        }
    }
    return n;
}

TEST_F(BubblePuzzleMatchTest, APiecePoppedByABombTakesItsProxiesUnscored) {
    struct Case {
        const char* name;
        int32_t t, shape;
        int proxies;
        int32_t score;
    };
    // A piece scores as one: the balloon and the ice give 50 with six proxies each, and wood gives
    // nothing whether it has proxies or not.
    const Case cases[] = {
        {"large balloon", BubbleType::LargeBalloon, 1, 6, 50},
        {"brick", BubbleType::Wood, 1, 0, 0},
        {"wood of six", BubbleType::Wood, 4, 6, 0},
        {"ice of six", BubbleType::IceCube, 3, 6, 50},
    };
    // Two rows below the shot: inside the bomb's two rings, its cells clear of the shot.
    const BlockPoint centre = Around(Around(kAt, 2), 2);
    for (const Case& c : cases) {
        board->Init();
        // Each case expects its own points, so the sum of the case before has to go.
        puzzle->mComboScore.score = 0;
        BubbleWidget* piece = Put(c.t, c.shape, centre);
        // Whole ice takes three hits. In this state the one blast is enough to pop it.
        if (c.t == BubbleType::IceCube) piece->mBrokenState = quillon::BrokenState::Damage;
        ASSERT_EQ(ProxiesOf(*board, centre), c.proxies) << c.name;
        Shoot(0, BubbleType::Bomb);
        EXPECT_EQ(board->Get(centre), nullptr) << c.name;
        EXPECT_EQ(ProxiesOf(*board, centre), 0) << c.name;
        Settle();
        EXPECT_EQ(puzzle->mComboScore.score, c.score) << c.name;
        ExpectPoolBalanced();
    }
}

TEST_F(BubblePuzzleMatchTest, ADyedBalloonRecoloursOnlyItsOwnProxies) {
    const BlockPoint centre{4, 6};
    BubbleWidget* balloon = Put(BubbleType::LargeBalloon, 1, centre);
    // Three rows further down: the first ring covers rows 5 to 7 and this one rows 8 to 10, so
    // they share no cell.
    const BlockPoint other{4, 9};
    Put(BubbleType::LargeBalloon, 2, other);
    puzzle->SetGridDyeingLargeBalloon(balloon, 5);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(board->Get(Around(centre, i))->mBubbleInfo->c, 5) << i;
        EXPECT_EQ(board->Get(Around(other, i))->mBubbleInfo->c, 2) << i;
    }
}

TEST_F(BubblePuzzleMatchTest, APaperPlanesBalloonPopsEveryProxyWhenThePlaneCrashes) {
    const BlockPoint centre{4, 8};
    Put(BubbleType::LargeBalloon, 1, centre);
    ASSERT_EQ(ProxiesOf(*board, centre), 6);
    BubbleWidget* plane = Shoot(0, BubbleType::PaperPlane);
    ASSERT_EQ(plane->mBubbleState, BubbleState::PaperPlane);
    // The balloon is the only target: its proxies are marked and off the board at once.
    EXPECT_EQ(ProxiesOf(*board, centre), 0);
    // The proxies have left the board but their views are still in use until the crash.
    const int64_t beforeCrash = Live();
    Settle();
    // At least seven views have gone back, so more than the six proxies alone.
    EXPECT_LT(Live(), beforeCrash - 6);
    EXPECT_EQ(puzzle->mComboScore.score, 50);
    ExpectPoolBalanced();
}

TEST_F(BubblePuzzleMatchTest, CoversAndCreatorsOfPoppedCells) {
    struct Case {
        const char* name;
        int32_t layer;  // the cover or creator
        int32_t c;      // of the bubble under it
        int32_t shotKind;
        bool layerStays;
    };
    // The flood takes only one colour from the bubble, so it stays and keeps its rope. The bomb
    // pops it whole and the rope goes too, as the bee does with its flooded bubble.
    const Case cases[] = {
        {"rope over a two-colour bubble, flood", BubbleType::Rope, 53, BubbleType::Normal, true},
        {"rope over a two-colour bubble, bomb", BubbleType::Rope, 53, BubbleType::Bomb, false},
        {"bee on a flooded bubble", BubbleType::Bee, 4, BubbleType::Normal, false},
    };
    for (const Case& k : cases) {
        board->Init();
        const BlockPoint at = Around(kAt, 0);
        Put(BubbleType::Normal, k.c, at);
        Hold(at);
        Put(k.layer, 0, at);
        Put(BubbleType::Normal, 4, Around(kAt, 1));
        Shoot(4, k.shotKind);
        Settle();
        // Bees and ropes lie in separate layers of the board, so each is looked up in its own.
        const bool stays = k.layer == BubbleType::Bee ? board->GetCreator(at) != nullptr : board->GetCover(at) != nullptr;
        EXPECT_EQ(stays, k.layerStays) << k.name;
        // A rope that stays is a live view that the count of cells does not see.
        ExpectPoolBalanced(stays ? 1 : 0);
    }
}

TEST_F(BubblePuzzleMatchTest, AHeldBubbleCallsItsMonsterOnceUnlessItOnlyRecolours) {
    struct Case {
        int32_t c;
        bool recolours;
    };
    for (const Case& k : {Case{1, false}, Case{51, true}}) {
        board->Init();
        // Far from the shot, so only the held bubble can pass a hit on to it.
        BubbleWidget* owl = Put(BubbleType::Owl, 0, {4, 10});
        auto* monster = owl->mBubbleEtc->GetComponent<quillon::OwlAIHandler>();
        ASSERT_NE(monster, nullptr);
        BubbleWidget* held = Put(BubbleType::Normal, k.c, Around(kAt, 0));
        Hold(Around(kAt, 0));
        // Linked by hand, as the monster would hold the bubble in play.
        held->mBossAIObj = monster;
        Put(BubbleType::Normal, 1, Around(kAt, 1));
        Shoot(1);
        Settle();
        // A popped bubble hits its monster and loses the link. One that only changes colour does
        // neither and can still do so later.
        EXPECT_EQ(monster->mBeOwlHit, !k.recolours) << k.c;
        EXPECT_EQ(static_cast<bool>(held->mBossAIObj), k.recolours) << k.c;
        ExpectPoolBalanced();
    }
}

TEST_F(BubblePuzzleMatchTest, ChainsScoreEachBubbleOnceAndCopiesTurnPlainUncounted) {
    // Two bombs beside the shot whose rings overlap: every bubble in both scores once.
    Put(BubbleType::Bomb, 0, Around(kAt, 0));
    Put(BubbleType::Bomb, 0, Around(kAt, 1));
    int normals = 0;
    for (int i = 2; i < 6; ++i) {
        Put(BubbleType::Normal, 2, Around(kAt, i));
        ++normals;
    }
    Shoot(1);
    Settle();
    // Four normal bubbles and the shot give 50: the bombs add no points, and cells inside both
    // blasts are not counted twice.
    EXPECT_EQ(puzzle->mComboScore.score, 10 * (normals + 1));
    ExpectPoolBalanced();

    board->Init();
    testsupport::SoundLog sounds;
    Put(BubbleType::Normal, 3, Around(kAt, 0));
    Put(BubbleType::Normal, 3, Around(kAt, 1));
    BubbleWidget* copy = Put(BubbleType::Copy, 0, Around(kAt, 4));
    // The copy has to outlast the three that pop beside it, so it needs its own support.
    Hold(Around(kAt, 4));
    Shoot(3);
    // Three and not four: the copy touches the flood but is no part of it.
    EXPECT_EQ(matchCount(), 3);
    Settle();
    // The same view stays in its cell and takes the colour of the match, so nothing is spawned or
    // returned for it.
    EXPECT_EQ(board->Get(Around(kAt, 4)), copy);
    EXPECT_EQ(copy->mBubbleInfo->t, BubbleType::Normal);
    EXPECT_EQ(copy->mBubbleInfo->c, 3);
    EXPECT_EQ(sounds.Count(681), 1);
    ExpectPoolBalanced();
}

}  // namespace
