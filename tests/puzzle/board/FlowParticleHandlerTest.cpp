// Pooled particle effects on the sample's star trail and a bare effect: delayed returns
// (the last one wins, and a return made another way cancels it), looping and clearing.
#include <gtest/gtest.h>

#include <fstream>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "support/BoardScope.h"

namespace {

using quillon::FlowParticleHandler;
using quillon::PrefabPoolExtensions;

// Follows pooled FlowParticleHandler objects from the pool and back. Spawn takes one, Seconds
// steps the scene on, and Returns reads how often its template has been recycled. The tests ask
// for delayed returns with DeadToGreenRecycle or make immediate ones with Dead and GreenRecycle,
// then compare that count with the object's active state. As the pool can hand the same instance
// to a new user, a count that stays put shows that no old timer fired on the new use.
constexpr std::string_view kStarFlow = quillon::CoinRouteeHandler::kStarFlow;

class FlowParticleHandlerTest : public testsupport::BoardScope {
protected:
    FlowParticleHandler* Spawn(std::string_view file = kStarFlow) {
        engine::GameObject* go = PrefabPoolExtensions::SpawnGameObject(nullptr, file);
        EXPECT_NE(go, nullptr) << log.Dump();
        return go ? go->GetComponent<FlowParticleHandler>() : nullptr;
    }
    // Rounds to the nearest frame at 60 frames a second: 3.9 s is 234 frames and 0.2 s is 12. A
    // bare cast would lose a frame whenever the product fell just below a whole number.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    int64_t Returns(std::string_view file = kStarFlow) const { return Counts(file).recycles; }
};

TEST_F(FlowParticleHandlerTest, TheLastDelayedReturnWinsOnce) {
    FlowParticleHandler* flow = Spawn();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->timerId(), flow->objectId() + "Flow");
    ASSERT_EQ(flow->array.size(), 1u);
    EXPECT_TRUE(flow->mIsLoop);

    flow->DeadToGreenRecycle(4);
    Seconds(1);
    flow->DeadToGreenRecycle(4);
    // The second call, at 1 s, moves the return to 5 s. This wait ends at 4.9 s, well past the 4 s
    // of the first call.
    Seconds(3.9f);
    EXPECT_EQ(Returns(), 0);
    EXPECT_TRUE(flow->gameObject()->activeSelf());
    Seconds(0.2f);
    EXPECT_EQ(Returns(), 1);
    EXPECT_FALSE(flow->gameObject()->activeSelf());
    Seconds(5);
    EXPECT_EQ(Returns(), 1);
}

TEST_F(FlowParticleHandlerTest, AReturnMadeAnotherWayCancelsThePendingOne) {
    FlowParticleHandler* flow = Spawn();
    ASSERT_NE(flow, nullptr);
    flow->DeadToGreenRecycle(4);
    Seconds(2);
    flow->Dead();
    EXPECT_EQ(Returns(), 1);
    // Another user takes the same instance from the pool.
    FlowParticleHandler* again = Spawn();
    ASSERT_EQ(again, flow);
    // Ends 5 s after the delayed call, so its 4 s have run out during the second use.
    Seconds(3);
    EXPECT_EQ(Returns(), 1);
    EXPECT_TRUE(again->gameObject()->activeSelf());

    // The same when the pool gets it back directly.
    again->DeadToGreenRecycle(1);
    PrefabPoolExtensions::GreenRecycle(again->gameObject());
    ASSERT_EQ(Spawn(), flow);
    // A leftover 1 s timer would take the instance from its new user within these 2 s.
    Seconds(2);
    EXPECT_EQ(Returns(), 2);
    EXPECT_TRUE(flow->gameObject()->activeSelf());
}

TEST_F(FlowParticleHandlerTest, LoopingOffClearsTheLiveParticles) {
    FlowParticleHandler* flow = Spawn();
    ASSERT_NE(flow, nullptr);
    engine::ParticleSystem* ps = flow->array[0].get();
    flow->SetLoop(true);
    flow->Play();
    Seconds(1.5f);
    EXPECT_TRUE(ps->isPlaying());
    flow->Stop();
    EXPECT_TRUE(ps->isAlive()) << "the particles live on after the stop";
    flow->SetLoop(false);
    EXPECT_FALSE(ps->isAlive());
    EXPECT_FALSE(ps->loop());
    EXPECT_FALSE(flow->mIsLoop);
}

TEST_F(FlowParticleHandlerTest, AnEffectWithoutParticleSystemsOnlyReturns) {
    const std::string file = "addons/briskos/BareFlow";
    std::ofstream(resources() / (file + ".prefab"))
        << R"({"name": "BareFlow", "components": [{"type": "Quillon.FlowParticleHandler"}, {"type": "Quillon.PrefabDestroyer"}]})";
    FlowParticleHandler* flow = Spawn(file);
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->array.empty());
    EXPECT_FALSE(flow->mIsLoop);
    flow->SetLoop(true);
    flow->Play();
    flow->Stop();
    // The flag is kept although there is no particle system to apply it to.
    EXPECT_TRUE(flow->mIsLoop);
    flow->DeadToGreenRecycle(1);
    Seconds(1.1f);
    EXPECT_EQ(Returns(file), 1);
}

}  // namespace
