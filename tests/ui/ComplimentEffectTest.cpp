// Praise and moves-left notices on the sample's templates: the pop, rise and fade, the
// return at 1 s, a restart during a run, and kinds outside the tables.
#include <gtest/gtest.h>

#include "puzzle/loop/COMPLIMENT.h"
#include "support/BoardScope.h"
#include "ui/ComplimentEffect.h"

namespace {

using quillon::ComplimentEffect;

class ComplimentEffectTest : public testsupport::BoardScope {};

// At 60 frames a second the checks fall at 0.1 s (scale 1.2), 0.6 s (risen from 0.2 to 0.25, still
// opaque), 0.9 s (fading), and at frames 58 and 61, either side of the return at 1 s.
TEST_F(ComplimentEffectTest, ANoticePopsRisesFadesAndReturnsAfterASecond) {
    ComplimentEffect* notice = ComplimentEffect::Create(board->drawBoard.get(), quillon::COMPLIMENT::Amazing);
    ASSERT_NE(notice, nullptr) << log.Dump();
    ASSERT_NE(notice->mComboTex.get(), nullptr);
    // Set before Play, because the rise of 0.05 is measured from where the notice stands.
    notice->transform()->set_position({0.1f, 0.2f, 0});
    notice->Play();
    Frames(6);
    EXPECT_NEAR(notice->transform()->localScale().x, 1.2f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(notice->transform()->position().y, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(notice->mComboTex->alpha(), 1);
    Frames(18);
    EXPECT_LT(notice->mComboTex->alpha(), 1);
    Frames(4);
    EXPECT_EQ(Counts(ComplimentEffect::FileUri[4]).recycles, 0);
    Frames(3);
    EXPECT_EQ(Counts(ComplimentEffect::FileUri[4]).recycles, 1);
}

TEST_F(ComplimentEffectTest, PlayingDuringARunRestartsIt) {
    ComplimentEffect* notice = ComplimentEffect::CreateMovesLeft(board->drawBoard.get(), 1);
    ASSERT_NE(notice, nullptr) << log.Dump();
    notice->Play();
    Frames(40);
    ASSERT_LT(notice->mComboTex->alpha(), 1);
    notice->Play();
    // Checked without a step in between: Play itself has to undo the fade of the run it replaces.
    EXPECT_FLOAT_EQ(notice->mComboTex->alpha(), 1);
    // This makes 80 frames since the first Play, well past its second, but 40 since the restart;
    // 25 more take the second run past its end.
    Frames(40);
    EXPECT_EQ(Counts(ComplimentEffect::MovesLeftUri[1]).recycles, 0) << "the first run was dropped, not completed";
    Frames(25);
    EXPECT_EQ(Counts(ComplimentEffect::MovesLeftUri[1]).recycles, 1);
}

TEST_F(ComplimentEffectTest, KindsOutsideTheTablesGiveNoNotice) {
    // Amesome is the last kind in its table and the moves-left table ends at 1, so the three
    // refused calls are one past either end and one below zero, with one log line each.
    EXPECT_EQ(ComplimentEffect::Create(board->drawBoard.get(), quillon::COMPLIMENT::Amesome + 1), nullptr);
    EXPECT_NE(ComplimentEffect::Create(board->drawBoard.get(), quillon::COMPLIMENT::Amesome), nullptr);
    EXPECT_EQ(ComplimentEffect::Create(board->drawBoard.get(), -1), nullptr);
    EXPECT_EQ(ComplimentEffect::CreateMovesLeft(board->drawBoard.get(), 2), nullptr);
    EXPECT_EQ(log.Count("[ComplimentEffect] no notice for shape"), 3) << log.Dump();
    EXPECT_NE(ComplimentEffect::CreateMovesLeft(board->drawBoard.get(), 0), nullptr);
}

}  // namespace
