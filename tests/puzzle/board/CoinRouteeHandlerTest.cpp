// Coin and item flights on the sample's icons and star trail: arrival by path length and
// speed, eased, with the credit on arrival; several flights at once; the credit given at
// once when no icon can fly; the trail's return with and without its particle component.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "puzzle/board/CoinRouteeHandler.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "support/BoardScope.h"

namespace {

using quillon::CoinRouteeHandler;
using quillon::FlowParticleHandler;

std::vector<int32_t> sCredits;
void Credit(int32_t bubbleType) { sCredits.push_back(bubbleType); }

constexpr std::string_view kCoin = CoinRouteeHandler::ShapeUri[0];
constexpr std::string_view kStarFlow = CoinRouteeHandler::kStarFlow;

// A straight flight of 1.6 world units: the bend of the middle point lies on its line.
const float kLeg = 1.6f / std::sqrt(2.0f);
const engine::Vector3 kFrom{0, 0, 0};
const engine::Vector3 kTo{kLeg, -kLeg, 0};

class CoinRouteeHandlerTest : public testsupport::BoardScope {
protected:
    void SetUp() override {
        BoardScope::SetUp();
        sCredits.clear();
    }
    void Fly(int32_t shape, int32_t bubbleType, CoinRouteeHandler::Callback callback = Credit) {
        CoinRouteeHandler::AnimationCoin(board->drawBoard.get(), shape, kFrom, kTo, 0.8f, bubbleType, callback);
    }
    // The icon or trail of a template that is out of the pool.
    engine::GameObject* Live(std::string_view name) const {
        std::vector<engine::Transform*> all;
        for (engine::GameObject* root : engine::GameObject::SceneRoots()) Collect(root->transform(), all);
        for (engine::Transform* t : all) {
            engine::GameObject* go = t->gameObject();
            if (go->activeInHierarchy() && go->name() == name) return go;
        }
        return nullptr;
    }
    static void Collect(engine::Transform* t, std::vector<engine::Transform*>& out) {
        out.push_back(t);
        for (engine::Transform* c : t->children()) Collect(c, out);
    }
    void RewriteTemplate(std::string_view name, const std::string& text) {
        std::ofstream(resources() / (std::string(name) + ".prefab"), std::ios::trunc) << text;
    }
};

TEST_F(CoinRouteeHandlerTest, AFlightArrivesByLengthAndSpeedEasedInAndCredits) {
    Fly(0, 13);
    engine::GameObject* icon = Live("CoinShape");
    ASSERT_NE(icon, nullptr) << log.Dump();
    Frames(60);
    // InSine: less than a third of the way at half the time.
    const float gone = (icon->transform()->position() - kFrom).magnitude();
    EXPECT_GT(gone, 0.1f);
    EXPECT_LT(gone, 1.6f / 3);
    Frames(59);
    EXPECT_TRUE(sCredits.empty());
    EXPECT_EQ(Counts(kCoin).recycles, 0);
    Frames(2);
    EXPECT_EQ(sCredits, std::vector<int32_t>{13});
    EXPECT_EQ(Counts(kCoin).recycles, 1);
    EXPECT_FALSE(icon->activeSelf());
    Frames(60);
    EXPECT_EQ(sCredits.size(), 1u);
}

TEST_F(CoinRouteeHandlerTest, FlightsOfOneFrameCreditEachTheirOwnType) {
    Fly(0, 13);
    Fly(2, 33);
    Fly(4, 24, nullptr);
    Frames(125);
    EXPECT_EQ(sCredits, (std::vector<int32_t>{13, 33}));
    EXPECT_EQ(Counts(CoinRouteeHandler::ShapeUri[2]).recycles, 1);
    EXPECT_EQ(Counts(CoinRouteeHandler::ShapeUri[4]).recycles, 1);
}

TEST_F(CoinRouteeHandlerTest, AnIconThatCannotFlyIsCreditedAtOnce) {
    std::filesystem::remove(resources() / (std::string(CoinRouteeHandler::ShapeUri[3]) + ".prefab"));
    Fly(3, 35);
    EXPECT_EQ(sCredits, std::vector<int32_t>{35});
    Fly(7, 34);
    EXPECT_EQ(sCredits, (std::vector<int32_t>{35, 34}));
    EXPECT_TRUE(log.Has("no icon for shape 7")) << log.Dump();
    EXPECT_EQ(log.Count("credited at once"), 2);
    Fly(7, 34, nullptr);
    EXPECT_EQ(sCredits.size(), 2u);
    EXPECT_EQ(Counts(kStarFlow).spawns, 0) << "no trail without an icon";
}

TEST_F(CoinRouteeHandlerTest, TheTrailStopsLoopingOnArrivalAndReturnsFourSecondsLater) {
    Fly(0, 13);
    engine::GameObject* trail = Live("StarFlow");
    ASSERT_NE(trail, nullptr);
    FlowParticleHandler* flow = trail->GetComponent<FlowParticleHandler>();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->mIsLoop);
    EXPECT_TRUE(flow->array[0]->isPlaying());
    Frames(121);
    EXPECT_FALSE(flow->mIsLoop);
    EXPECT_NEAR(trail->transform()->position().x, kTo.x, 1e-4f);
    EXPECT_EQ(Counts(kStarFlow).recycles, 0);
    Frames(4 * 60 - 3);
    EXPECT_EQ(Counts(kStarFlow).recycles, 0);
    Frames(4);
    EXPECT_EQ(Counts(kStarFlow).recycles, 1);
}

TEST_F(CoinRouteeHandlerTest, ATrailWithoutTheParticleComponentReturnsOnArrival) {
    RewriteTemplate(kStarFlow, R"({"name": "StarFlow", "components": [{"type": "Quillon.PrefabDestroyer"}]})");
    Fly(0, 13);
    ASSERT_EQ(Counts(kStarFlow).spawns, 1);
    Frames(121);
    EXPECT_EQ(sCredits, std::vector<int32_t>{13});
    EXPECT_EQ(Counts(kStarFlow).recycles, 1);
}

}  // namespace
