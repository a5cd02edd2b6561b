// Juice splashes and fruit pieces on the sample's juice and fruit templates and the
// sprite atlases "JUICES" and "FRUITS": pictures by colour, the throw and fall of a piece,
// the splash's fade, and a colour outside the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/FPMath.h"
#include "content/AssetPoolSprite.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Sprite.h"
#include "puzzle/board/JuiceExplosionHandler.h"
#include "puzzle/board/JuiceParabolaHandler.h"
#include "support/BoardScope.h"

namespace {

using quillon::JuiceExplosionHandler;
using quillon::JuiceParabolaHandler;

// Checks the pictures, motion and fading of juice splashes and of the fruit pieces they throw.
// JuiceExplosionHandler::Init takes a colour, sets the sprite and material for it, shifts the
// splash and throws a JuiceParabolaHandler piece, which flies, fades and returns on its own. SetUp
// prepares the sprite pool once the board scope stands, before a test calls Init. Splash and Piece
// each hand out one handler to work on, and LivePiece finds the piece that a splash threw.
constexpr std::string_view kDust = "addons/briskos/JuiceExplosion";

class JuiceHandlersTest : public testsupport::BoardScope {
protected:
    void SetUp() override {
        BoardScope::SetUp();
        quillon::AssetPoolSprite::Init();
    }
    JuiceExplosionHandler* Splash() {
        auto* splash = quillon::PrefabPoolExtensions::Spawn<JuiceExplosionHandler>(nullptr, kDust, {0.1f, 0.2f, 0});
        EXPECT_NE(splash, nullptr) << log.Dump();
        return splash;
    }
    // A piece at the origin, falling with gravity 2 and fading below y 0, thrown with `velocity`.
    JuiceParabolaHandler* Piece(const engine::Vector3& velocity) {
        JuiceParabolaHandler* piece = JuiceParabolaHandler::Create(nullptr);
        EXPECT_NE(piece, nullptr) << log.Dump();
        piece->transform()->set_position({0, 0, 0});
        piece->mDisappear = true;
        piece->mDropFall = 2;
        piece->mDropFadeY = 0;
        piece->Init(1, 0.56f, 1, 5);
        // Set last, so that Init cannot replace the throw the test asked for.
        piece->mVelocity = velocity;
        return piece;
    }
    static engine::GameObject* LivePiece() {
        // Looks only at objects without a parent, and skips inactive ones because a returned piece
        // is switched off.
        for (engine::GameObject* root : engine::GameObject::SceneRoots()) {
            if (root->activeSelf() && root->GetComponent<JuiceParabolaHandler>()) return root;
        }
        return nullptr;
    }
};

TEST_F(JuiceHandlersTest, PurpleShowsThePurpleJuiceDropsAndPieces) {
    std::set<std::string> pieces;
    // Enough rounds for all four pictures to turn up: with even draws, a given one is missed with
    // a chance of (3/4)^24, about 0.1 %.
    for (int i = 0; i < 24; ++i) {
        JuiceExplosionHandler* splash = Splash();
        ASSERT_NE(splash, nullptr);
        splash->Init(6);
        ASSERT_NE(splash->pr2->sprite(), nullptr) << log.Dump();
        EXPECT_EQ(splash->pr2->sprite()->name(), "juice1x1-purple.png");
        ASSERT_NE(splash->pr3->sharedMaterial(), nullptr);
        EXPECT_EQ(splash->pr3->sharedMaterial()->name(), "m_fx_piece_down1x1_purple");
        EXPECT_NEAR((splash->transform()->position() - engine::Vector3{0.1f, 0.2f, 0}).magnitude(), 0.02f, 1e-5f);
        engine::GameObject* piece = LivePiece();
        ASSERT_NE(piece, nullptr);
        auto* sprite = piece->GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(sprite->sprite(), nullptr);
        pieces.insert(sprite->sprite()->name());
        EXPECT_EQ(sprite->sortingLayerName(), "FruitEffect");
        // The piece has to be gone before the next round, or LivePiece could find this one instead
        // of the new one.
        Frames(90);
        ASSERT_EQ(LivePiece(), nullptr) << "the piece fades and returns by itself";
        quillon::PrefabPoolExtensions::GreenRecycle(splash->gameObject());
    }
    EXPECT_EQ(pieces, (std::set<std::string>{"piece-purple-01.png", "piece-purple-02.png", "piece-purple-03.png",
                                             "piece-purple-04.png"}));
    EXPECT_EQ(Counts(JuiceParabolaHandler::kTemplate).recycles, 24);
}

TEST_F(JuiceHandlersTest, APieceRisesByItsSpeedAndDriftsByItsAngle) {
    JuiceParabolaHandler* up = Piece({0, 0.56f, 0});
    const float angle = 40;
    // The angle is measured from the vertical, so the sine goes to x: 40 degrees at speed 0.56
    // gives about 0.36 sideways and 0.43 upwards.
    JuiceParabolaHandler* slanted = Piece(engine::Vector3{quillon::FPMath::Sin(angle), quillon::FPMath::Cos(angle), 0} * 0.56f);
    float top = 0;
    // The peak comes after 0.56 / 2 = 0.28 s, near frame 17, so 30 frames cover it.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        top = std::max(top, up->transform()->position().y);
        // Gravity acts on y alone, so x grows evenly: about 0.36 × 0.5 s = 0.18 at the last frame.
        ASSERT_NEAR(slanted->transform()->position().x, std::sin(40 * 3.14159265f / 180) * 0.56f * (i + 1) / 60, 1e-5f);
    }
    // 0.56² / 4, plus what the frame steps overshoot.
    EXPECT_NEAR(top, 0.0784f, 0.005f);
    EXPECT_GE(top, 0.0784f);
    EXPECT_NEAR(up->transform()->position().x, 0, 1e-6f);
}

TEST_F(JuiceHandlersTest, ACurveThatReachesOneEarlyEndsTheSplash) {
    JuiceExplosionHandler* splash = Splash();
    // With slope 2 at both keys the curve is a straight line that reaches 1 at 0.5.
    splash->m_ColorCurve = engine::AnimationCurve({{0, 0, 2, 2}, {0.5f, 1, 2, 2}});
    splash->Init(0);
    ASSERT_GE(splash->mLifeFade, 0.8f);
    Frames(10);
    EXPECT_TRUE(splash->mDisappear);
    EXPECT_GT(splash->pr2->color().a, 0);
    // 31 frames are about 0.52 s, less than the life of at least 0.8 s, so it is the curve that
    // ended the splash and not its life.
    Frames(21);
    EXPECT_FALSE(splash->mDisappear);
    EXPECT_LT(splash->mLife0, splash->mLifeFade);
    EXPECT_LT(splash->pr2->color().a, 0.0001f);
    const float life = splash->mLife0;
    // Once ended, the splash no longer counts its life on.
    Frames(10);
    EXPECT_EQ(splash->mLife0, life);
}

TEST_F(JuiceHandlersTest, AColourOutsideTheTablesChangesNoPicture) {
    JuiceExplosionHandler* splash = Splash();
    // Colour 7 finds no picture and throws no piece, yet the fade still starts and ends within 70
    // frames.
    splash->Init(7);
    EXPECT_EQ(splash->pr2->sprite(), nullptr);
    EXPECT_EQ(splash->pr3->sharedMaterial(), nullptr);
    EXPECT_TRUE(splash->mDisappear);
    EXPECT_EQ(log.Count("no juice of colour 7"), 1) << log.Dump();
    EXPECT_EQ(LivePiece(), nullptr);
    Frames(70);
    EXPECT_FALSE(splash->mDisappear);
}

}  // namespace
