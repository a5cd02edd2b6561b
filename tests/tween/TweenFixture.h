// A player on the stepped clock at 60 frames a second with the tween library set up
// on it, and a small colour holder that the accessor tweens read and write.
#pragma once

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "tween/Tweens.h"

namespace testsupport {

class Tinted : public engine::Behaviour {
public:
    engine::Color color{1, 1, 1, 1};
    int writes = 0;

    std::function<engine::Color()> Getter() {
        return [this] { return color; };
    }
    std::function<void(const engine::Color&)> Setter() {
        return [this](const engine::Color& c) {
            color = c;
            ++writes;
        };
    }
};

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        tween::Tweens::Reset();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
    }
    void TearDown() override {
        engine::Time::setTimeScale(1);
        tween::Tweens::Reset();
    }
    void Frames(int n, float seconds = kFrame) { player.StepFrames(n, seconds); }
    static engine::Transform* NewTransform(const char* name = "moved") {
        return engine::GameObject::Create(name)->transform();
    }

    engine::Player player;
};

}  // namespace testsupport
