// The board's services for monsters: the behaviour calls, the hit check after a shot
// lands (without and with a running puzzle), candidate cells for spells, cells made or
// changed on a monster's behalf, frame animations and portraits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameDefine.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/BoardScope.h"
#include "support/ListPools.h"
#include "toolkit/SpriteAnimation.h"
#include "toolkit/ToolkitAtlas.h"
#include "ui/PooledList.h"

namespace {

using quillon::BlockPoint;
using quillon::BubblePuzzle;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CrossBoard;
using quillon::EntityAIHandler;
using quillon::PlaceholderLog;
using quillon::PooledList;
using testsupport::BoardListPools;
using Cells = std::vector<BlockPoint>;

// Life taken by one hit. The monsters here start with 100, so one hit leaves 75 and the fourth
// kills.
constexpr int32_t kAttack = 25;
// The template whose pool counts show how many cell views went back.
constexpr std::string_view kView = BubbleWidget::kTemplate;

// A monster behaviour that counts the calls of the board and takes hits as the base does.
class ProbeMonster : public EntityAIHandler {
    ENGINE_TYPE(ProbeMonster, EntityAIHandler, "Tests")
public:
    // Lets each case choose how many rings away a shot still hits.
    void SetReach(int32_t reach) { set_HitRound(reach); }
    void SpellCast() override {
        ++spellCasts;
        // Copies the mark while the spell runs, so that a test can tell whether the board clears
        // it before or after this call.
        parkedAtSpell = mIsNeighborPark;
    }
    void SkipCast() override { ++skips; }
    void InitBoard() override { ++boardSetUps; }

    int spellCasts = 0;
    int skips = 0;
    int boardSetUps = 0;
    // The value of mIsNeighborPark seen during the last SpellCast.
    bool parkedAtSpell = false;
};

class CrossBoardBossAITest : public testsupport::BoardScope {
protected:
    void SetUp() override {
        BoardScope::SetUp();
        board->Init();
        quillon::GameDefine::set_attackSpin(kAttack);
        // The lists are pooled up front, because the hit check is later compared by the number of
        // idle lists before and after it.
        BoardListPools::Warm();
    }
    void TearDown() override {
        // The puzzle is a local of its test body, so this static pointer would outlive it.
        // Clearing it here also covers a body that a failed assertion left early.
        BubblePuzzle::main = nullptr;
        quillon::GameDefine::Reset();
        BoardScope::TearDown();
    }

