// Cost of the tween library's frame step: 1,000 endless tweens and 100 endless
// sequences stepped a frame, and a frame that also makes and kills 200 tweens; and the
// whole life of short tweens and sequences with a 48-byte callback, made and run to
// their end. "allocs" counts heap allocations per frame (per batch for the short ones)
// once warm (0 expected).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/AllocationCounter.h"
#include "tween/Tweens.h"

namespace {

using tween::LoopType;
using tween::Tweens;

constexpr int kTweens = 1000;
constexpr int kSequences = 100;
constexpr int kChurn = 200;
constexpr float kFrame = 1.0f / 60;

// The fixture sets the tween library up from scratch, because its state is shared by the whole
// program and an earlier benchmark may have left tweens behind.
struct Scene {
    engine::Player player;
    std::vector<engine::Transform*> objects;

    Scene() {
        Tweens::Reset();
        Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        // Pool room is asked for up front, 1000 + 2 * 200 = 1400 tweens and 100 sequences, so that
        // growth falls outside the measured frames.
        Tweens::SetTweensCapacity(kTweens + kChurn * 2, kSequences);
        for (int i = 0; i < kTweens + kSequences; ++i) objects.push_back(engine::GameObject::Create("o")->transform());
        for (int i = 0; i < kTweens; ++i) {
            // Durations run from 0.5 s to 1.499 s in 1 ms steps, so the tweens do not all turn
            // round in the same frame.
            Tweens::MoveLocal(objects[i], {1, 2, 3}, 0.5f + 0.001f * i).SetLoops(-1, LoopType::Yoyo);
        }
        for (int i = 0; i < kSequences; ++i) {
            tween::Sequence s = Tweens::NewSequence();
            engine::Transform* t = objects[kTweens + i];
            s.Append(Tweens::ScaleLocal(t, 2, 0.3f));
            // The rotation covers 0.1 s to 0.4 s and so overlaps the first scale, which ends at
            // 0.3 s; for part of the loop two nested tweens run at once.
            s.Insert(0.1f, Tweens::RotateLocal(t, {0, 0, 90}, 0.3f));
            s.Append(Tweens::ScaleLocal(t, 1, 0.3f));
            s.AppendCallback([] {});
            s.SetLoops(-1);
        }
    }
    // The reset runs before the members are destroyed, so no endless tween outlives the player and
    // objects it was made with.
    ~Scene() { Tweens::Reset(); }
};

// Rate and invert together give time per item: 1000 iterations of 1100 items in 1.1 s show as 1
// microsecond. The allocations are averaged per iteration.
void Report(benchmark::State& state, double perFrameItems, size_t allocations) {
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * perFrameItems,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_TweensRunning(benchmark::State& state) {
    Scene scene;
    scene.player.StepFrames(10, kFrame);
    size_t allocations = 0;
    for (auto _ : state) {
        const testsupport::AllocationCounter frameAllocations;
        scene.player.Step(kFrame);
        allocations += frameAllocations.count();
    }
    // A sequence counts as one item, although it holds three tweens and a callback.
    Report(state, kTweens + kSequences, allocations);
}
BENCHMARK(BM_TweensRunning);

void BM_TweensMadeAndKilled(benchmark::State& state) {
    Scene scene;
    std::vector<tween::Tween> made(kChurn);
    auto frame = [&] {
        for (int i = 0; i < kChurn; ++i) {
            // In the first warm-up frame these handles are still default-constructed. Later each
            // holds the tween made one frame earlier, which at 1 s long is still running, so 200
            // kills match 200 new tweens.
            made[i].Kill();
            made[i] = Tweens::MoveLocal(scene.objects[i], {0, 1, 0}, 1).SetId("churn");
        }
        scene.player.Step(kFrame);
    };
    for (int i = 0; i < 10; ++i) frame();
    size_t allocations = 0;
    for (auto _ : state) {
        const testsupport::AllocationCounter frameAllocations;
        frame();
        allocations += frameAllocations.count();
    }
    Report(state, kTweens + kSequences + kChurn, allocations);
}
BENCHMARK(BM_TweensMadeAndKilled);

// Short tweens whose callbacks capture 48 bytes, made in a batch and run to their end.
constexpr int kBatch = 100;
constexpr float kShort = 0.05f;
// Five frames last about 0.083 s, beyond the 0.05 s of a short tween, so a batch ends before the
// next one starts.
constexpr int kFramesToEnd = 5;

struct Batch {
    engine::Player player;
    std::vector<engine::Transform*> objects;
    // Ten 4-byte integers make 40 bytes; with the captured reference of 8 bytes on a 64-bit
    // target, a callback holds 48.
    std::array<int32_t, 10> payload{};
    int hits = 0;

    Batch() {
        Tweens::Reset();
        Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        Tweens::SetTweensCapacity(kBatch * 2, kBatch);
        for (int i = 0; i < kBatch; ++i) objects.push_back(engine::GameObject::Create("o")->transform());
        payload[0] = 1;
    }
    ~Batch() { Tweens::Reset(); }

    template <class Make>
    void Run(benchmark::State& state, Make make) {
        auto batch = [&] {
            for (int i = 0; i < kBatch; ++i) make(*this, objects[i]);
            player.StepFrames(kFramesToEnd, kFrame);
        };
        // Warm-up batches keep first-use allocations out of the count.
        for (int i = 0; i < 3; ++i) batch();
        size_t allocations = 0;
        for (auto _ : state) {
            const testsupport::AllocationCounter batchAllocations;
            batch();
            allocations += batchAllocations.count();
        }
        Report(state, kBatch, allocations);
        benchmark::DoNotOptimize(hits);
    }
};

void BM_TweenWith48ByteCallbackMadeAndRun(benchmark::State& state) {
    Batch batch;
    batch.Run(state, [](Batch& b, engine::Transform* t) {
        // The callback refers to the batch, which must therefore outlive the tween. The first
        // payload element is 1, so hits counts completed callbacks.
        Tweens::MoveLocal(t, {1, 0, 0}, kShort).OnComplete([p = b.payload, &b] { b.hits += p[0]; });
    });
}
BENCHMARK(BM_TweenWith48ByteCallbackMadeAndRun);

void BM_SequenceWith48ByteCallbackMadeAndRun(benchmark::State& state) {
    Batch batch;
    batch.Run(state, [](Batch& b, engine::Transform* t) {
        tween::Sequence s = Tweens::NewSequence();
        s.Append(Tweens::ScaleLocal(t, 2, kShort));
        // At 0.025 s the callback falls between the first and second frame steps, while the scale
        // is still running.
        s.InsertCallback(kShort / 2, [p = b.payload, &b] { b.hits += p[0]; });
    });
}
BENCHMARK(BM_SequenceWith48ByteCallbackMadeAndRun);

}  // namespace
