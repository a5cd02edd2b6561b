// The special views on the sample's templates: the ice block sized by its shape, the
// winged balloon's depths and the coin's animation restarted by Play.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/GoldBubbleHandler.h"
#include "puzzle/board/IceCubeBubbleHandler.h"
#include "puzzle/board/WingBalloonHandler.h"
#include "support/BoardScope.h"

namespace {

using quillon::IceCubeBubbleHandler;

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

}  // namespace