    // A monster cell of `kind` whose kind object carries a probe of hit reach `reach`
    // instead of the sample's behaviour.
    ProbeMonster* Monster(int32_t kind, int32_t x, int32_t row, int32_t reach) {
        // Returns null when the cell cannot be made, which callers check before they use the
        // probe.
        BubbleWidget* cell = Cell(kind, 0, x, row);
        if (!cell) return nullptr;
        cell->InitBubbleEtc();
        engine::GameObject* go = engine::GameObject::Create("bossai", cell->gameObject());
        auto* probe = go->AddComponent<ProbeMonster>();
        probe->SetReach(reach);
        // Cell and probe are linked both ways: a board call given the cell has to find the probe
        // through mBubbleEtc, and the tests go from the probe to its cell through mBubbleParent.
        probe->mBubbleParent = cell;
        cell->mBubbleEtc = go;
        return probe;
    }
    // A shot of kind `t` landed at (x, row).
    BubbleWidget* Land(int32_t t, int32_t x, int32_t row) {
        BubbleWidget* shot = BubbleWidget::Create(board->drawBoard.get());
        if (!shot) return nullptr;
        // The shot gets colour 1 and is already at rest when it enters the lattice, as the hit
        // check expects a shot that has landed.
        shot->SetData(Record(t, 1), BubbleState::Stay, 2);
        board->Set({x, row}, shot);
        return shot;
    }
    // Runs a query that appends views to a list and returns the cells of those views in the order
    // they were appended, so that results compare with plain coordinates.
    static Cells ViewsOf(const std::function<void(CrossBoard::ViewList&)>& query) {
        return testsupport::CellsOf(testsupport::Appended<engine::Ref<BubbleWidget>>(query));
    }
    void WriteTemplate(std::string_view name, std::string_view json) {
        const std::filesystem::path file = resources() / (std::string(name) + ".prefab");
        // Names such as addons/atlas/CAT contain folders, and opening the stream would not create
        // them.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << json;
    }
};

TEST_F(CrossBoardBossAITest, ALandedShotHitsTheMonstersWithinTheirReach) {
    // The monster at (4, 4) of a full row; (5, 4) lies next to it, (6, 4) two rings away.
    struct Case {
        std::string name;
        int32_t kind;
        int32_t reach;
        int32_t shot;
        BlockPoint at;
        int32_t life;
        // The expected mark after the check. It starts out true and is cleared only by an ordinary
        // shot that lies two rings away from a monster of reach 1.
        bool parked;
    };
    // The distance counts from the monster's own cell, not from its proxies: (2, 4) touches a
    // proxy of the tree but is two rings from (4, 4), so reach 1 misses and reach 2 takes 100 - 25
    // = 75. Bomb and rocket shots, and shots three rings away, leave both life and mark as they
    // were.
    const Case cases[] = {
        {"a bomb shot hits nothing here", BubbleType::BlackCat, 2, BubbleType::Bomb, {5, 4}, 100, true},
        {"nor does a rocket shot", BubbleType::BlackCat, 2, BubbleType::Rocket, {5, 4}, 100, true},
        {"a rainbow shot next to it hits", BubbleType::BlackCat, 1, BubbleType::Rainbow, {5, 4}, 75, true},
        {"reach 1, two rings away: not hit", BubbleType::BlackCat, 1, BubbleType::Normal, {6, 4}, 100, false},
        {"reach 2, two rings away: hit", BubbleType::BlackCat, 2, BubbleType::Normal, {6, 4}, 75, true},
        {"reach 1, next to a proxy of a large one", BubbleType::Tree, 1, BubbleType::Normal, {2, 4}, 100, false},
        {"reach 2, next to a proxy of a large one", BubbleType::Tree, 2, BubbleType::Normal, {2, 4}, 75, true},
        {"three rings away, whatever the reach", BubbleType::BlackCat, 2, BubbleType::Normal, {7, 4}, 100, true},
    };
    for (const Case& k : cases) {
        // Each case starts from a fresh board, so that monsters and shots of the case before
        // cannot take part.
        board->Init();
        ProbeMonster* monster = Monster(k.kind, 4, 4, k.reach);
        ASSERT_NE(monster, nullptr) << k.name;
        monster->SetNeighborPark(true);  // so that clearing it shows
        BubbleWidget* shot = Land(k.shot, k.at.x, k.at.y);
        ASSERT_NE(shot, nullptr) << k.name;
        // Taken after the monster and the shot exist, so that the comparison covers the check
        // alone: each list it borrows must be back when it returns.
        const BoardListPools idle = BoardListPools::Idle();
        board->BossAIBubble_CheckHitted(shot);
        EXPECT_TRUE(BoardListPools::Idle() == idle) << k.name;
        EXPECT_EQ(monster->mLifeValue, k.life) << k.name;
        EXPECT_EQ(monster->mIsNeighborPark, k.parked) << k.name;
        EXPECT_EQ(monster->mBeHit, k.life < 100) << k.name;
    }
    // A null shot is accepted and does nothing; the test only needs the call to return.
    board->BossAIBubble_CheckHitted(nullptr);
}

TEST_F(CrossBoardBossAITest, ADeadMonsterGoesToTheRunningPuzzle) {
    ProbeMonster* monster = Monster(BubbleType::BlackCat, 4, 4, 1);
    ASSERT_NE(monster, nullptr);
    BubbleWidget* cell = monster->mBubbleParent.get();
    // Leaves exactly one hit of life, so the shot next to the monster brings it to 0.
    monster->mLifeValue = kAttack;
    board->BossAIBubble_CheckHitted(Land(BubbleType::Normal, 5, 4));
    EXPECT_TRUE(monster->IsDead());
    // No puzzle runs: the cell stays on the lattice and nothing frees it.
    EXPECT_EQ(CrossBoard::PC(), nullptr);
    EXPECT_EQ(board->Get(4, 4), cell);
    EXPECT_EQ(board->mBossAIBubbles.size(), 1u);

    // With a puzzle: a monster killed earlier is freed as well, two rings away with
    // reach 1, and its cover goes back to the pool.
    BubblePuzzle puzzle;
    // The puzzle needs the board as its grid, since the dead monster is taken off the lattice
    // through the running puzzle.
    puzzle.grid = board;
    BubblePuzzle::main = &puzzle;
    EXPECT_EQ(CrossBoard::PC(), &puzzle);
    BubbleWidget* fog = board->CreateFogCover({4, 4}, BubbleType::WaterFog, 12);
    ASSERT_NE(fog, nullptr);
    // Read after the fog is laid and before the second shot, so that the difference counts only
    // what the check sends back.
    const int64_t recycled = Counts(kView).recycles;
    // This shot is outside reach 1 and hits nothing. The monster is freed because it was already
    // dead, which shows that the check looks for dead monsters apart from its hits.
    board->BossAIBubble_CheckHitted(Land(BubbleType::Normal, 6, 4));
    EXPECT_EQ(board->Get(4, 4), nullptr);
    EXPECT_EQ(board->GetCover(4, 4), nullptr);
    EXPECT_TRUE(board->mBossAIBubbles.empty());
    EXPECT_EQ(Counts(kView).recycles, recycled + 1) << "the fog; the cell waits for its death sequence";
    EXPECT_FALSE(fog->gameObject()->activeSelf());
    // The cell has left the lattice and the monster list, but its object stays active and out of
    // the pool.
    EXPECT_TRUE(cell->gameObject()->activeSelf());
}

TEST_F(CrossBoardBossAITest, BehaviourCallsFindTheMonsterOnItsCell) {
    BubbleWidget* plain = Cell(BubbleType::Normal, 1, 0, 0);
    // The cast gives both elements one type; a bare nullptr beside a pointer would not let the
    // list's type be deduced. A cell without a monster and a null cell must behave alike: false
    // from the queries, no effect from the rest.
    for (BubbleWidget* none : {plain, static_cast<BubbleWidget*>(nullptr)}) {
        EXPECT_FALSE(CrossBoard::BossAIBubble_Hitted(none));
        EXPECT_FALSE(CrossBoard::BossAIBubble_IsDead(none));
        CrossBoard::BossAIBubble_SpellCast(none);
        CrossBoard::BossAIBubble_SkipCast(none);
        CrossBoard::BossAIBubble_InitBoard(none);
        CrossBoard::BossAIBubble_HideLifeBar(none);
    }

    ProbeMonster* monster = Monster(BubbleType::Sparrow, 4, 2, 1);
    ASSERT_NE(monster, nullptr);
    BubbleWidget* cell = monster->mBubbleParent.get();
    // Set by hand so that both moments can be checked: still true inside SpellCast, false once the
    // board's call has returned.
    monster->SetNeighborPark(true);
    CrossBoard::BossAIBubble_SpellCast(cell);
    EXPECT_EQ(monster->spellCasts, 1);
    EXPECT_TRUE(monster->parkedAtSpell) << "the mark is cleared after the round step";
    EXPECT_FALSE(monster->mIsNeighborPark);
    CrossBoard::BossAIBubble_SkipCast(cell);
    CrossBoard::BossAIBubble_InitBoard(cell);
    EXPECT_EQ(monster->skips, 1);
    EXPECT_EQ(monster->boardSetUps, 1);

    // Three hits take 100 to 75, 50 and 25, and each returns false because the monster still
    // lives. The fourth, below, reaches 0 and returns true.
    for (int32_t life : {75, 50, 25}) {
        EXPECT_EQ(CrossBoard::BossAIBubble_Hitted(cell), life == 0);
        EXPECT_EQ(monster->mLifeValue, life);
    }
    EXPECT_TRUE(CrossBoard::BossAIBubble_Hitted(cell));
    EXPECT_TRUE(CrossBoard::BossAIBubble_IsDead(cell));
    // Reset so that a further hit would show. The call on a dead monster still returns true but
    // must not set the flag again.
    monster->mBeHit = false;
    EXPECT_TRUE(CrossBoard::BossAIBubble_Hitted(cell)) << "a dead monster stays dead";
    EXPECT_FALSE(monster->mBeHit) << "and takes no more hits";

    // The sample's cat with its life bar.
    BubbleWidget* cat = Cell(BubbleType::BlackCat, 0, 6, 4);
    ASSERT_NE(cat, nullptr);
    const EntityAIHandler* catAI = cat->mBubbleEtc->GetComponent<EntityAIHandler>();
    ASSERT_TRUE(catAI && catAI->mLifeBar);
    EXPECT_TRUE(catAI->mLifeBar->gameObject()->activeSelf());
    CrossBoard::BossAIBubble_HideLifeBar(cat);
    EXPECT_FALSE(catAI->mLifeBar->gameObject()->activeSelf());
}

TEST_F(CrossBoardBossAITest, CandidatesForSpells) {
    // The tree stands on row 8, away from the cells under test, and neither it nor its proxies may
    // turn up in the results.
    ProbeMonster* holder = Monster(BubbleType::Tree, 4, 8, 1);
    ASSERT_NE(holder, nullptr);
    Cell(BubbleType::Normal, 1, 0, 0);
    Cell(BubbleType::Normal, 2, 1, 0);
    Cell(BubbleType::Leaves, 0, 1, 0);
    Cell(BubbleType::Spike, 0, 2, 0);
    Cell(BubbleType::Copy, 0, 3, 0);
    Cell(BubbleType::Fusion, 3, 4, 0);
    Cell(BubbleType::SpikeEnable, 0, 5, 0);
    // Marks an ordinary bubble as held by the monster. That bars it from replacement but not from
    // being covered, which is the difference between the first two queries at (6, 0).
    Cell(BubbleType::Normal, 1, 6, 0)->mBossAIObj = holder;
    Cell(BubbleType::Morph, 2, 7, 0);
    Cell(BubbleType::Rope, 0, 7, 0);
    Cell(BubbleType::Cloud, 0, 8, 0);

    // Left out are (1, 0) and (7, 0), which have covers, (6, 0), which the monster holds, and (8,
    // 0), where there is only a cloud. Spikes in either form may be replaced.
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetRemainReplacementBubbles(list, 0, false); }),
              (Cells{{0, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    // Both kinds of spike drop out here, as do the cells that already have a cover.
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetRemainCoverableBubbles(list, 0, false); }),
              (Cells{{0, 0}, {3, 0}, {4, 0}, {6, 0}}));
    // The third argument is a colour to leave out. The normal bubbles at (0, 0), (1, 0) and (6, 0)
    // have colours 1, 2 and 1, so only (1, 0) remains.
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) { board->GetRemainNormalBubbles(list, 0, 1, false); }),
              (Cells{{1, 0}}))
        << "covers are not looked at";

    // On screen: from the rows shown above the lowest, less the offset.
    Cell(BubbleType::Normal, 2, 0, 40);
    // The first row looked at is the lowest row less the screen rows less the offset. An offset of
    // 40 - screenRows - 1 gives row 1 and misses row 0; one less gives row 0 and brings (1, 0)
    // back.
    const int32_t screenRows = board->GetGridAreaY();
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) {
                  board->GetRemainNormalBubbles(list, 40 - screenRows - 1, 1, true);
              }),
              (Cells{{0, 40}}));
    EXPECT_EQ(ViewsOf([&](CrossBoard::ViewList& list) {
                  board->GetRemainNormalBubbles(list, 40 - screenRows, 1, true);
              }),
              (Cells{{1, 0}, {0, 40}}));

    PooledList<engine::Ref<BubbleWidget>> remain;
    // An empty list yields null instead of a draw.
    EXPECT_EQ(CrossBoard::GetBubbleBelowY(*remain, 0), nullptr);
    board->GetRemainReplacementBubbles(*remain, 0, false);
    // The five replaceable cells of row 0 and the new one at (0, 40).
    ASSERT_EQ(remain->Count(), 6);
    // The bound is exclusive: a bubble on row 40 is not below row 40.
    EXPECT_EQ(CrossBoard::GetBubbleBelowY(*remain, 40), nullptr) << "nothing below the lowest row";
    remain->Add(Cell(BubbleType::Normal, 3, 5, 20));
    // Seeding before each draw makes the choice repeatable. With bound 10 the candidates are the
    // bubbles on rows 20 and 40, and the 24 seeds together must reach both.
    const auto pick = [&remain](int32_t seed) {
        engine::Random::InitState(seed);
        return CrossBoard::GetBubbleBelowY(*remain, 10);
    };
    std::set<BubbleWidget*> picked;
    for (int32_t seed = 1; seed <= 24; ++seed) {
        BubbleWidget* first = pick(seed);
        ASSERT_TRUE(first == board->Get(0, 40) || first == board->Get(5, 20)) << seed;
        EXPECT_EQ(pick(seed), first) << "seed " << seed;
        picked.insert(first);
    }
    EXPECT_EQ(picked.size(), 2u) << "either may be drawn";
}

