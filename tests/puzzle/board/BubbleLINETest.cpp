// The level-map line through real Lua 5.1: layouts and artworks, stars, the special-kind
// previews with their shells, floating and star heights, the come-soon cloud, the buttons
// as an array, bad button and line indexes, and a destroyed segment.
#include "puzzle/board/BubbleLINE.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/EntityAIHandler.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/PuzzleScope.h"
#include "support/LuaRun.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"
#include "ui/AnimateUpDown.h"
#include "ui/OrlUIPrefs.h"

namespace {

using quillon::BubbleLINE;
using quillon::BubbleWidget;
using testsupport::EvalLua;
using testsupport::RunLua;

// Levels of the board's table of introduced kinds.
constexpr int kNoKindLevel = 1;
// These numbers must match the table: level 27 has to introduce the bomb, 19 the dog and 43 the
// rope. If the table moves a kind, they have to move with it.
constexpr int kBombLevel = 27;
constexpr int kDogLevel = 19;
constexpr int kRopeLevel = 43;

// The segment under the playing screen's top sticker, with its path artwork and cloud, as
// the script global `line`.
class BubbleLINETest : public testsupport::PuzzleScope {
protected:
    // The segment stays inactive until its children and both texture fields are in place, so
    // activation finds a complete object.
    void SetUp() override {
        PuzzleScope::SetUp();
        segment = engine::GameObject::Create("segment");
        segment->SetActive(false);
        segment->transform()->SetParent(topSticker->transform(), false);
        engine::GameObject* line = engine::GameObject::Create("line");
        line->transform()->SetParent(segment->transform(), false);
        line->AddComponent<quillon::LazyTexture>();
        cloud = engine::GameObject::Create("cloud");
        cloud->transform()->SetParent(segment->transform(), false);
        cloud->AddComponent<quillon::LazyTexture>();
        component = segment->AddComponent<BubbleLINE>();
        component->TexLine = line;
        component->TexCloud = cloud;
        segment->SetActive(true);
        // PushObject leaves the component on the Lua stack and lua_setglobal takes it off again
        // under the name line, so the two calls belong together.
        quillon::LuaToAddonMgr::PushObject(component);
        lua_setglobal(L, "line");
    }
    // An empty result means that the script ran without an error. A failure is recorded with the
    // code that caused it and the test goes on.
    void Run(const std::string& code) { EXPECT_EQ(RunLua(L, code), "") << code; }
    engine::GameObject* Button(int i) const { return component->radio[static_cast<size_t>(i)].get(); }
    engine::GameObject* Part(int i, std::string_view path) const {
        // The path starts at the button, for example STAR-3/1 for its first star.
        return quillon::OrlUIPrefs::GO_FindCall_X(Button(i), path);
    }
    std::string Star(int i, const char* which) const {
        return std::string(Part(i, std::string("STAR-3/") + which)->GetComponent<toolkit::Sprite>()->spriteName());
    }
    // The holder's active child `name`, or none.
    engine::GameObject* Active(int i, std::string_view name) const {
        engine::GameObject* go = Part(i, std::string("SPEC/") + std::string(name));
        // A missing child and an inactive one both give null, so a preview that was hidden and one
        // that was taken away look the same here.
        return go && go->activeSelf() ? go : nullptr;
    }

