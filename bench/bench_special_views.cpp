// The idle special-bubble views on the sample's templates (the tests' board world): 200
// swaying clouds, glowing colour mines and blinking sleepy spikes stepped one frame, per
// view, with the heap allocations of a frame once the tween pools are warm. The same views
// held still give what their widgets and components cost a frame without the animations,
// and the world without views the frame's own cost.
#include <benchmark/benchmark.h>

#include "BenchAllocations.h"
#include "BenchBoardWorld.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/CloudBubbleHandler.h"
#include "puzzle/board/ColorMineHandler.h"
#include "puzzle/board/SpikeSleepyHandler.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using testsupport::BoardWorld;

constexpr int kViews = 200;
// Stepped before measuring: every mine has glowed and every spike blinked more than once.
constexpr int kWarmFrames = 900;

// `views` views, a third of each kind, animated unless `still`: the clouds are not
// played, the mines' glows stopped and the spikes' eyes left open without blinks, so the
// frame carries the same widgets without their animations.
void StepIdle(benchmark::State& state, int views, bool still) {
    benchboard::World w;
    engine::GameObject* parent = w.world.board->drawBoard.get();
    const auto cloudRecord = BoardWorld::Record(quillon::BubbleType::Cloud, 0);
    for (int i = 0; i < views; ++i) {
        switch (i % 3) {
            case 0:
                if (auto* cloud = quillon::CloudBubbleHandler::Create(parent)) {
                    cloud->SetSprite(*cloudRecord);
                    if (!still) cloud->Play();
                }
                break;
            case 1:
                if (auto* mine = quillon::ColorMineHandler::Create(parent)) {
                    mine->SetSprite("COLOR-MINE-BLUE");
                    if (still) mine->StopAnimation();
                }
                break;
            default:
                if (auto* spike = quillon::SpikeSleepyHandler::Create(parent); spike && !still) spike->Play();
                break;
        }
    }
    w.world.Frames(kWarmFrames);
    const size_t before = gAllocations;
    for (auto _ : state) w.world.Frames(1);
    ReportAllocations(state, gAllocations - before);
    if (views > 0) {
        state.counters["per_view"] =
            benchmark::Counter(views, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

void BM_IdleSpecialViewsFrame(benchmark::State& state) { StepIdle(state, kViews, false); }
BENCHMARK(BM_IdleSpecialViewsFrame);

void BM_StillSpecialViewsFrame(benchmark::State& state) { StepIdle(state, kViews, true); }
BENCHMARK(BM_StillSpecialViewsFrame);

void BM_EmptyBoardFrame(benchmark::State& state) { StepIdle(state, 0, false); }
BENCHMARK(BM_EmptyBoardFrame);

}  // namespace