TEST_F(CrossBoardBossAITest, CellsMadeForMonstersTouchNeitherTheMarkNorTheLists) {
    Cell(BubbleType::Normal, 0, 0, 0);
    BubbleWidget* copy = Cell(BubbleType::Copy, 0, 1, 1);
    BubbleWidget* spike = Cell(BubbleType::SpikeEnable, 0, 3, 1);
    ASSERT_TRUE(copy && spike);
    // The mark and the list sizes are read before the monster calls and compared after them,
    // though by then a bubble lies on row 7, further down than the others, one cell has become a
    // copy and a spike has become normal.
    const int32_t mark = board->GetLastCols();
    const size_t copies = board->mCopyBubbles.size();
    const size_t spikes = board->mSpikeBubbles.size();

    BubbleWidget* fog = board->CreateFogCover({3, 5}, BubbleType::WaterFog, 12);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(board->GetCover(3, 5), fog);
    // The fog goes into the cover layer only; the bubble layer at the same point stays empty.
    EXPECT_EQ(board->Get(3, 5), nullptr);
    EXPECT_EQ(fog->mBubbleInfo->t, BubbleType::WaterFog);
    EXPECT_EQ(fog->mBubbleInfo->c, 0);
    EXPECT_EQ(fog->mDepthOffset, 12);
    EXPECT_TRUE(fog->GetIsStay());
    EXPECT_EQ(fog->gameObject()->name(), "bubble[3,5]");
    EXPECT_EQ(fog->transform()->parent(), board->drawBoard->transform());
    EXPECT_EQ(fog->transform()->localPosition(), BubblesFooter::coordinate.PuzzleToWorld(3, 5, true));
    // Mended: the cover a new one replaces goes back to the pool.
    const int64_t recycled = Counts(kView).recycles;
    BubbleWidget* rope = board->CreateFogCover({3, 5}, BubbleType::Rope, 6);
    EXPECT_EQ(board->GetCover(3, 5), rope);
    EXPECT_EQ(Counts(kView).recycles, recycled + 1);
    // The old pointer may still be read, because the pool switches the object off and keeps it.
    EXPECT_FALSE(fog->gameObject()->activeSelf());

    BubbleWidget* laid = board->BossAIBubble_CreateNormal({2, 7}, 4);
    ASSERT_NE(laid, nullptr);
    EXPECT_EQ(board->Get(2, 7), laid);
    EXPECT_EQ(laid->mBubbleInfo->t, BubbleType::Normal);
    EXPECT_EQ(laid->mBubbleInfo->c, 4);
    EXPECT_EQ(laid->mDepthOffset, 0);

    // A depth offset other than 0, so that the change of kind below can be seen to keep it.
    spike->SetDepthOffset(3);
    // The cell changes in place: the same view stays at (3, 1) with a new kind and colour, and
    // nothing is spawned or moved.
    CrossBoard::CreateVaryBubble(spike, 5);
    EXPECT_EQ(board->Get(3, 1), spike);
    EXPECT_EQ(spike->mBubbleInfo->t, BubbleType::Normal);
    EXPECT_EQ(spike->mBubbleInfo->c, 5);
    EXPECT_EQ(spike->GetIsPoint(), (BlockPoint{3, 1}));
    EXPECT_EQ(spike->mDepthOffset, 3);
    EXPECT_TRUE(spike->GetIsStay());
    // Turning into a copy also drops the colour, from 4 to 0.
    CrossBoard::CreateCopyBubble(laid);
    EXPECT_EQ(laid->mBubbleInfo->t, BubbleType::Copy);
    EXPECT_EQ(laid->mBubbleInfo->c, 0);

    EXPECT_EQ(board->GetLastCols(), mark);
    EXPECT_EQ(board->mCopyBubbles.size(), copies);
    EXPECT_EQ(board->mSpikeBubbles.size(), spikes);
    // Cleared so that the count below holds just the two refusals.
    log.Clear();
    // With even rows full, row 3 has columns 0 to 8, so column 9 is refused with null and a log
    // line, like the negative column of the cover.
    EXPECT_EQ(board->BossAIBubble_CreateNormal({9, 3}, 1), nullptr) << "row 3 is short";
    EXPECT_EQ(board->CreateFogCover({-1, 3}, BubbleType::WaterFog, 12), nullptr);
    EXPECT_EQ(log.Count("off the board"), 2) << log.Dump();
}

