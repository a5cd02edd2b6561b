// The pop and drop combos with their bonuses, labels and praise notices, the praise rule,
// the label position and the score text.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleComboHandler.h"
#include "puzzle/loop/COMPLIMENT.h"
#include "puzzle/loop/ScoreScope.h"
#include "toolkit/Label.h"
#include "ui/ComplimentEffect.h"

namespace {

using quillon::BubbleComboHandler;
using quillon::BubblePuzzle;
using quillon::COMPLIMENT;
using quillon::ComboPopScore;
using quillon::ComplimentEffect;

constexpr int32_t kComplimentSound = 701;

class ComboPopScoreTest : public testsupport::ScoreScope {
protected:
    ComboPopScore& record() { return puzzle->mComboScore; }
    // A turn whose matching popped `matchCount` bubbles worth `popScore`; the frame of
    // its end runs. The score it added.
    int32_t PopTurn(int32_t popScore, int32_t matchCount) {
        // Starts the turn's record afresh but leaves popCombo and the running score alone, which
        // is why consecutive calls of PopTurn build up a combo.
        record().InitComboScore();
        record().popScore = popScore;
        if (popScore > 0) record().popComboPositions = {{-0.2f, 0.1f, 0}, {0.2f, 0.3f, 0}};
        puzzle->mMatchPump.matchCount = matchCount;
        const int32_t before = record().score;
        puzzle->SetPopCombo();
        Frames(1);
        return record().score - before;
    }
    int64_t Labels() const { return Spawns(BubbleComboHandler::kTemplate); }
};

TEST_F(ComboPopScoreTest, PopComboPaysByConsecutiveTurnsAndResetsWithoutPops) {
    struct Turn {
        int32_t popScore, matchCount, bonus, combo;
    };
    // From six matched bubbles on, the bonus is popScore times the combo: the first turn lifts the
    // combo from -1 to 0 and pays 0, the next pays 100 * 1, and the eighth and ninth both pay 100
    // * 7. After the turn of five the combo stands at 1, so the following turn pays 100 * 2.
    const std::vector<Turn> turns = {
        {100, 6, 0, 0},   {100, 6, 100, 1}, {100, 6, 200, 2}, {100, 6, 300, 3}, {100, 6, 400, 4},
        {100, 6, 500, 5}, {100, 6, 600, 6}, {100, 6, 700, 7}, {100, 6, 700, 7},  // capped at 7
        {0, 0, 0, -1},                                                            // no pops: reset
        {100, 6, 0, 0},   {100, 5, 0, 1},   {100, 6, 200, 2},                     // 5 pays nothing but counts
    };
    for (size_t i = 0; i < turns.size(); ++i) {
        const Turn& turn = turns[i];
        // Labels and sounds are running counts, so each turn is judged by the difference from its
        // own start.
        const int64_t labels = Labels();
        const int praises = sounds->Count(kComplimentSound);
        EXPECT_EQ(PopTurn(turn.popScore, turn.matchCount), turn.bonus) << "turn " << i;
        EXPECT_EQ(record().popCombo, turn.combo) << "turn " << i;
        const int shown = turn.bonus > 0 ? 1 : 0;
        EXPECT_EQ(Labels() - labels, shown) << "turn " << i;
        EXPECT_EQ(sounds->Count(kComplimentSound) - praises, shown) << "turn " << i;
    }
}

TEST_F(ComboPopScoreTest, ThePopBonusLabelStandsAtThePopsAndShowsTheBonus) {
    // The first turn brings the combo to 0 and shows no label; the second pays 120 * 1, which
    // gives the one label looked for below.
    PopTurn(100, 6);
    PopTurn(120, 6);
    ASSERT_EQ(Labels(), 1);
    engine::GameObject* label = nullptr;
    for (engine::Transform* child : puzzle->kGreatBoard->transform()->children()) {
        if (child->gameObject()->name() == "BubbleCombo" && child->gameObject()->activeSelf()) label = child->gameObject();
    }
    ASSERT_NE(label, nullptr);
    const engine::Vector3 at = label->transform()->position();
    EXPECT_NEAR(at.x, 0, 1e-4f);
    // PopTurn puts the pops at heights 0.1 and 0.3: the label stands 0.02 above the lower one, and
    // in x midway between -0.2 and 0.2.
    EXPECT_NEAR(at.y, 0.12f, 1e-4f);
    EXPECT_EQ(label->GetComponent<BubbleComboHandler>()->mComboText->text(), "120");
    EXPECT_EQ(puzzle->mComboText->text(), "") << "the HUD score text stays empty during play";
}

TEST_F(ComboPopScoreTest, DropComboPaysLateAndKeepsItsValueOverTurnsWithoutDrop) {
    struct Turn {
        int32_t dropScore, dropCount, bonus, combo;
        bool praise;
    };
    // The drop bonus grows in other steps than the pop bonus: 60 * 4 = 240 at combo 1 and 60 * 6 =
    // 360 at combo 2, where the combo stops rising. A drop of five is still paid in full and loses
    // just the praise, while a pop of five is not paid at all.
    const std::vector<Turn> turns = {
        {60, 6, 0, 0, false},  {60, 6, 240, 1, true}, {0, 0, 0, 1, false},  // pops, no drop: kept
        {60, 6, 360, 2, true}, {60, 5, 360, 2, false},                      // a drop of 5: no praise
    };
    constexpr float kOffset = 0.5f;
    for (size_t i = 0; i < turns.size(); ++i) {
        const Turn& turn = turns[i];
        record().InitComboScore();
        // Some pops are needed in every turn of the table, because a drop combo set while popScore
        // is 0 falls back to -1, as the end of this test shows.
        record().popScore = 10;
        record().dropScore = turn.dropScore;
        record().dropCount = turn.dropCount;
        record().dropComboPositions = {{0, -0.3f, 0}};
        const int32_t before = record().score;
        const int praises = sounds->Count(kComplimentSound);
        // A turn without a drop does not reach SetDropCombo, and that is what keeps the combo at 1
        // in the third turn.
        if (turn.dropScore > 0) puzzle->SetDropCombo(kOffset);
        EXPECT_EQ(record().dropCombo, turn.combo) << "turn " << i;
        // Paid offsetTime + 1.42 s after the drop, not a frame sooner.
        const int due = static_cast<int>((kOffset + 1.42f) * 60);
        // (0.5 + 1.42) * 60 is 115.2, cut to 115. The score must be unchanged after 113 frames and
        // paid after 117, which leaves two frames of play on either side.
        Frames(due - 2);
        EXPECT_EQ(record().score, before) << "turn " << i;
        Frames(4);
        EXPECT_EQ(record().score - before, turn.bonus) << "turn " << i;
        EXPECT_EQ(sounds->Count(kComplimentSound) - praises, turn.praise ? 1 : 0) << "turn " << i;
    }
    // A turn whose drop takes time while nothing popped resets it.
    record().InitComboScore();
    record().dropScore = 60;
    puzzle->SetDropCombo(kOffset);
    EXPECT_EQ(record().dropCombo, -1);
}

TEST_F(ComboPopScoreTest, ABonusStillPendingAtANewLevelPaysNothing) {
    SetPackage({ColorLevel(5, 2)});
    puzzle->LoadLevel(0);
    Frames(2);
    // Two drops in a row are needed, since the first one only brings the combo to 0 and would pay
    // nothing even without a new level.
    for (int turn = 0; turn < 2; ++turn) {
        record().InitComboScore();
        record().popScore = 10;
        record().dropScore = 60;
        record().dropCount = 8;
        puzzle->SetDropCombo(0.2f);
    }
    const int64_t labels = Labels();
    // The bonus is due 0.2 + 1.42 = 1.62 s after the drop, about 97 frames. Loading after 30
    // frames catches it pending, and the 120 frames that follow run well past its time.
    Frames(30);
    ASSERT_EQ(RunScript("BubblePuzzle.LoadLevel(1)"), "");
    Frames(120);
    EXPECT_EQ(record().score, 0);
    EXPECT_EQ(Labels(), labels) << "no label for the old level";
}

TEST_F(ComboPopScoreTest, PraiseKindFollowsTheCount) {
    // These counts sit on the edges of the bands: 20 and up, 16 to 19, 13 to 15, and 5 or less,
    // where -1 means no praise. The band between, 6 to 12, is drawn at random and tested at both
    // ends below.
    const std::vector<std::pair<int32_t, int32_t>> fixed = {
        {20, COMPLIMENT::Amazing}, {40, COMPLIMENT::Amazing}, {16, COMPLIMENT::Amesome}, {19, COMPLIMENT::Amesome},
        {13, COMPLIMENT::Great},   {15, COMPLIMENT::Great},   {5, -1},                   {0, -1},
    };
    for (const auto& [count, kind] : fixed) EXPECT_EQ(BubblePuzzle::ComplimentKind(count), kind) << count;

    for (const int32_t count : {6, 12}) {
        std::map<int32_t, int> drawn;
        for (int i = 0; i < 300; ++i) ++drawn[BubblePuzzle::ComplimentKind(count)];
        ASSERT_EQ(drawn.size(), 3u) << count;
        for (const int32_t kind : {COMPLIMENT::Cool, COMPLIMENT::Good, COMPLIMENT::Nice}) {
            // An even draw among three kinds gives about 100 of each in 300, so the limits allow
            // 20 either way.
            EXPECT_GE(drawn[kind], 80) << count << " kind " << kind;
            EXPECT_LE(drawn[kind], 120) << count << " kind " << kind;
        }
    }
    // The same seed, the same draws.
    engine::Random::InitState(7);
    std::array<int32_t, 20> first{};
    // The draws come from the shared random stream, so the replay holds only if nothing else draws
    // between the two seedings and their loops.
    for (int32_t& kind : first) kind = BubblePuzzle::ComplimentKind(8);
    engine::Random::InitState(7);
    for (const int32_t kind : first) EXPECT_EQ(BubblePuzzle::ComplimentKind(8), kind);
}

TEST_F(ComboPopScoreTest, ALargeComboShowsItsNoticeTemplate) {
    PopTurn(100, 16);
    // Counted after the first turn, which pays no bonus and so shows no notice. The lookup here
    // goes through FileUri and the one below through the written path, so the test also ties the
    // table entry to that path.
    const int64_t before = Spawns(ComplimentEffect::FileUri[COMPLIMENT::Amesome]);
    EXPECT_EQ(PopTurn(100, 16), 100);
    EXPECT_EQ(Spawns("addons/briskos/PS_A6_Amesome") - before, 1);
}

TEST_F(ComboPopScoreTest, ScoreTextAndLabelPosition) {
    ComboPopScore score;
    const std::vector<std::pair<int32_t, std::string>> texts = {
        {0, "0"}, {99, "99"}, {100, "100"}, {1234, "1,234"}, {1234567, "1,234,567"}};
    // The flag decides between the grouped number and an empty text; with false even a score of
    // 1,234,567 gives "".
    for (const auto& [value, text] : texts) {
        score.score = value;
        EXPECT_EQ(BubblePuzzle::StrComboScore(score, true), text) << value;
        EXPECT_EQ(BubblePuzzle::StrComboScore(score, false), "") << value;
    }
    const engine::Vector3 none = BubblePuzzle::GetComboPosition({});
    EXPECT_EQ(none.x, 0);
    EXPECT_NEAR(none.y, 999.02f, 1e-3f);
    EXPECT_EQ(none.z, 999);
    // The x is midway between the extremes, (-1 + 3) / 2 = 1, and not the mean, which would be
    // 2/3. The y is the lowest one plus 0.02, -1 + 0.02 = -0.98. With no positions, y and z stay
    // at their start of 999, y again with 0.02 added.
    const std::vector<engine::Vector3> some = {{-1, 2, 3}, {3, -1, 5}, {0, 4, -2}};
    const engine::Vector3 at = BubblePuzzle::GetComboPosition(some);
    EXPECT_FLOAT_EQ(at.x, 1);
    EXPECT_FLOAT_EQ(at.y, -0.98f);
    EXPECT_FLOAT_EQ(at.z, -2);
}

TEST_F(ComboPopScoreTest, ALabelLivesNineTenthsOfASecondAndARestartCompletesTheOldRun) {
    BubbleComboHandler* label = BubbleComboHandler::Create(puzzle->kGreatBoard.get());
    ASSERT_NE(label, nullptr);
    label->SetData("10");
    Frames(30);
    label->SetData("20");  // completes the first run, which leaves the label to the new one
    EXPECT_EQ(Counts(BubbleComboHandler::kTemplate).recycles, 0);

    // A run lasts 0.9 * 60 = 54 frames. Had the completed first run also given the label back, the
    // count would not be exactly one here.
    Frames(60);  // the restarted run ends: back to the pool once
    EXPECT_EQ(Counts(BubbleComboHandler::kTemplate).recycles, 1);

    BubbleComboHandler* next = BubbleComboHandler::Create(puzzle->kGreatBoard.get());
    ASSERT_NE(next, nullptr);
    next->SetData("30");
    const int64_t recycles = Counts(BubbleComboHandler::kTemplate).recycles;
    // 53 frames end just short of the 54 of a run and two more pass it, so the label's life is
    // pinned to within a frame or so.
    Frames(53);
    EXPECT_EQ(Counts(BubbleComboHandler::kTemplate).recycles, recycles);
    Frames(2);
    EXPECT_EQ(Counts(BubbleComboHandler::kTemplate).recycles, recycles + 1);
}

}  // namespace
