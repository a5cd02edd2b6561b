// The rabbit show through the script library "RABBIT": once the screen is measured the
// rabbit and the balls pop in from their offsets after 0.6 s, at 0.2 units a second; a
// script call starts it over; no instance, no container, and an older instance going.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "puzzle/board/BallAnimationHandler.h"
#include "support/PuzzleScope.h"

namespace {

using quillon::BallAnimationHandler;

constexpr size_t kObjects = BallAnimationHandler::kObjects;

class BallAnimationHandlerTest : public testsupport::PuzzleScope {
protected:
    // A show under the top sticker frame: the rabbit and the balls at their own places,
    // woken as a template instance wakes.
    BallAnimationHandler* Show(bool withContainer) {
        engine::GameObject* go = engine::GameObject::Create("RabbitShow", topSticker);
        go->SetActive(false);
        auto* show = go->AddComponent<BallAnimationHandler>();
        engine::Ref<engine::GameObject>* slots[] = {&show->kRabbit,     &show->kBallPos01, &show->kBallPos02,
                                                    &show->kBallPos03, &show->kBallPos04, &show->kBallPos05,
                                                    &show->kBallPos06, &show->kBallPos07};
        for (size_t k = 0; k < kObjects; ++k) {
            engine::GameObject* object = engine::GameObject::Create(k == 0 ? "rabbit" : "ball", go);
            object->transform()->set_localPosition({static_cast<float>(k) * 40 - 140, k == 0 ? 200.f : -100.f, 0});
            *slots[k] = object;
            objects[k] = object;
            rest[k] = object->transform()->position();
        }
        if (withContainer) show->Container = container;
        go->SetActive(true);
        return show;
    }
    bool AllActive(bool active) const {
        for (engine::GameObject* o : objects) {
            if (o->activeSelf() != active) return false;
        }
        return true;
    }
    // Frames until the objects show again; how many that took.
    int FramesUntilShown() {
        int n = 0;
        while (!AllActive(true) && n < 120) {
            Frames(1);
            ++n;
        }
        return n;
    }
    engine::Vector3 At(size_t k) const { return objects[k]->transform()->position(); }

    std::array<engine::GameObject*, kObjects> objects{};
    std::array<engine::Vector3, kObjects> rest{};
};

TEST_F(BallAnimationHandlerTest, AfterTheMeasureEverythingPopsInFromItsOffset) {
    BallAnimationHandler* show = Show(true);
    ASSERT_EQ(BallAnimationHandler::main, show);
    EXPECT_TRUE(AllActive(false)) << "hidden until the show";
    const int waited = FramesUntilShown();
    EXPECT_GE(waited, 36);
    EXPECT_LE(waited, 37) << "0.6 s";

    // The rabbit comes down, balls 1 to 5 rise, 6 and 7 come down, all from a tenth of their size.
    const engine::Vector3 rabbit = At(0);
    EXPECT_NEAR(rabbit.y - rest[0].y, 0.3f, 0.01f);
    EXPECT_NEAR(rabbit.x, rest[0].x, 1e-4f);
    for (size_t k = 1; k < kObjects; ++k) {
        const float dy = At(k).y - rest[k].y;
        EXPECT_NEAR(std::abs(dy), 0.2f, 0.01f) << k;
        EXPECT_EQ(dy < 0, k <= 5) << k;
        EXPECT_NEAR(std::abs(At(k).x - rest[k].x), 0.2f, 0.01f) << k;
        EXPECT_LT(objects[k]->transform()->localScale().x, 0.2f) << k;
    }
    Frames(12);  // 0.2 s
    EXPECT_NEAR(objects[0]->transform()->localScale().x, 1, 1e-5f);

    // 0.3 units at 0.2 a second: the rabbit lands 1.5 s after its slide began, a ball
    // (0.28 units) about 0.1 s earlier.
    Frames(72);  // 1.4 s
    EXPECT_GT(At(0).y - rest[0].y, 0.01f);
    EXPECT_GT(rest[1].y - At(1).y, 1e-4f);
    Frames(4);  // 1.47 s
    EXPECT_NEAR(At(1).y, rest[1].y, 1e-5f);
    EXPECT_GT(At(0).y - rest[0].y, 1e-4f);
    Frames(4);  // 1.53 s
    EXPECT_NEAR(At(0).y, rest[0].y, 1e-5f);
    for (size_t k = 0; k < kObjects; ++k) EXPECT_NEAR(At(k).x, rest[k].x, 1e-5f) << k;
}

TEST_F(BallAnimationHandlerTest, AScriptCallHidesEverythingAndStartsOverAfter06Seconds) {
    Show(true);
    FramesUntilShown();
    Frames(30);
    ASSERT_EQ(RunScript("RABBIT.ShowRabbit()"), "");
    ASSERT_EQ(RunScript("RABBIT.ShowRabbit()"), "");
    EXPECT_TRUE(AllActive(false));
    const int waited = FramesUntilShown();
    EXPECT_GE(waited, 36);
    EXPECT_LE(waited, 37);
    EXPECT_NEAR(At(0).y - rest[0].y, 0.3f, 0.01f) << "from the start again";
    Frames(100);
    EXPECT_NEAR(At(0).y, rest[0].y, 1e-5f);
}

TEST_F(BallAnimationHandlerTest, WithoutAContainerTheObjectsWaitForAScriptAndSlideAtTheOrigin) {
    Show(false);
    Frames(60);
    EXPECT_TRUE(AllActive(false));
    ASSERT_EQ(RunScript("RABBIT.ShowRabbit()"), "");
    FramesUntilShown();
    Frames(1);
    for (size_t k = 0; k < kObjects; ++k) EXPECT_NEAR(At(k).y, 0, 1e-5f) << k;
}

TEST_F(BallAnimationHandlerTest, OnlyTheLiveInstanceAnswersTheScript) {
    BallAnimationHandler* old = Show(true);
    BallAnimationHandler* live = Show(true);
    ASSERT_EQ(BallAnimationHandler::main, live);
    engine::Object::Destroy(old->gameObject());
    Frames(1);
    EXPECT_EQ(BallAnimationHandler::main, live) << "an older instance going leaves the live one";
    engine::Object::Destroy(live->gameObject());
    Frames(1);
    EXPECT_EQ(BallAnimationHandler::main, nullptr);
    EXPECT_EQ(RunScript("RABBIT.ShowRabbit()"), "") << "no instance: nothing happens";
}

}  // namespace