TEST_F(CrossBoardBossAITest, FrameAnimationsRewindPlayAndLock) {
    BubbleWidget* cat = Cell(BubbleType::BlackCat, 0, 4, 2);
    ASSERT_NE(cat, nullptr);
    toolkit::SpriteAnimation* anim = cat->mBubbleEtc->GetComponent<EntityAIHandler>()->mAnimCtrl.get();
    ASSERT_NE(anim, nullptr);
    const toolkit::Sprite* body = anim->GetComponent<toolkit::Sprite>();
    ASSERT_NE(body, nullptr);
    Frames(1);

    CrossBoard::BossAIBubble_PlayAnimation(anim, "idle-", true, 4);
    EXPECT_EQ(anim->framesPerSecond, 4);
    EXPECT_EQ(anim->namePrefix, "idle-");
    EXPECT_TRUE(anim->loop);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(anim->frames(), 3);
    EXPECT_EQ(anim->frameIndex(), 0);
    EXPECT_EQ(body->spriteName(), "idle-01");
    Frames(16);  // a quarter of a second and a frame
    EXPECT_EQ(body->spriteName(), "idle-02");

    // The switch comes while the second idle frame shows. The new prefix must rebuild the frame
    // list and start at its first frame, not carry the old index over.
    CrossBoard::BossAIBubble_PlayAnimation(anim, "spell-", false, 6);
    EXPECT_EQ(anim->frames(), 2) << "the frames of the new prefix";
    EXPECT_EQ(body->spriteName(), "spell-01");
    EXPECT_FALSE(anim->loop);

    // At 6 frames a second a picture lasts 10 ticks, so 12 ticks pass the first one. Locking must
    // therefore rewind as well as stop for spell-01 to show again.
    Frames(12);
    CrossBoard::BossAIBubble_LockFrame(anim);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->frameIndex(), 0);
    EXPECT_EQ(body->spriteName(), "spell-01");
    // Half a second, time for three more pictures if the animation still ran.
    Frames(30);
    EXPECT_EQ(body->spriteName(), "spell-01");
    CrossBoard::BossAIBubble_LockFrame(nullptr);
    CrossBoard::BossAIBubble_PlayAnimation(nullptr, "idle-", true, 4);
}

