/*
 * Steps a Player at 60 frames a second and checks on which frame a ParticleSystem stops playing
 * and on which it stops being alive. Make returns a configured system on an inactive object;
 * activating that object starts it, unless playOnAwake is off.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Player.h"

namespace {

using engine::ParticleSystem;

constexpr float kFrame = 1.0f / 60;

class ParticleSystemTest : public ::testing::Test {
protected:
    // A one-shot of `duration` whose particles live `lifetime`, made inactive.
    ParticleSystem* Make(float duration, float lifetime, bool loop = false) {
        engine::GameObject* go = engine::GameObject::Create("fx");
        // Inactive before AddComponent, so the settings below are in place before the system wakes
        // and plays.
        go->SetActive(false);
        auto* p = go->AddComponent<ParticleSystem>();
        p->set_duration(duration);
        p->set_startLifetime(lifetime);
        p->set_loop(loop);
        return p;
    }
    engine::Player player;
};

TEST_F(ParticleSystemTest, AOneShotStopsAtItsDurationAndItsParticlesLiveOneLifetimeMore) {
    ParticleSystem* p = Make(1, 0.5f);
    p->gameObject()->SetActive(true);  // plays on awake
    EXPECT_TRUE(p->isPlaying());
    // 59 frames end just short of the 1 s duration; the 60th reaches it.
    player.StepFrames(59, kFrame);
    EXPECT_TRUE(p->isPlaying());
    player.Step(kFrame);
    EXPECT_FALSE(p->isPlaying()) << "at 1 s";
    EXPECT_TRUE(p->isAlive());
    // The last particles go at 1 + 0.5 s, frame 90, and this ends on frame 89.
    player.StepFrames(29, kFrame);
    EXPECT_TRUE(p->isAlive());
    player.Step(kFrame);
    EXPECT_FALSE(p->isAlive()) << "half a second later";
}

TEST_F(ParticleSystemTest, StopClearAndLooping) {
    ParticleSystem* looping = Make(1, 2, true);
    looping->gameObject()->SetActive(true);
    player.StepFrames(90, kFrame);
    EXPECT_TRUE(looping->isPlaying());
    // 90 frames are 1.5 s, which wraps to 0.5 in a loop of 1 s.
    EXPECT_NEAR(looping->time(), 0.5f, 1e-4);
    looping->Stop();
    EXPECT_FALSE(looping->isPlaying());
    EXPECT_TRUE(looping->isAlive());
    looping->Clear();
    EXPECT_FALSE(looping->isAlive());

    looping->Play();
    looping->Clear();
    EXPECT_TRUE(looping->isAlive()) << "a playing system goes on emitting";
    looping->gameObject()->SetActive(false);
    EXPECT_FALSE(looping->isPlaying());
    EXPECT_FALSE(looping->isAlive()) << "deactivation stops and clears";

    ParticleSystem* manual = Make(1, 1);
    manual->set_playOnAwake(false);
    manual->gameObject()->SetActive(true);
    EXPECT_FALSE(manual->isPlaying());
    manual->Play();
    player.StepFrames(30, kFrame);
    manual->Play();
    // 30 frames are 0.5 s; a restart would read 0.
    EXPECT_NEAR(manual->time(), 0.5f, 1e-4) << "playing already: plays on";
}

}  // namespace
