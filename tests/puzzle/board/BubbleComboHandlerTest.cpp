// The floating score label: its text, its 0.9 s sequence back to the pool, a restart that
// completes the running sequence without losing the new run, and the label of a pop.
#include <gtest/gtest.h>

#include "puzzle/board/BubbleComboHandler.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "support/BoardScope.h"

namespace {

using namespace quillon;

class BubbleComboHandlerTest : public testsupport::BoardScope {
protected:
    engine::GameObject* Parent() { return board->drawBoard.get(); }
    int64_t Live() const {
        const auto counts = Counts(BubbleComboHandler::kTemplate);
        return counts.spawns - counts.recycles;
    }
};

TEST_F(BubbleComboHandlerTest, ALabelPopsRisesFadesAndGoesBackAfterPointNineSeconds) {
    BubbleComboHandler* label = BubbleComboHandler::Create(Parent());
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->mComboText);
    label->transform()->set_position({0.1f, 0.2f, 0});
    label->SetData("120");
    EXPECT_EQ(label->mComboText->text(), "120");
    Frames(12);  // 0.2 s: at the top of its pop
    EXPECT_NEAR(label->transform()->localScale().x, 1.2f, 0.02f);
    Frames(30);  // 0.7 s: back to size, risen, fading
    EXPECT_NEAR(label->transform()->localScale().x, 1.0f, 0.02f);
    EXPECT_NEAR(label->transform()->position().y, 0.25f, 0.005f);
    EXPECT_LT(label->mComboText->color().a, 1.0f);
    EXPECT_EQ(Live(), 1);
    Frames(14);  // past 0.9 s
    EXPECT_EQ(Live(), 0);
}

TEST_F(BubbleComboHandlerTest, ARestartCompletesTheRunningSequenceAndKeepsTheNewRun) {
    BubbleComboHandler* label = BubbleComboHandler::Create(Parent());
    ASSERT_NE(label, nullptr);
    label->SetData("10");
    Frames(20);
    label->SetData("20");
    EXPECT_EQ(Live(), 1) << "the old sequence's end must not give the new run back";
    EXPECT_NEAR(label->mComboText->color().a, 1.0f, 1e-4f);
    Frames(50);
    EXPECT_EQ(Live(), 1);
    Frames(10);
    EXPECT_EQ(Live(), 0);
}

}  // namespace