    engine::GameObject* segment = nullptr;
    engine::GameObject* cloud = nullptr;
    BubbleLINE* component = nullptr;
};

TEST_F(BubbleLINETest, MakesEightButtonsAndLaysThemOutByIndex) {
    for (int i = 0; i < BubbleLINE::NUM; ++i) {
        ASSERT_NE(Button(i), nullptr);
        // Names count from 1 while indexes count from 0, so button 0 is RADIO-1.
        EXPECT_EQ(Button(i)->name(), "RADIO-" + std::to_string(i + 1));
        EXPECT_NE(component->mBubbles[static_cast<size_t>(i)].get(), nullptr);
        EXPECT_NE(component->mStars[static_cast<size_t>(i)].get(), nullptr);
    }
    EXPECT_EQ(component->mTexline->fileUri(), "png/PELM-PA01");
    EXPECT_FALSE(cloud->activeSelf());

    struct Case {
        int index;
        const BubbleLINE::Layout* layout;
        const char* art;
    };
    // The layout follows the block of eight, repeated after three: index 15 is in block 1 and
    // takes the second layout, index 24 is in block 3 and takes the first again. Neighbouring rows
    // need different layouts, so a call that does nothing is noticed.
    const Case cases[] = {{8, &BubbleLINE::LINE_2, "png/PELM-PA02"},
                          {16, &BubbleLINE::LINE_3, "png/PELM-PA03"},
                          {24, &BubbleLINE::LINE_1, "png/PELM-PA01"},
                          {15, &BubbleLINE::LINE_2, "png/PELM-PA02"},
                          {0, &BubbleLINE::LINE_1, "png/PELM-PA01"}};
    for (const Case& c : cases) {
        Run("BubbleLINE.SetLinePosition(line, " + std::to_string(c.index) + ")");
        EXPECT_EQ(component->mTexline->fileUri(), c.art) << c.index;
        for (int i = 0; i < BubbleLINE::NUM; ++i) {
            EXPECT_EQ(Button(i)->transform()->localPosition(), (*c.layout)[static_cast<size_t>(i)]) << c.index;
        }
    }
    // A negative index is logged and takes the first layout.
    Run("BubbleLINE.SetLinePosition(line, 16) BubbleLINE.SetLinePosition(line, -3)");
    // The call with 16 had switched to the third artwork just before, so the first artwork shows
    // that -3 was applied and not skipped.
    EXPECT_EQ(component->mTexline->fileUri(), "png/PELM-PA01");
    EXPECT_EQ(Button(7)->transform()->localPosition(), BubbleLINE::LINE_1[7]);
    EXPECT_EQ(log.Count("[BubbleLINE] SetLinePosition: negative index -3 takes the layout of 0"), 1) << log.Dump();
}

TEST_F(BubbleLINETest, StarsShowWhatWasEarned) {
    struct Case {
        int gain;
        const char *one, *two, *three;
    };
    // More than three stars light all three. The row with 1 comes after the one with 5, so stars
    // that were lit have to go out again.
    const Case cases[] = {{0, "BIGSTAR-02", "BIGSTAR-02", "BIGSTAR-02"},
                          {2, "BIGSTAR-01", "BIGSTAR-01", "BIGSTAR-02"},
                          {5, "BIGSTAR-01", "BIGSTAR-01", "BIGSTAR-01"},
                          {1, "BIGSTAR-01", "BIGSTAR-02", "BIGSTAR-02"}};
    for (const Case& c : cases) {
        Run("BubbleLINE.SetItemGainStar(line, 3, " + std::to_string(c.gain) + ")");
        EXPECT_EQ(Star(3, "1"), c.one) << c.gain;
        EXPECT_EQ(Star(3, "2"), c.two) << c.gain;
        EXPECT_EQ(Star(3, "3"), c.three) << c.gain;
    }
    EXPECT_EQ(Star(2, "1"), "BIGSTAR-02") << "other buttons untouched";
}

// With no kind to show, neither preview nor shell appears, the stars keep their normal height of
// 66, and the button's colour and text stay visible.
TEST_F(BubbleLINETest, ALevelWithoutANewKindKeepsTheButtonPlain) {
    Run("BubbleLINE.SetItemSpecial(line, 0, " + std::to_string(kNoKindLevel) + ")");
    EXPECT_EQ(Active(0, "bubble"), nullptr);
    EXPECT_EQ(Active(0, "shell"), nullptr);
    EXPECT_EQ(component->mStars[0]->transform()->localPosition(), (engine::Vector3{0, 66, 0}));
    EXPECT_TRUE(Part(0, "COLOR")->activeSelf());
    EXPECT_TRUE(Part(0, "TEXT")->activeSelf());
}

TEST_F(BubbleLINETest, ANormalKindThenAMonsterOnOneButton) {
    // The same button is then used for a bomb, a dog, a rope and a level without a kind, so each
    // step also checks that the previous one was cleaned up.
    Run("BubbleLINE.SetItemSpecial(line, 2, " + std::to_string(kBombLevel) + ")");
    engine::GameObject* preview = Active(2, "bubble");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetComponent<BubbleWidget>()->mBubbleInfo->t, quillon::BubbleType::Bomb);
    EXPECT_EQ(preview->transform()->localPosition(), (engine::Vector3{0, 30, 0}));
    engine::GameObject* shell = Active(2, "shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->transform()->localPosition(), (engine::Vector3{0, 30, 0}));
    // The stars move from 66 to 96 to make room for the preview, which takes the place of the
    // button's colour and text.
    EXPECT_EQ(component->mStars[2]->transform()->localPosition(), (engine::Vector3{0, 96, 0}));
    EXPECT_FALSE(Part(2, "COLOR")->activeSelf());
    EXPECT_FALSE(Part(2, "TEXT")->activeSelf());
    engine::GameObject* holder = component->mBubbles[2].get();
    ASSERT_NE(holder->GetComponent<quillon::AnimateUpDown>(), nullptr);
    // Floating moves the holder, not the preview inside it, so the preview's own position can be
    // compared exactly while the holder is in motion.
    Frames(24);  // 0.4 s
    EXPECT_GT(holder->transform()->localPosition().y, 1) << "floating";

    Run("BubbleLINE.SetItemSpecial(line, 2, " + std::to_string(kDogLevel) + ")");
    EXPECT_EQ(Active(2, "shell"), nullptr);
    // The monster has no shell, and the bomb's shell must have gone back to the pool, not merely
    // been hidden.
    EXPECT_EQ(Counts(BubbleWidget::kShellTemplate).recycles, 1);
    EXPECT_EQ(holder->transform()->localPosition(), engine::Vector3::zero()) << "back at rest";
    // The first check shows that the holder was put back; the wait shows that the animation has
    // really stopped and does not move it again.
    Frames(24);
    EXPECT_EQ(holder->transform()->localPosition(), engine::Vector3::zero()) << "no longer floating";
    // The preview object is kept and bound to the new kind, so the pointer taken for the bomb
    // remains valid for the checks on the dog and the rope.
    ASSERT_EQ(Active(2, "bubble"), preview) << "the same preview";
    EXPECT_EQ(preview->transform()->localPosition(), (engine::Vector3{0, 36, 0}));
    engine::GameObject* dog = preview->GetComponent<BubbleWidget>()->mBubbleEtc.get();
    ASSERT_NE(dog, nullptr);
    // On the map the dog is shown without its life bar.
    EXPECT_FALSE(dog->GetComponent<quillon::EntityAIHandler>()->mLifeBar->gameObject()->activeSelf());

    // A rope lifts the stars higher; a level without a kind then takes the preview back.
    Run("BubbleLINE.SetItemSpecial(line, 2, " + std::to_string(kRopeLevel) + ")");
    EXPECT_EQ(component->mStars[2]->transform()->localPosition(), (engine::Vector3{0, 110, 0}));
    EXPECT_EQ(preview->transform()->localPosition(), (engine::Vector3{0, 32, 0}));
    Run("BubbleLINE.SetItemSpecial(line, 2, " + std::to_string(kNoKindLevel) + ")");
    EXPECT_EQ(Active(2, "bubble"), nullptr);
    EXPECT_EQ(Active(2, "shell"), nullptr);
}

TEST_F(BubbleLINETest, ButtonsOutsideTheSegmentChangeNothing) {
    // Index 8 is one past the last button and -1 is before the first. Level 27 would bring up a
    // bomb preview on a valid button, so the absence of one shows that the calls were refused. The
    // two literals join into one script, in which Lua needs no separator between the calls.
    Run("BubbleLINE.SetItemGainStar(line, 8, 3) BubbleLINE.SetItemGainStar(line, -1, 3)"
        "BubbleLINE.SetItemSpecial(line, 8, 27) BubbleLINE.SetItemSpecial(line, -1, 27)");
    for (int i = 0; i < BubbleLINE::NUM; ++i) {
        EXPECT_EQ(Star(i, "1"), "BIGSTAR-02") << i;
        EXPECT_EQ(Active(i, "bubble"), nullptr) << i;
    }
    // Each refused call leaves one line of its own, which names the function and the index.
    EXPECT_EQ(log.Count("[BubbleLINE] SetItemGainStar: no button 8"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[BubbleLINE] SetItemGainStar: no button -1"), 1);
    EXPECT_EQ(log.Count("[BubbleLINE] SetItemSpecial: no button 8"), 1);
    EXPECT_EQ(log.Count("[BubbleLINE] SetItemSpecial: no button -1"), 1);
}

TEST_F(BubbleLINETest, ComeSoonCloudAndTheButtonArray) {
    Run("BubbleLINE.SetComeSoon(line, true)");
    // The cloud was hidden after start-up, so the call both shows it and gives it its artwork and
    // width.
    EXPECT_TRUE(cloud->activeSelf());
    EXPECT_EQ(component->mTexCloud->fileUri(), "png/COME-SOON");
    EXPECT_EQ(component->mTexCloud->width(), 800);
    Run("BubbleLINE.SetComeSoon(line, false)");
    EXPECT_FALSE(cloud->activeSelf());

    Run("buttons = BubbleLINE.GetRadioArray(line)");
    // The script receives an array object with a Length and indexes from 0 to 7, not a Lua table
    // that counts from 1.
    EXPECT_EQ(EvalLua(L, "buttons.Length"), "8");
    EXPECT_EQ(EvalLua(L, "buttons[0] ~= nil and buttons[7] ~= nil"), "true");

    engine::Object::Destroy(segment);
    // One frame has to pass so that the destruction has taken effect while the script global line
    // still refers to the component.
    Frames(1);
    EXPECT_EQ(EvalLua(L, "BubbleLINE.GetRadioArray(line)"), "nil");
    // Run expects an empty error text, so calls on the destroyed segment must return quietly
    // instead of raising a script error.
    Run("BubbleLINE.SetLinePosition(line, 8) BubbleLINE.SetComeSoon(line, true)");
}

}  // namespace
