// The owl's punch and stun on the sample's templates: the glove's flight, trail and
// impact, its return to the pool with the completion after it, a punch whose template has
// neither trail nor impact, and the stun stars that loop until their owner takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BoxingCrashHandler.h"
#include "support/BoardScope.h"
#include "support/SoundLog.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace {

using quillon::BoxingCrashHandler;

// The two points differ only in y, by 0.1, so the tests follow the flight through y alone.
constexpr engine::Vector3 kFrom{0.1f, -0.2f, 0};
constexpr engine::Vector3 kTo{0.1f, -0.1f, 0};
constexpr std::string_view kBare = "addons/briskos/PunchBare";
// Each of the punch's waits ends in the first frame past it, a frame late at most.
constexpr int kLate = 3;

// Adds pool timing and a sound record to the board world. Time passes only through Frames, at
// sixty frames a second, so 6 frames are 0.1 s.
class BoxingCrashHandlerTest : public testsupport::BoardScope {
protected:
    // Frames until the punch of `tpl` is back in the pool: the seconds that took.
    float SecondsUntilBack(std::string_view tpl, int limit = 120) {
        // Steps one frame at a time until the template's recycle count is above zero, so nothing
        // of that template may have been recycled before the call. If the limit runs out the
        // result is -1, which brings the caller's sum below its lower bound and fails the test
        // there.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (Counts(tpl).recycles > 0) return static_cast<float>(i) * kFrame;
        }
        return -1;
    }
    testsupport::SoundLog sounds;
};

TEST_F(BoxingCrashHandlerTest, ThePunchFliesFadesFlashesAndGoesBackBeforeItsCompletion) {
    BoxingCrashHandler* punch = BoxingCrashHandler::CreateBoxingShock(board->drawBoard.get());
    ASSERT_NE(punch, nullptr) << log.Dump();
    ASSERT_NE(punch->mTrail.get(), nullptr);
    ASSERT_NE(punch->mExpo.get(), nullptr);
    int completions = 0;
    // Starts at -1, a value no count can have, so a completion that never ran cannot pass for one
    // that ran too early.
    int64_t backAtCompletion = -1;
    // The callback keeps references to these locals and runs many frames later, within this test.
    // It reads the recycle count at that moment, which tells whether the return to the pool came
    // first.
    punch->PlayBoxingShock(kFrom, kTo, [&] {
        ++completions;
        backAtCompletion = Counts(BoxingCrashHandler::kBoxingTemplate).recycles;
    });
    EXPECT_EQ(sounds.ids(), std::vector<int32_t>{BoxingCrashHandler::kPunchSound});
    EXPECT_EQ(punch->gameObject()->name(), "BoxingShock");
    const toolkit::SpriteAnimation* anim = punch->mAnimCtrl.get();
    EXPECT_EQ(anim->namePrefix, "boxing_");
    EXPECT_EQ(anim->framesPerSecond, 12);
    EXPECT_FALSE(anim->loop);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_NEAR(punch->transform()->position().y, kFrom.y, 1e-6f);
    EXPECT_EQ(punch->mTrail->alpha(), 1);

    Frames(3);
    // Three frames are 0.05 s, half of the flight. At constant speed the glove would have covered
    // 0.05 of the 0.1 by now, so less than that shows the slow start.
    EXPECT_LT(punch->transform()->position().y - kFrom.y, 0.05f) << "eased in: slow at first";
    Frames(3);  // 0.1 s
    EXPECT_NEAR(punch->transform()->position().y, kTo.y, 1e-5f);
    Frames(6);  // 0.2 s
    EXPECT_NEAR(punch->mTrail->alpha(), 0, 1e-5f);
    // The impact appears at 0.12 s, stays full until 0.24 s and is gone by 0.36 s. The checks at
    // 0.2 s and 0.4 s fall on either side of the fade.
    EXPECT_EQ(punch->mExpo->alpha(), 1) << "the impact shows after 0.12 s";
    Frames(12);  // 0.4 s
    EXPECT_NEAR(punch->mExpo->alpha(), 0, 1e-5f) << "and fades over 0.12 s after 0.12 s more";
    EXPECT_EQ(completions, 0);

    // The helper counts from its own call, so the 0.4 s already played is added.
    const float back = 0.4f + SecondsUntilBack(BoxingCrashHandler::kBoxingTemplate);
    EXPECT_GE(back, 0.66f - 1e-4f);
    // Three late frames are 0.05 s, which allows a return between 0.66 s and 0.71 s.
    EXPECT_LE(back, 0.66f + kLate * kFrame);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(backAtCompletion, 1) << "the completion comes once the punch is back in the pool";
    // One more second would reveal a completion that is called twice or a second sound.
    Frames(60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sounds.ids().size(), 1u);
}

TEST_F(BoxingCrashHandlerTest, APunchWithoutTrailOrImpactStillMovesWaitsAndReturns) {
    // The template has to be on disk before Spawn asks for it by path. It carries just the handler
    // and the component that destroys it, so the sprite fields of the handler stay null.
    const std::filesystem::path file = resources() / (std::string(kBare) + ".prefab");
    std::ofstream(file, std::ios::binary) << R"({"name": "PunchBare", "components": [
        {"type": "Quillon.BoxingCrashHandler"}, {"type": "Quillon.PrefabDestroyer"}]})";
    auto* punch = quillon::PrefabPoolExtensions::Spawn<BoxingCrashHandler>(board->drawBoard.get(), kBare,
                                                                          engine::Vector3::zero());
    ASSERT_NE(punch, nullptr) << log.Dump();
    EXPECT_EQ(punch->mBalloon.get(), nullptr);
    punch->PlayBoxingShock(kFrom, kTo);  // the owl's call, without a completion
    EXPECT_EQ(sounds.Count(BoxingCrashHandler::kPunchSound), 1);
    Frames(6);
    EXPECT_NEAR(punch->transform()->position().y, kTo.y, 1e-5f);
    const float back = 0.1f + SecondsUntilBack(kBare);
    // Without trail and impact the punch takes 0.54 s, 0.12 s less than the full template.
    EXPECT_GE(back, 0.54f - 1e-4f);
    EXPECT_LE(back, 0.54f + kLate * kFrame);
}

TEST_F(BoxingCrashHandlerTest, TheStunStarsLoopUntilTheirOwnerTakesThem) {
    BoxingCrashHandler* stars = BoxingCrashHandler::CreateStunShock(board->drawBoard.get());
    ASSERT_NE(stars, nullptr) << log.Dump();
    // A dimmed sprite, as an earlier use could leave it, makes the reset to full alpha visible.
    stars->mBalloon->set_alpha(0.3f);
    stars->PlayStunShock();
    EXPECT_EQ(stars->mBalloon->alpha(), 1);
    const toolkit::SpriteAnimation* anim = stars->mAnimCtrl.get();
    EXPECT_EQ(anim->namePrefix, "stun_");
    EXPECT_EQ(anim->framesPerSecond, 12);
    EXPECT_TRUE(anim->loop);
    // Five seconds are far longer than a punch takes, so an automatic return to the pool would
    // have happened by now.
    Frames(300);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(stars->gameObject()->activeSelf());
    EXPECT_EQ(Counts(BoxingCrashHandler::kStunTemplate).recycles, 0);
    EXPECT_EQ(sounds.plays().size(), 0u);
}

}  // namespace
