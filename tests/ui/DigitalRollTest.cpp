/*
 * Checks a label that counts up to a score. DOSetterRoll turns one value into grouped text, and
 * ResetToBeginning runs a tween from 0 to the target that feeds it. The tween goes by an id made
 * from the object's instance ID, through which the test sees that it is gone once done.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "toolkit/Label.h"
#include "tween/Tweens.h"
#include "ui/DigitalRoll.h"

namespace {

using quillon::DigitalRoll;

constexpr float kFrame = 1.0f / 60;

class DigitalRollTest : public ::testing::Test {
protected:
    void SetUp() override {
        tween::Tweens::Reset();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        engine::GameObject* go = engine::GameObject::Create("score");
        label = go->AddComponent<toolkit::Label>();
        roll = go->AddComponent<DigitalRoll>();
    }
    void TearDown() override { tween::Tweens::Reset(); }

    engine::Player player;
    toolkit::Label* label = nullptr;
    DigitalRoll* roll = nullptr;
};

// From 0 up to 1 the label shows 0, even for 0.99. The other values round to the nearest whole
// number with halves away from zero, so 999.5 gives 1,000 and -1234.5 gives -1,235.
TEST_F(DigitalRollTest, ShowsWholeNumbersGroupedInThreesAndZeroBelowOne) {
    struct Case {
        float value;
        const char* shown;
    } cases[] = {
        {0, "0"},          {0.4f, "0"},          {0.99f, "0"},        {1, "1"},
        {999.5f, "1,000"}, {1500, "1,500"},      {12345.6f, "12,346"}, {1234567, "1,234,567"},
        {-0.5f, "-1"},     {-1234.5f, "-1,235"},
    };
    for (const Case& c : cases) {
        roll->DOSetterRoll(c.value);
        EXPECT_EQ(label->text(), c.shown) << c.value;
    }
}

TEST_F(DigitalRollTest, RollsUpFromZeroAndARestartBeginsAgain) {
    EXPECT_EQ(roll->GameObjectUniqueIDStr, std::to_string(roll->gameObject()->GetInstanceID()));
    roll->ResetToBeginning(1500, 1);
    player.Step(0.0001f);
    player.Step(0.0001f);
    EXPECT_EQ(label->text(), "0") << "the first steps stay below 1";
    int last = 0;
    for (int i = 0; i < 60; ++i) {
        player.Step(kFrame);
        std::string digits = label->text();
        // std::stoi stops at the first comma and would read "1,500" as 1.
        std::erase(digits, ',');
        const int shown = std::stoi(digits);
        EXPECT_GE(shown, last) << "frame " << i;
        last = shown;
    }
    EXPECT_EQ(label->text(), "1,500");
    EXPECT_FALSE(tween::Tweens::IsTweening(roll->GameObjectUniqueIDStr)) << "gone once done";

    roll->ResetToBeginning(1000, 1);
    player.StepFrames(30, kFrame);
    const std::string halfway = label->text();
    // Called half way through a run of the same length: had the old tween gone on, the next frame
    // would show a number near the halfway one and not below 100.
    roll->ResetToBeginning(1000, 1);
    player.Step(kFrame);
    std::string digits = label->text();
    std::erase(digits, ',');
    EXPECT_LT(std::stoi(digits), 100) << "restarted from 0, was " << halfway;
    player.StepFrames(60, kFrame);
    EXPECT_EQ(label->text(), "1,000");
}

}  // namespace
