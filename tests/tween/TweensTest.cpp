/*
 * Drives single tweens frame by frame and checks their values, callbacks and lifetimes. A tween is
 * made through Tweens, configured by chained setters, and then advanced by the player's steps; at
 * 60 frames a second a linear tween's value follows directly from the frame count. The tests also
 * pin the order of tweens and routines within a frame, what stale handles and destroyed targets
 * do, and that a warmed-up library allocates no memory. Objects, counters and captured variables
 * are local to a test, so they must outlive the last step that uses them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "support/AllocationCounter.h"
#include "tween/Tweens.h"

namespace {

using engine::Transform;
using engine::Vector3;
using tween::Ease;
using tween::LoopType;
using tween::Tween;
using tween::Tweens;

class TweensTest : public testsupport::TweenFixture {};

TEST_F(TweensTest, AMoveIsFrameExactAndEndsBeforeAWaitOfItsLength) {
    Transform* t = NewTransform();
    auto* host = t->gameObject()->AddComponent<engine::Behaviour>();
    // Filled by both the completion and the routine, so it records which comes first within frame
    // 60, not just that both happen there.
    std::vector<std::string> order;
    int completions = 0;
    // A named lambda: the routine reads its captures for as long as it runs.
    auto mover = [&]() -> engine::Routine {
        Tweens::MoveLocal(t, {60, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] {
            ++completions;
            order.push_back("tween " + std::to_string(player.frame()));
        });
        // The wait starts in the same call as the tween and has the same length, so both fall due
        // in one frame and only the order of updates decides.
        co_yield engine::WaitForSeconds(1);
        order.push_back("wait " + std::to_string(player.frame()));
    };
    host->StartCoroutine(mover());

    for (int k = 1; k < 60; ++k) {
        player.Step(kFrame);
        // 60 units in 60 frames is one unit a frame. The first frame must already show 1, so the
        // routine has to make its tween before that frame's tween step.
        ASSERT_NEAR(t->localPosition().x, static_cast<float>(k), 1e-4) << "after frame " << k;
    }
    EXPECT_EQ(completions, 0);
    player.Step(kFrame);
    // Compared exactly, unlike the values on the way: the last write must be the end value itself,
    // free of rounding from the added frame times.
    EXPECT_EQ(t->localPosition(), (Vector3{60, 0, 0}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"tween 60", "wait 60"}));
    Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::PlayingCount(), 0) << "auto-killed";
}

TEST_F(TweensTest, TimeScaleZeroHoldsATweenAndNotAnIndependentOne) {
    Transform* held = NewTransform("held");
    Transform* free = NewTransform("free");
    Tweens::MoveLocal(held, {10, 0, 0}, 1).SetEase(Ease::Linear);
    Tweens::MoveLocal(free, {10, 0, 0}, 1).SetEase(Ease::Linear).SetIndependentUpdate();
    Frames(30);
    // Only the scaled clock stops. After 45 frames the held tween has seen 30 of them and stands
    // at 5, while the independent one has seen 45 and stands at 7.5.
    engine::Time::setTimeScale(0);
    Frames(15);
    EXPECT_NEAR(held->localPosition().x, 5, 1e-4);
    EXPECT_NEAR(free->localPosition().x, 7.5f, 1e-4);
    engine::Time::setTimeScale(1);
    Frames(15);
    EXPECT_NEAR(held->localPosition().x, 7.5f, 1e-4);
    EXPECT_EQ(free->localPosition().x, 10);
}

TEST_F(TweensTest, LoopsYoyoBackAndRestartFromTheStart) {
    Transform* yoyo = NewTransform("yoyo");
    Transform* endless = NewTransform("endless");
    Tween a = Tweens::MoveLocal(yoyo, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Tween b = Tweens::MoveLocal(endless, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(-1);
    // A loop is 30 frames, so each step of 15 is half a loop: out to 10 in two steps and back to 0
    // in two more. The endless tween runs alongside and jumps back to 0 instead.
    const float expected[] = {5, 10, 5, 0};
    for (const float x : expected) {
        Frames(15);
        EXPECT_NEAR(yoyo->localPosition().x, x, 1e-4);
    }
    EXPECT_FALSE(a.IsActive()) << "done after its two loops";
    Frames(15);
    EXPECT_NEAR(endless->localPosition().x, 5, 1e-4) << "at 1.25 s";
    EXPECT_EQ(b.CompletedLoops(), 2);
    EXPECT_TRUE(b.IsPlaying());
}

TEST_F(TweensTest, StartValuesAreReadAfterTheDelayAndTheDelayComesOnce) {
    Transform* t = NewTransform();
    // The delay lasts 15 frames and each loop 30.
    Tweens::MoveLocal(t, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f).SetLoops(2);
    Frames(6);
    t->set_localPosition({2, 0, 0});  // moved during the delay: the tween starts from here
    Frames(9);
    EXPECT_NEAR(t->localPosition().x, 2, 1e-4);
    // Halfway from 2 to 10 is 6. A start value read when the tween was made would be 0 and give 5
    // here.
    Frames(15);
    EXPECT_NEAR(t->localPosition().x, 6, 1e-4);
    Frames(15);
    EXPECT_NEAR(t->localPosition().x, 2, 1e-4) << "the second loop restarts at once, from the same start";
    // At frame 60 the second loop is halfway. Had the delay come again before it, the object would
    // still be at 2.
    Frames(15);
    EXPECT_NEAR(t->localPosition().x, 6, 1e-4);
}

TEST_F(TweensTest, ANewTweenFirstMovesInTheNextFrame) {
    Transform* t = NewTransform();
    auto* host = t->gameObject()->AddComponent<engine::Behaviour>();
    player.Step(kFrame);
    // Made by a routine, after this frame's tween step.
    auto maker = [&]() -> engine::Routine {
        // Gives up the rest of this turn, so that the tween is made inside the next frame, where
        // routines run after tweens, and not in StartCoroutine.
        co_yield nullptr;
        Tweens::MoveLocal(t, {60, 0, 0}, 1).SetEase(Ease::Linear);
    };
    host->StartCoroutine(maker());
    // The tween is made in this frame but has missed its step, so it does not move until the next
    // one, and then by a full frame's worth.
    player.Step(kFrame);
    EXPECT_EQ(t->localPosition().x, 0);
    player.Step(kFrame);
    EXPECT_NEAR(t->localPosition().x, 1, 1e-4);
}

TEST_F(TweensTest, ATweenOfNoDurationWritesItsEndAndCompletesInItsFirstFrame) {
    Transform* t = NewTransform();
    int completions = 0;
    // With a duration of 0 there is no progress to divide by: the first step writes the end value
    // and completes, unless a delay is still to pass.
    Tweens::ScaleLocal(t, {2, 2, 2}, 0).OnComplete([&] { ++completions; });
    Tweens::MoveLocal(t, {5, 0, 0}, 0).SetDelay(0.5f);
    player.Step(kFrame);
    EXPECT_EQ(t->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t->localPosition().x, 0) << "still in its delay";
    // 41 frames in total, past the 30 of the delay. The earlier completion must not be repeated in
    // the meantime.
    Frames(40);
    EXPECT_EQ(t->localPosition().x, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(TweensTest, EachKindReadsAndWritesItsValue) {
    Transform* t = NewTransform();
    t->set_localScale({2, 3, 4});
    // From 350 to 10 is 20 degrees through 360 but 340 the other way. A quarter of the short way
    // gives 355.
    t->set_localEulerAngles({0, 0, 350});
    auto* tint = t->gameObject()->AddComponent<testsupport::Tinted>();
    tint->color = {0, 0.5f, 1, 1};
    float number = 1;
    int width = 0;
    Tweens::ScaleLocalX(t, 4, 1).SetEase(Ease::Linear);
    Tweens::RotateLocal(t, {0, 0, 10}, 1).SetEase(Ease::Linear);
    Tweens::ToAlpha(tint->Getter(), tint->Setter(), 0, 1).SetEase(Ease::Linear);
    Tweens::ToFloat([&] { return number; }, [&](float v) { number = v; }, 3, 1).SetEase(Ease::Linear);
    Tweens::ToInt([&] { return width; }, [&](int v) { width = v; }, 10, 1).SetEase(Ease::Linear);
    // A quarter of the way for the five tweens at once: the scale goes 2 to 2.5, alpha 1 to 0.75,
    // the float 1 to 1.5.
    Frames(15);
    EXPECT_NEAR(t->localScale().x, 2.5f, 1e-4);
    EXPECT_EQ(t->localScale().y, 3) << "the other axes are left alone";
    EXPECT_NEAR(t->localEulerAngles().z, 355, 1e-2) << "the short way round, through 360";
    EXPECT_NEAR(tint->color.a, 0.75f, 1e-4);
    EXPECT_EQ(tint->color.g, 0.5f) << "alpha only";
    EXPECT_NEAR(number, 1.5f, 1e-4);
    EXPECT_EQ(width, 2) << "2.5 written rounded down";
    Frames(45);
    EXPECT_EQ(t->localScale(), (Vector3{4, 3, 4}));
    EXPECT_NEAR(t->localEulerAngles().z, 10, 1e-3);
    EXPECT_EQ(tint->color.a, 0);
    EXPECT_EQ(width, 10);
}

TEST_F(TweensTest, RotationBeyond360TurnsTheWholeWayAndRelativeAddsToTheStart) {
    Transform* spun = NewTransform("spun");
    Transform* moved = NewTransform("moved");
    moved->set_position({1, 1, 0});
    // 720 degrees ends at the starting direction, so a short-way rotation would not move at all;
    // this mode turns through the full amount.
    Tweens::Rotate(spun, {0, 0, 720}, 1, tween::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // The end is relative to the start at (1, 1, 0), so it is (3, 1, 0). After 20 frames x is 1 +
    // 2 / 3, which snapping rounds to a whole unit.
    Tweens::Move(moved, {2, 0, 0}, 1).SetEase(Ease::Linear).SetRelative().SetSnapping();
    Frames(20);
    EXPECT_NEAR(spun->rotation().eulerAngles().z, 240, 1e-2) << "a third of two turns";
    EXPECT_EQ(moved->position(), (Vector3{2, 1, 0})) << "1.67 snapped to 2";
    Frames(40);
    EXPECT_EQ(moved->position(), (Vector3{3, 1, 0}));
}

TEST_F(TweensTest, PunchThrowsAndComesBack) {
    Transform* t = NewTransform();
    t->set_localPosition({1, 1, 0});
    // Vibrato 0 still gives one stroke out and one back, so the peak is the start plus the punch,
    // 1 + 4, at half time.
    Tweens::PunchLocal(t, {0, 4, 0}, 1, 0, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(t->localPosition().y, 5, 1e-4) << "at the punch at half time";
    Frames(30);
    EXPECT_EQ(t->localPosition(), (Vector3{1, 1, 0}));

    // Vibrato 4 over 1 s: four strokes to 4, -2 (elasticity 0.5 and faded), 1.33, then 0.
    Tweens::PunchLocal(t, {0, 4, 0}, 1, 4, 0.5f).SetEase(Ease::Linear);
    // Absolute heights, so the start of 1 is included. The strokes fade by thirds, and the second,
    // on the far side, is also scaled by the elasticity: 1 - 4 * 2/3 * 0.5 is about -0.33, and the
    // third ends at 1 + 4 * 1/3, about 2.33.
    const float ends[] = {5, 1 - 4 * (2.0f / 3) * 0.5f, 1 + 4 * (1.0f / 3), 1};
    for (const float y : ends) {
        // The strokes share the second equally, 15 frames each, so each check falls on the end of
        // a stroke.
        Frames(15);
        EXPECT_NEAR(t->localPosition().y, y, 1e-3);
    }
}

TEST_F(TweensTest, PathsWalkTheirPointsByLength) {
    Transform* straight = NewTransform("straight");
    Transform* curved = NewTransform("curved");
    Transform* paced = NewTransform("paced");
    const Vector3 points[] = {{0, 3, 0}, {4, 3, 0}};
    Tweens::Path(straight, points, 1).SetEase(Ease::Linear);
    // Speed-based, so the 2 is units a second and not a duration. The path runs from the object's
    // own position: 3 up and 4 across make 7 units.
    Tween byspeed = Tweens::PathLocal(paced, points, 2).SetEase(Ease::Linear).SetSpeedBased();
    const Vector3 waypoints[] = {{2, 2, 0}, {4, 0, 0}, {6, 2, 0}};
    Tweens::PathLocal(curved, waypoints, 1, tween::PathType::CatmullRom).SetEase(Ease::Linear);

    // A curve through its waypoints: each is passed, none is cut.
    float nearest[2] = {1e9f, 1e9f};
    // Half time on the straight path is 3.5 of its 7 units: the 3 up are done and 0.5 across
    // remains as x. Equal time per segment would put it at the corner instead.
    for (int f = 1; f <= 60; ++f) {
        player.Step(kFrame);
        for (int i = 0; i < 2; ++i)
            nearest[i] = std::min(nearest[i], (curved->localPosition() - waypoints[i]).magnitude());
        if (f == 30) {
            EXPECT_NEAR(straight->position().x, 0.5f, 1e-4);
            EXPECT_NEAR(straight->position().y, 3, 1e-4);
        }
    }
    EXPECT_LT(nearest[0], 0.1f);
    // The curve need not stand exactly on a waypoint at a frame, so the nearest distance seen is
    // checked for the first two; the last is the end value and is compared exactly.
    EXPECT_LT(nearest[1], 0.1f);
    EXPECT_EQ(curved->localPosition(), waypoints[2]);
    EXPECT_NEAR(byspeed.Duration(), 3.5f, 1e-6) << "7 units at 2 a second";
    Frames(120);
    EXPECT_NEAR(paced->localPosition().x, 3, 1e-3) << "3 s in: 6 units along";
    Frames(30);
    EXPECT_EQ(paced->localPosition(), points[1]);
}

TEST_F(TweensTest, SpeedBasedMoveTakesItsDistanceOverItsSpeed) {
    Transform* t = NewTransform();
    t->set_localPosition({0, 0, 0});
    // The distance is 500, as 300 and 400 are the sides of a right angle, so at 200 a second it
    // takes 2.5 s and covers 200 in the first.
    Tween move = Tweens::MoveLocal(t, {300, 400, 0}, 200).SetEase(Ease::Linear).SetSpeedBased();
    Frames(60);
    EXPECT_NEAR(move.Duration(), 2.5f, 1e-6);
    EXPECT_NEAR(t->localPosition().magnitude(), 200, 1e-2);
}

TEST_F(TweensTest, KillAndCompleteByIdOrTarget) {
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    int completions = 0;
    auto count = [&] { ++completions; };
    Tweens::MoveLocal(a, {10, 0, 0}, 1).SetEase(Ease::Linear).SetId("key").OnComplete(count);
    Tweens::ScaleLocal(a, 2, 1).SetEase(Ease::Linear).OnComplete(count);
    Tweens::MoveLocal(b, {10, 0, 0}, 1).SetEase(Ease::Linear).SetId("key").OnComplete(count);
    Frames(30);
    EXPECT_TRUE(Tweens::IsTweening("key"));
    EXPECT_TRUE(Tweens::IsTweening(a));

    // A target matches its tweens whether or not they have an id, so this also takes the keyed
    // move. That leaves one tween under "key" for the kill below.
    EXPECT_EQ(Tweens::Complete(a), 2) << "a's move and scale";
    EXPECT_EQ(a->localPosition().x, 10);
    EXPECT_EQ(a->localScale().x, 2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(Tweens::Kill("key"), 1);
    EXPECT_EQ(completions, 2) << "a kill runs no callbacks";
    EXPECT_NEAR(b->localPosition().x, 5, 1e-4) << "stopped where it was";
    Frames(30);
    EXPECT_NEAR(b->localPosition().x, 5, 1e-4);
    EXPECT_FALSE(Tweens::IsTweening("key"));
    EXPECT_EQ(Tweens::Kill("key"), 0);
}

TEST_F(TweensTest, KillWithCompleteEndsTheCurrentLoopEvenOfAnEndlessTween) {
    Transform* t = NewTransform();
    int completions = 0;
    Tweens::MoveLocal(t, {10, 0, 0}, 1)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .SetId("spin")
        .OnComplete([&] { ++completions; });
    // 1.5 s: the second loop of a yoyo runs from 10 back to 0, so the value is 5.
    Frames(90);  // halfway back in the second loop
    EXPECT_EQ(Tweens::Complete("spin"), 0) << "an endless tween is left running";
    EXPECT_NEAR(t->localPosition().x, 5, 1e-4);
    // With completion asked for, a kill jumps to the end of the loop being played, which exists
    // even without a last loop. For a backward loop that end is the start value.
    EXPECT_EQ(Tweens::Kill("spin", true), 1);
    EXPECT_EQ(t->localPosition().x, 0) << "the end of the backward loop";
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tweens::IsTweening("spin"));
}

TEST_F(TweensTest, ATweenWhoseTargetHasGoneIsKilledBeforeItWrites) {
    Transform* t = NewTransform();
    engine::GameObject* owner = engine::GameObject::Create("owner");
    float alpha = 1;
    int writes = 0, completions = 0;
    // The accessors do not touch the owner; only the target tells that it has gone.
    Tween fade = Tweens::ToFloat([&] { return alpha; }, [&](float v) { alpha = v, ++writes; }, 0, 1)
                     .SetTarget(owner)
                     .OnComplete([&] { ++completions; });
    // Needs no SetTarget: a move is tied to its transform and notices by itself that the object
    // has gone.
    Tween move = Tweens::MoveLocal(t, {1, 0, 0}, 1).OnComplete([&] { ++completions; });
    Frames(10);
    engine::Object::Destroy(owner);
    engine::Object::Destroy(t->gameObject());
    Frames(1);  // both go at the end of this frame
    // Taken after the frame in which the objects go, since the fade may still write during that
    // frame. From here on the count must stand still.
    const int last = writes;
    Frames(60);
    EXPECT_EQ(writes, last);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(TweensTest, HandlesOfKilledTweensAreInertEvenWhenTheSlotIsReused) {
    Transform* t = NewTransform();
    Tween first = Tweens::MoveLocal(t, {10, 0, 0}, 1).SetId("first");
    first.Kill();
    EXPECT_FALSE(first.IsActive());
    // Made straight after the kill, so it may take over the place of the first tween. The old
    // handle must not reach it.
    Tween second = Tweens::MoveLocal(t, {20, 0, 0}, 1).SetEase(Ease::Linear);
    // Setters on a dead handle do nothing yet still return a handle, so the chain goes on without
    // a check.
    first.SetId("hijack").SetLoops(-1);
    first.Kill();
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(second.id(), "");
    EXPECT_EQ(second.Duration(true), 1);
    Frames(30);
    EXPECT_NEAR(t->localPosition().x, 10, 1e-4);
}

TEST_F(TweensTest, CallbacksMayKillAndMakeTweens) {
    Transform* t = NewTransform();
    Tween other = Tweens::MoveLocal(NewTransform("other"), {1, 0, 0}, 1);
    // Declared before it is assigned because the callback captures it by reference and needs the
    // finished handle when it runs.
    Tween self;
    int updates = 0;
    // Kills the tween being updated and one other, and adds a third, all while the library is
    // stepping its tweens; the step must survive such changes to what it walks over.
    self = Tweens::MoveLocal(t, {10, 0, 0}, 1).OnUpdate([&] {
        ++updates;
        self.Kill();
        other.Kill();
        Tweens::MoveLocal(t, {-10, 0, 0}, 1).SetEase(Ease::Linear).SetId("made");
    });
    Frames(1);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(other.IsActive());
    EXPECT_TRUE(Tweens::IsTweening("made"));
    // A tween killed from its own callback is not stepped again, so the count stays at 1.
    Frames(30);
    EXPECT_EQ(updates, 1);
}

TEST_F(TweensTest, CompleteWithoutAutoKillKeepsTheTween) {
    Transform* t = NewTransform();
    Tween kept = Tweens::MoveLocal(t, {10, 0, 0}, 1).SetAutoKill(false);
    Frames(70);
    // Without auto-kill a finished tween stays active but no longer counts as tweening its target.
    // It lives until it is killed by hand.
    EXPECT_TRUE(kept.IsActive());
    EXPECT_TRUE(kept.IsComplete());
    EXPECT_FALSE(Tweens::IsTweening(t));
    kept.Kill();
    EXPECT_FALSE(kept.IsActive());
}

TEST_F(TweensTest, WarmFramesAllocateNothing) {
    // Room is reserved beforehand. The peak is about 600 tweens: 100 endless moves, 200 inside
    // sequences, the keyed one, and 100 short ones made in each frame that live three frames.
    Tweens::SetTweensCapacity(1000, 400);
    std::vector<Transform*> objects;
    for (int i = 0; i < 300; ++i) objects.push_back(NewTransform());
    // The first hundred objects get endless moves and the second hundred endless sequences; the
    // third is left for the short tweens.
    for (int i = 0; i < 100; ++i) {
        Tweens::MoveLocal(objects[i], {1, 2, 3}, 0.5f).SetLoops(-1, LoopType::Yoyo);
        tween::Sequence s = Tweens::NewSequence();
        s.Append(Tweens::ScaleLocal(objects[100 + i], 2, 0.3f));
        s.Insert(0.1f, Tweens::RotateLocal(objects[100 + i], {0, 0, 90}, 0.3f));
        s.AppendCallback([] {});
        s.SetLoops(-1);
    }
    const std::string key = "1234";
    auto churn = [&](int frame) {
        // Short tweens that end and are recycled, and ids killed and made again.
        for (int i = 0; i < 100; ++i) {
            Tweens::MoveLocal(objects[200 + i], {1, 0, 0}, 0.05f).OnComplete([] {});
        }
        // Kill first, then make: at most one tween holds the key at a time, and its place is free
        // again for the next.
        Tweens::Kill(key);
        Tweens::MoveLocal(objects[frame % 300], {0, 1, 0}, 1).SetId(key);
    };
    // These frames may allocate. They last long enough for short tweens to end and be reused
    // before counting begins.
    for (int f = 0; f < 30; ++f) {
        churn(f);
        player.Step(kFrame);
    }
    testsupport::AllocationCounter allocations;
    for (int f = 30; f < 90; ++f) {
        churn(f);
        player.Step(kFrame);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

// A functor that counts the copies made of it.
struct CopyCounter {
    int* copies;
    int* calls;
    CopyCounter(int* c, int* n) : copies(c), calls(n) {}
    CopyCounter(const CopyCounter& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    // Must be spelled out: declaring the copy constructor suppresses the implicit move, and a move
    // would then fall back to a copy and be counted.
    CopyCounter(CopyCounter&&) noexcept = default;
    void operator()(int v) const { *calls += v; }
};

// Callbacks and accessors keep captures of up to 48 bytes in the tween itself: a warm
// tween or sequence with such a callback allocates nothing from its making to its end,
// and a stored callback is moved, never copied.
TEST_F(TweensTest, CallbacksOfUpToFortyEightBytesAreKeptInlineAndMoved) {
    Tweens::SetTweensCapacity(50, 20);
    Transform* t = NewTransform();
    int hits = 0, copies = 0, calls = 0;
    std::array<int32_t, 10> payload{};  // with the counter's address, 48 bytes of captures
    // Set in the last element, so a capture cut short on its way into the tween would show in the
    // hits.
    payload[9] = 1;
    auto fortyEight = [payload, &hits] { hits += payload[9]; };
    static_assert(sizeof(fortyEight) == 48);
    EXPECT_TRUE(tween::Callback(fortyEight).isInline());
    // An empty std::function or a null function pointer makes an empty callback, so a caller can
    // test it before running it.
    EXPECT_FALSE(tween::Callback(std::function<void()>()));
    EXPECT_FALSE(tween::Callback(static_cast<void (*)()>(nullptr)));

    auto round = [&] {
        Tweens::MoveLocal(t, {1, 0, 0}, 0.05f).OnComplete(fortyEight);
        tween::Sequence s = Tweens::NewSequence();
        s.Append(Tweens::ScaleLocal(t, 2, 0.05f));
        s.InsertCallback(0.02f, fortyEight);
        // The functor sits in a std::function that is then moved into the lambda and on into the
        // tween; a copy anywhere along the way raises the counter.
        std::function<void(int)> kept = CopyCounter(&copies, &calls);
        Tweens::ToFloat([] { return 0.0f; }, [](float) {}, 1, 0.05f)
            .OnComplete([f = std::move(kept)] { f(1); })
            .OnUpdate(fortyEight);
        Frames(6);
    };
    round();
    round();
    // The copy count is left alone, so the final check also covers the two warm-up rounds.
    hits = calls = 0;
    std::function<void(int)> warmUp = CopyCounter(&copies, &calls);  // the functor's own block, made outside
    testsupport::AllocationCounter allocations;
    Tweens::MoveLocal(t, {1, 0, 0}, 0.05f).OnComplete(fortyEight);
    tween::Sequence s = Tweens::NewSequence();
    s.Append(Tweens::ScaleLocal(t, 2, 0.05f));
    s.InsertCallback(0.02f, fortyEight);
    Tweens::ToFloat([] { return 0.0f; }, [](float) {}, 1, 0.05f).OnComplete([f = std::move(warmUp)] { f(1); });
    Frames(6);
    EXPECT_EQ(allocations.count(), 0u);
    // One hit from the move's completion and one from the callback at 0.02 s in the sequence.
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(copies, 0) << "the captured std::function went through by moves";

    // A larger capture lives on the heap and still runs once.
    std::array<int64_t, 8> large{};
    large[7] = 1;
    // 64 bytes of array and an 8-byte reference exceed the 48 that fit inline. Its one run raises
    // the hits from 2 to 3.
    Tweens::MoveLocal(t, {2, 0, 0}, 0.05f).OnComplete([large, &hits] { hits += static_cast<int>(large[7]); });
    EXPECT_FALSE(tween::Callback([large] {}).isInline());
    Frames(6);
    EXPECT_EQ(hits, 3);
}

}  // namespace
