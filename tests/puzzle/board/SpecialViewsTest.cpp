// The special views on the sample's templates: the ice block sized by its shape, the
// winged balloon's depths, the coin's animation restarted by Play, the clouds' sway, the
// copy shine, the colour mine's glow, the sleepy spike's depths and blinks, and the shot
// trail that is never made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CloudBubbleHandler.h"
#include "puzzle/board/ColorMineHandler.h"
#include "puzzle/board/CopyBubbleHandler.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/GoldBubbleHandler.h"
#include "puzzle/board/IceCubeBubbleHandler.h"
#include "puzzle/board/SpikeSleepyHandler.h"
#include "puzzle/board/TailParticleHandler.h"
#include "puzzle/board/WingBalloonHandler.h"
#include "support/BoardScope.h"
#include "tween/Tweens.h"

namespace {

using quillon::IceCubeBubbleHandler;

// Degrees about z in (-180, 180].
float TiltOf(const engine::Transform* t) {
    const float z = t->localRotation().eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

// Whether `frames` lies within one frame of 60 × some entry of `seconds`.
bool NearOneOf(int frames, std::initializer_list<float> seconds) {
    return std::any_of(seconds.begin(), seconds.end(),
                       [frames](float s) { return std::abs(static_cast<float>(frames) - 60 * s) <= 1.01f; });
}

class SpecialViewsTest : public testsupport::BoardScope {
protected:
    // A raw texture of w × h one-byte pixels.
    void WriteTexture(const std::string& name, int w, int h) {
        const std::filesystem::path file = resources() / (name + ".tex");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        const char header[] = {static_cast<char>(w & 0xff), static_cast<char>(w >> 8), static_cast<char>(h & 0xff),
                               static_cast<char>(h >> 8),   1, 1, 1, 1};
        out.write(header, sizeof header);
        out << std::string(static_cast<size_t>(w * h), '\x7f');
    }
};

TEST_F(SpecialViewsTest, IceBlocksAreSizedAndPlacedByShape) {
    for (std::string_view name : quillon::BubbleSprite::mIceCubeName) WriteTexture(std::string(name), 100, 80);
    // The design pitch; the world puts the board geometry back after the test.
    quillon::BubblesFooter::PixelF = 60;
    quillon::BubblesFooter::zoom = 1;
    ASSERT_NEAR(quillon::Coordinate::SizeY(), 51.96f, 0.01f);
    IceCubeBubbleHandler* ice = IceCubeBubbleHandler::Create(board->drawBoard.get());
    ASSERT_NE(ice, nullptr) << log.Dump();
    quillon::LazyTexture* tex = ice->mIceCube.get();
    ASSERT_NE(tex, nullptr);

    struct Case {
        int32_t shape;
        int width, height;
        engine::Vector3 position;
    };
    // One instance for every case: shape 5 keeps the picture of shape 3 at its native size.
    const Case cases[] = {{0, 60, 48, {0, 0, 0}},   {1, 110, 88, {0, -25, 0}}, {2, 194, 155, {30, 0, 0}},
                          {3, 155, 124, {0, 0, 0}}, {5, 100, 80, {0, 0, 0}}};
    for (const Case& c : cases) {
        tex->transform()->set_localScale({2, 2, 2});
        ice->SetSprite(*Record(quillon::BubbleType::IceCube, c.shape));
        EXPECT_EQ(tex->width(), c.width) << c.shape;
        EXPECT_EQ(tex->height(), c.height) << c.shape;
        EXPECT_EQ(tex->transform()->localPosition(), c.position) << c.shape;
        EXPECT_EQ(tex->transform()->localScale(), engine::Vector3::one()) << c.shape;
        if (c.shape < 4) {
            EXPECT_EQ(tex->fileUri(), quillon::BubbleSprite::mIceCubeName[static_cast<size_t>(c.shape)]);
        }
    }
    EXPECT_EQ(tex->fileUri(), quillon::BubbleSprite::mIceCubeName[3]);
    EXPECT_EQ(log.Count("no ice texture for shape 5"), 1) << log.Dump();
}

TEST_F(SpecialViewsTest, AnIceRecordBoundOnTheBoardShowsItsSizedPicture) {
    for (std::string_view name : quillon::BubbleSprite::mIceCubeName) WriteTexture(std::string(name), 100, 80);
    quillon::BubbleWidget* view = Cell(quillon::BubbleType::IceCube, 1, 2, 3);
    ASSERT_NE(view, nullptr) << log.Dump();
    engine::GameObject* etc = view->mBubbleEtc.get();
    ASSERT_NE(etc, nullptr);
    auto* ice = etc->GetComponent<IceCubeBubbleHandler>();
    ASSERT_NE(ice, nullptr);
    const float pitch = quillon::BubblesFooter::PixelF;
    EXPECT_EQ(ice->mIceCube->width(), static_cast<int>(std::floor(2 * pitch - 10)));
    EXPECT_EQ(ice->mIceCube->height(), static_cast<int>(std::floor(80 * (2 * pitch - 10) / 100)));
    EXPECT_EQ(ice->mIceCube->transform()->localPosition().y, std::ceil(-quillon::Coordinate::SizeY() / 2));
}

TEST_F(SpecialViewsTest, WingDepthsAndCoinAnimationRestart) {
    quillon::WingBalloonHandler* wing = quillon::WingBalloonHandler::CreateWing(board->drawBoard.get());
    ASSERT_NE(wing, nullptr) << log.Dump();
    wing->SetWingDepth(10);
    EXPECT_EQ(wing->mBalloon->depth(), 10);
    EXPECT_EQ(wing->wing0->depth(), 11);
    EXPECT_EQ(wing->wing1->depth(), 9);

    quillon::GoldBubbleHandler* coin = quillon::GoldBubbleHandler::CreateCoin(board->drawBoard.get());
    ASSERT_NE(coin, nullptr);
    toolkit::SpriteAnimation* anim = coin->mAnimSprite.get();
    ASSERT_NE(anim, nullptr);
    coin->Play();
    Frames(20);
    ASSERT_GT(anim->frameIndex(), 0);
    anim->Pause();
    coin->Play();
    EXPECT_EQ(anim->frameIndex(), 0);
    EXPECT_TRUE(anim->isPlaying());
    Frames(20);
    EXPECT_GT(anim->frameIndex(), 0);
}

TEST_F(SpecialViewsTest, CloudsMadeInOneFrameSwayAfterWaitsDrawnEachOnItsOwn) {
    std::vector<quillon::CloudBubbleHandler*> clouds;
    for (int i = 0; i < 8; ++i) {
        quillon::CloudBubbleHandler* cloud = quillon::CloudBubbleHandler::Create(board->drawBoard.get());
        ASSERT_NE(cloud, nullptr) << log.Dump();
        cloud->SetSprite(*Record(quillon::BubbleType::Cloud, 0));
        cloud->Play();
        clouds.push_back(cloud);
    }
    std::vector<int> started(clouds.size(), -1);
    for (int frame = 0; frame <= 61; ++frame) {
        for (size_t i = 0; i < clouds.size(); ++i) {
            if (started[i] < 0 && std::abs(TiltOf(clouds[i]->mCloudSprite->transform())) > 1e-3f) started[i] = frame;
        }
        Frames(1);
    }
    std::set<int> waits;
    for (int frame : started) {
        EXPECT_TRUE(NearOneOf(frame, {0.12f, 0.15f, 0.2f, 0.42f, 1})) << frame;
        waits.insert(frame);
    }
    EXPECT_GT(waits.size(), 1u) << "each cloud draws its own wait";

    // One loop of the sway: to -5 degrees and back in 2.4 s, squashed at 0.6 s and 1.8 s.
    quillon::CloudBubbleHandler* cloud = clouds[0];
    engine::Transform* sprite = cloud->mCloudSprite->transform();
    Frames(2 * 144 - 62 + started[0]);  // two loops after its start
    EXPECT_NEAR(TiltOf(sprite), 5, 0.05f);
    Frames(36);
    EXPECT_NEAR(sprite->localScale().y, 0.92f, 1e-3f);
    Frames(36);
    EXPECT_NEAR(TiltOf(sprite), -5, 0.05f);
    EXPECT_NEAR(sprite->localScale().y, 1, 1e-3f);

    // Back in the pool the sway ends.
    EXPECT_TRUE(tween::Tweens::IsTweening(cloud->key()));
    quillon::PrefabPoolExtensions::GreenRecycle(cloud->gameObject());
    EXPECT_FALSE(tween::Tweens::IsTweening(cloud->key()));
}

TEST_F(SpecialViewsTest, TheCopyShineRestartsAtTheTablesWaits) {
    quillon::CopyBubbleHandler* copy = quillon::CopyBubbleHandler::Create(board->drawBoard.get());
    ASSERT_NE(copy, nullptr) << log.Dump();
    toolkit::SpriteAnimation* shine = copy->mShineCtrl.get();
    ASSERT_NE(shine, nullptr);
    copy->Play();
    Frames(20);  // the shine's own first pass has ended
    ASSERT_FALSE(shine->isPlaying());
    std::vector<int> shines;
    int last = 0;
    bool playing = false;
    for (int frame = 21; frame < 1300 && shines.size() < 5; ++frame) {
        Frames(1);
        if (shine->isPlaying() && !playing) {
            shines.push_back(frame - last);
            last = frame;
        }
        playing = shine->isPlaying();
    }
    ASSERT_EQ(shines.size(), 5u);
    // The first wait counts from the play; each later one from a second after the last shine.
    EXPECT_TRUE(NearOneOf(shines[0], {2, 5, 1, 3})) << shines[0];
    for (size_t i = 1; i < shines.size(); ++i) EXPECT_TRUE(NearOneOf(shines[i], {3, 6, 2, 4})) << shines[i];
}

TEST_F(SpecialViewsTest, AColourMineGlowsAfterASecondAndIsDarkAgainAtSixSeconds) {
    quillon::ColorMineHandler* mine = quillon::ColorMineHandler::Create(board->drawBoard.get());
    ASSERT_NE(mine, nullptr) << log.Dump();
    toolkit::Sprite* glow = mine->mGlow.get();
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->alpha(), 0);
    int lit = -1, dark = -1;
    for (int frame = 1; frame <= 420 && dark < 0; ++frame) {
        Frames(1);
        if (lit < 0 && glow->alpha() >= 0.999f) lit = frame;
        if (lit > 0 && dark < 0 && glow->alpha() <= 1e-3f) dark = frame;
    }
    EXPECT_NEAR(lit, 120, 2) << "a second of counting, a second of fading in";
    EXPECT_NEAR(dark, 360, 2) << "three seconds lit, one fading out";
    EXPECT_FALSE(mine->mIsAnimation) << "the count begins again";

    // Stopped, it fades out and stays dark until started again.
    Frames(100);  // the next glow is brightening
    ASSERT_GT(glow->alpha(), 0.5f);
    mine->StopAnimation();
    Frames(60);
    EXPECT_LE(glow->alpha(), 1e-3f);
    Frames(300);
    EXPECT_LE(glow->alpha(), 1e-3f);
    mine->StartAnimation();
    Frames(125);
    EXPECT_GE(glow->alpha(), 0.999f);
}

TEST_F(SpecialViewsTest, ASleepySpikeBlinksAtTheSpikeWaitsUntilItsEyeIsHidden) {
    quillon::SpikeSleepyHandler* spike = quillon::SpikeSleepyHandler::Create(board->drawBoard.get());
    ASSERT_NE(spike, nullptr) << log.Dump();
    spike->SetSleepyDepth(10);
    EXPECT_EQ(spike->mSpike->depth(), 10);
    EXPECT_EQ(spike->mBlinkSprite->depth(), 12);

    toolkit::SpriteAnimation* eye = spike->mSpikeAnim.get();
    ASSERT_NE(eye, nullptr);
    engine::GameObject* eyeObject = spike->mBlinkSprite->gameObject();
    spike->BlinkHide();
    ASSERT_FALSE(eyeObject->activeSelf());
    spike->Play();
    EXPECT_TRUE(eyeObject->activeSelf());
    EXPECT_FALSE(eye->isPlaying()) << "paused until the first blink";
    // Blink starts, as frames between them (the first from the play, less its 0.12 s).
    std::vector<int> blinks;
    bool playing = false;
    int last = 7;
    for (int frame = 1; frame < 1500 && blinks.size() < 6; ++frame) {
        Frames(1);
        if (eye->isPlaying() && !playing) {
            blinks.push_back(frame - last);
            last = frame;
            EXPECT_EQ(spike->mBlinkSprite->spriteName().rfind("eye_", 0), 0u) << spike->mBlinkSprite->spriteName();
        }
        playing = eye->isPlaying();
    }
    ASSERT_EQ(blinks.size(), 6u);
    for (int wait : blinks) EXPECT_TRUE(NearOneOf(wait, {2, 0.8f, 1, 3})) << wait;
    EXPECT_FALSE(eye->loop);
    EXPECT_EQ(eye->framesPerSecond, 8);

    // Asleep: the eye is hidden and the loop ends at its next check. Shown again without a
    // play, the eye finishes the pass it may have been given meanwhile and blinks no more.
    spike->BlinkHide();
    EXPECT_FALSE(eyeObject->activeSelf());
    Frames(400);
    eyeObject->SetActive(true);
    int later = 0;
    playing = eye->isPlaying();
    for (int frame = 0; frame < 400; ++frame) {
        Frames(1);
        if (eye->isPlaying() && !playing) ++later;
        playing = eye->isPlaying();
    }
    EXPECT_EQ(later, 0) << "the loop ended";
    spike->BlinkHide();

    // A second play replaces the loop rather than adding one; the twinkle blinks "rabbit_".
    spike->PlayTwinkle();
    spike->PlayTwinkle();
    int passes = 0;
    playing = false;
    for (int frame = 0; frame < 200; ++frame) {
        Frames(1);
        if (eye->isPlaying() && !playing) ++passes;
        playing = eye->isPlaying();
    }
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 3) << "one loop: waits of at least 0.8 s";
    EXPECT_EQ(spike->mBlinkSprite->spriteName().rfind("rabbit_", 0), 0u) << spike->mBlinkSprite->spriteName();
}

TEST_F(SpecialViewsTest, AShotAsksForATrailAndFliesWithoutOne) {
    quillon::BubbleWidget* shot = Cell(quillon::BubbleType::Normal, 2, 4, 3);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(quillon::TailParticleHandler::Create(shot->gameObject()), nullptr);
    shot->StartTail();
    EXPECT_FALSE(shot->HasTail());
    shot->StopTail();
}

}  // namespace