TEST_F(CrossBoardBossAITest, PortraitsShowTheAtlasOfTheirKind) {
    // Two sprites with four numbers each in spriteRects. The templates are written before the
    // first portrait is asked for, so that loading finds them.
    WriteTemplate("addons/atlas/CAT", R"({"name": "CAT", "components": [{"type": "Toolkit.ToolkitAtlas",
        "spriteNames": ["idle-01", "idle-02"], "spriteRects": [0, 0, 100, 100, 100, 0, 100, 100]}]})");
    // Loads as a template but has no atlas component, unlike the dog, for which no template is
    // written at all.
    WriteTemplate("addons/atlas/OWL", R"({"name": "OWL"})");
    // A portrait needs both components on one object: the sprite receives the atlas and the
    // animation plays its frames.
    const auto face = [this](std::string_view name) {
        engine::GameObject* go = engine::GameObject::Create(name, ui.panel->gameObject());
        toolkit::Sprite* sprite = go->AddComponent<toolkit::Sprite>();
        go->AddComponent<toolkit::SpriteAnimation>();
        return sprite;
    };
    toolkit::Sprite* yeti = face("FACE-1");
    toolkit::Sprite* eagle = face("FACE-2");
    toolkit::Sprite* other = face("FACE-3");
    Frames(1);

    // Yeti, eagle and black cat all map to the CAT atlas. The pointer comparisons further down
    // show that they share one loaded atlas.
    CrossBoard::BossAIBubble_TutoFace(yeti, BubbleType::Yeti);
    ASSERT_NE(yeti->atlas(), nullptr);
    EXPECT_EQ(yeti->atlas()->gameObject()->name(), "addons/atlas/CAT");
    EXPECT_EQ(yeti->spriteName(), "idle-01");
    const toolkit::SpriteAnimation* anim = yeti->GetComponent<toolkit::SpriteAnimation>();
    EXPECT_EQ(anim->framesPerSecond, 4);
    EXPECT_EQ(anim->namePrefix, "idle-");
    EXPECT_TRUE(anim->loop);
    EXPECT_TRUE(anim->isPlaying());
    // Two frames, as in the atlas written above, so the list was built from the new atlas.
    EXPECT_EQ(anim->frames(), 2);
    Frames(16);
    EXPECT_EQ(yeti->spriteName(), "idle-02");
    CrossBoard::BossAIBubble_TutoFace(eagle, BubbleType::Eagle);
    EXPECT_EQ(eagle->atlas(), yeti->atlas()) << "one atlas for the cat's name";
    CrossBoard::BossAIBubble_TutoFace(other, BubbleType::BlackCat);
    EXPECT_EQ(other->atlas(), yeti->atlas());

    // Templates that do not load (none for the dog) or carry no atlas (the owl's).
    log.Clear();
    // Remembered because a failed load must leave the sprite with the atlas it had. Only the owl
    // logs that its template carries no atlas.
    const toolkit::ToolkitAtlas* cat = other->atlas();
    for (int32_t kind : {BubbleType::Dog, BubbleType::Owl}) {
        CrossBoard::BossAIBubble_TutoFace(other, kind);
        EXPECT_EQ(other->atlas(), cat) << kind;
    }
    EXPECT_EQ(log.Count("carries no atlas"), 1) << log.Dump();

    // Kinds without a portrait: nothing happens.
    toolkit::Sprite* none = face("FACE-4");
    for (int32_t kind : {1999, 2011, -1}) CrossBoard::BossAIBubble_TutoFace(none, kind);
    EXPECT_EQ(none->atlas(), nullptr);
    // Still the rate the new component came with; a portrait would have set 4.
    EXPECT_EQ(none->GetComponent<toolkit::SpriteAnimation>()->framesPerSecond, 30);
    EXPECT_EQ(log.Count("no portrait for the monster kind"), 3) << log.Dump();
    CrossBoard::BossAIBubble_TutoFace(nullptr, BubbleType::BlackCat);
}

}  // namespace
