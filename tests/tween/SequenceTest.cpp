/*
 * Builds sequences of tweens, callbacks and pauses, steps the player a known number of frames, and
 * compares the values reached with the timeline worked out by hand. Most timings are exact because
 * the clock is stepped, so a frame count times the frame length gives the position. Several tests
 * share the tinted widget and the callback counter, which are new for each test. Other tests cover
 * looping, nesting, and what a kill or a completion does to a sequence found by its id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"
#include "tween/Tweens.h"

namespace {

using engine::Color;
using engine::Transform;
using engine::Vector3;
using tween::Ease;
using tween::LoopType;
using tween::Sequence;
using tween::Tween;
using tween::Tweens;

constexpr float kStep = 0.05f;
const Color kRest{1, 1, 1, 1};
// Differs from the rest colour in green and blue only, so green alone tells the progress: 1 at
// rest, 0 at full flash.
const Color kFlash{1, 0, 0, 1};

class SequenceTest : public testsupport::TweenFixture {
protected:
    void SetUp() override {
        // The base class resets and initialises the tween library, so it goes first.
        TweenFixture::SetUp();
        tint = NewTransform("widget")->gameObject()->AddComponent<testsupport::Tinted>();
    }

    // The hit flash of the widget tween helpers, linear: to the flash colour in 0.2 s,
    // held 0.1 s, back to the rest colour in 0.2 s, then the callback.
    Sequence HitFlash(const std::string& key) {
        // Read when the flash is made, not when the return starts, since the tint is the flash
        // colour by then. A flash made halfway through another would return to the mixed colour.
        const Color rest = tint->color;
        Sequence s = Tweens::NewSequence();
        s.SetId(key);
        s.Append(Tweens::ToColor(tint->Getter(), tint->Setter(), kFlash, 0.2f).SetEase(Ease::Linear));
        // Append would start this at 0.2 s; inserting at 0.3 s leaves the gap in which the colour
        // is held. The sequence then ends at 0.5 s, where the callback is appended.
        s.Insert(0.3f, Tweens::ToColor(tint->Getter(), tint->Setter(), rest, 0.2f).SetEase(Ease::Linear));
        s.AppendCallback([this] { ++callbacks; });
        return s;
    }

    testsupport::Tinted* tint = nullptr;
    int callbacks = 0;
};

TEST_F(SequenceTest, HitFlashRunsItsTimeline) {
    Sequence s = HitFlash("7");
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    Frames(2, kStep);
    EXPECT_NEAR(tint->color.g, 0.5f, 1e-4) << "halfway at 0.1 s";
    Frames(3, kStep);
    EXPECT_EQ(tint->color, kFlash) << "held at 0.25 s";
    Frames(3, kStep);
    EXPECT_NEAR(tint->color.g, 0.5f, 1e-4) << "halfway back at 0.4 s";
    EXPECT_EQ(callbacks, 0);
    Frames(2, kStep);
    EXPECT_EQ(tint->color, kRest);
    EXPECT_EQ(callbacks, 1) << "at 0.5 s";
    EXPECT_FALSE(s.IsActive());
    Frames(10, kStep);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SequenceTest, KillByIdKeepsTheColourAndRunsNoCallback) {
    HitFlash("7");
    // Seven steps make 0.35 s, 0.05 s into the 0.2 s return, so green has risen from 0 to 0.25.
    Frames(7, kStep);
    EXPECT_EQ(Tweens::Kill("7"), 1);
    EXPECT_NEAR(tint->color.g, 0.25f, 1e-4) << "a quarter of the way back at 0.35 s";
    Frames(10, kStep);
    EXPECT_NEAR(tint->color.g, 0.25f, 1e-4);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SequenceTest, CompleteWithoutCallbacksGoesToTheRestColour) {
    int own = 0;
    HitFlash("7").OnComplete([&] { ++own; });
    Frames(3, kStep);
    // False suppresses callbacks placed on the timeline, not the sequence's OnComplete. The result
    // counts the sequences completed.
    EXPECT_EQ(Tweens::Complete("7", false), 1);
    EXPECT_EQ(tint->color, kRest);
    EXPECT_EQ(callbacks, 0) << "the appended callback is skipped";
    EXPECT_EQ(own, 1) << "the sequence's own completion runs";

    // A second flash after a completed one starts from the rest colour, and with
    // callbacks the appended one runs once.
    HitFlash("7");
    Frames(2, kStep);
    EXPECT_EQ(Tweens::Complete("7"), 1);
    EXPECT_EQ(tint->color, kRest);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SequenceTest, CompleteLeavesAnEndlessWobbleRunningAndEndsAPop) {
    Transform* t = tint->transform();
    const std::string key = "42";
    // An endless wobble, keyed like a pop of the same object.
    Sequence wobble = Tweens::NewSequence();
    wobble.SetId(key);
    wobble.SetLoops(-1);
    const float angles[] = {5, -5, 5, 0};
    for (int i = 0; i < 4; ++i) {
        // Each turn starts where the one before ends, at 0, 0.2, 0.4 and 0.6 s, which makes a loop
        // of 0.8 s.
        wobble.Insert(0.2f * static_cast<float>(i),
                      Tweens::RotateLocal(t, {0, 0, angles[i]}, 0.2f).SetEase(Ease::Linear));
    }
    Sequence pop = Tweens::NewSequence();
    pop.SetId(key);
    pop.Append(Tweens::ScaleLocal(t, 1.2f, 0.2f));
    pop.Insert(0.3f, Tweens::ScaleLocal(t, 1, 0.2f));
    Frames(6);
    EXPECT_GT(t->localScale().x, 1.05f);

    // An endless sequence has no end to jump to, so Complete passes it over and does not count it,
    // though it has the same key.
    EXPECT_EQ(Tweens::Complete(key), 1) << "the pop only";
    EXPECT_EQ(t->localScale(), Vector3::one());
    EXPECT_FALSE(pop.IsActive());
    EXPECT_TRUE(wobble.IsPlaying());
    // 63 frames are 1.05 s, or 0.25 s into the second loop. The turn from 5 to -5 began there at
    // 0.2 s, so a quarter of it gives 5 - 10 * 0.25 = 2.5.
    Frames(57);
    EXPECT_TRUE(wobble.IsPlaying());
    EXPECT_EQ(wobble.CompletedLoops(), 1) << "0.8 s a loop, 1.05 s in";
    EXPECT_NEAR(t->localEulerAngles().z, 2.5f, 1e-2) << "a quarter of the way from 5 to -5 in the second loop";
}

TEST_F(SequenceTest, CallbacksPassedInOneFrameRunInTimeOrder) {
    std::vector<std::string> order;
    Sequence s = Tweens::NewSequence();
    // Items are added out of time order on purpose. The tweens end at 0.6 and 0.3 s, and "end" is
    // also due at 0.6 s: at equal times the tween's completion comes before the appended callback.
    s.Insert(0,
             Tweens::ToFloat([] { return 0.0f; }, [](float) {}, 1, 0.6f).OnComplete([&] { order.push_back("long"); }));
    s.Insert(0.2f,
             Tweens::ToFloat([] { return 0.0f; }, [](float) {}, 1, 0.1f).OnComplete([&] { order.push_back("short"); }));
    s.InsertCallback(0.5f, [&] { order.push_back("0.5"); });
    s.InsertCallback(0, [&] { order.push_back("0"); });
    s.AppendCallback([&] { order.push_back("end"); });
    Frames(1, 1);  // one frame passes the whole timeline
    EXPECT_EQ(order, (std::vector<std::string>{"0", "short", "0.5", "long", "end"}));
}

TEST_F(SequenceTest, YoyoLoopsRunTheTimelineBackwardsAndIntervalsPause) {
    // The floating motion: up in 0.4 s, down in 0.4 s, a 0.2 s pause, looping back and forth.
    Transform* t = tint->transform();
    std::vector<int> calls;
    Sequence s = Tweens::NewSequence();
    s.Insert(0, Tweens::MoveLocal(t, {0, 2, 0}, 0.4f).SetEase(Ease::Linear));
    s.Insert(0.4f, Tweens::MoveLocal(t, {0, 0, 0}, 0.4f).SetEase(Ease::Linear));
    s.InsertCallback(0.2f, [&] { calls.push_back(player.frame()); });
    s.AppendInterval(0.2f);
    s.SetLoops(-1, LoopType::Yoyo);
    EXPECT_FLOAT_EQ(s.Duration(), 1);
    // Frames are counted from the row before. The fifth row is at 72 frames, 1.2 s: the second
    // loop runs backwards, so this is position 0.8 s and y is still 0. The pause is thus passed
    // twice in a row, from 0.8 to 1.2 s.
    const struct {
        int frames;
        float y;
    } expected[] = {{12, 1}, {12, 2}, {24, 0}, {12, 0}, {12, 0}, {12, 1}, {12, 2}, {12, 1}, {12, 0}, {12, 1}};
    for (const auto& e : expected) {
        Frames(e.frames);
        EXPECT_NEAR(t->localPosition().y, e.y, 1e-4) << "frame " << player.frame();
    }
    // Passed forwards at 0.2 s, backwards at 1.8 s, forwards at 2.2 s.
    EXPECT_EQ(calls, (std::vector<int>{12, 108, 132}));
}

TEST_F(SequenceTest, RestartLoopsReadTheirStartValuesOnce) {
    Transform* t = tint->transform();
    t->set_localScale({2, 2, 2});
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::ScaleLocal(t, 3, 0.5f).SetEase(Ease::Linear));
    s.Append(Tweens::ScaleLocal(t, 2, 0.5f).SetEase(Ease::Linear));
    s.SetLoops(3);
    // 0.75 s is halfway through the way back from 3 to 2; the next check, 60 frames on, is the
    // same point one loop later.
    Frames(45);
    EXPECT_NEAR(t->localScale().x, 2.5f, 1e-4);
    Frames(60);
    EXPECT_NEAR(t->localScale().x, 2.5f, 1e-4) << "the second loop went the same way";
    Frames(75);
    EXPECT_EQ(t->localScale().x, 2);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ItemsGoInOnlyBeforeTheSequenceMoves) {
    Transform* t = tint->transform();
    Sequence s = Tweens::NewSequence();
    Tween running = Tweens::MoveLocal(t, {1, 0, 0}, 1);
    s.AppendInterval(1);
    // One frame is enough to start both the tween and the sequence, which closes them to nesting
    // and to new items.
    Frames(1);
    Sequence late = Tweens::NewSequence();
    late.Append(running);  // started already: refused
    EXPECT_FLOAT_EQ(late.Duration(), 0);
    s.AppendCallback([] {});  // the sequence has started: refused
    EXPECT_FLOAT_EQ(s.Duration(), 1);
    late.Append(s);
    EXPECT_FLOAT_EQ(late.Duration(), 0) << "a started sequence does not nest";

    Sequence outer = Tweens::NewSequence();
    Sequence inner = Tweens::NewSequence();
    Tween nested = Tweens::MoveLocal(t, {5, 0, 0}, 0.5f);
    inner.Append(nested);
    outer.Append(inner);
    inner.Append(outer);  // no loops of sequences, and a nested sequence is laid out already
    EXPECT_FLOAT_EQ(outer.Duration(), 0.5f);
    nested.Kill();  // owned by its sequence
    EXPECT_TRUE(nested.IsActive());
    // Killing the outermost sequence reaches down through both levels, the only way here for the
    // nested tween to end early.
    outer.Kill();
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(nested.IsActive());
}

TEST_F(SequenceTest, ANestedTweenWhoseObjectHasGoneStopsWritingAndTheSequenceRunsOn) {
    Transform* gone = NewTransform("gone");
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::MoveLocal(gone, {1, 0, 0}, 0.2f));
    s.AppendCallback([this] { ++callbacks; });
    Frames(3);
    engine::Object::Destroy(gone->gameObject());
    // Runs past 0.2 s: the lost tween still takes up its time, so the callback after it is
    // reached.
    Frames(20);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(s.IsActive());
}

}  // namespace
