// The level editor's board on the tests' board world: a frame of board input with the
// primary button held and W painting over a full board (with the heap allocations of a
// warm frame), an Init that takes its 950 markers from a warm pool, and the save of a
// package of 500 levels of 100 cells each (written, synced and renamed into place).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchAllocations.h"
#include "engine/Input.h"
#include "meta/DoraraDezozid.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "support/BoardWorld.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::DoraraDezozid;
using testsupport::BoardWorld;

struct Editor {
    Editor() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no board world: %s\n", error.c_str());
            std::abort();
        }
        editor.editCtrl = world.board;
        editor.viewCamera = world.ui.engineCamera;
        editor.Init();
    }
    ~Editor() {
        engine::Input::Reset();
        quillon::BubbleGlobal::Reset();
    }
    // The screen position of a cell's centre.
    engine::Vector2 OnScreen(int32_t x, int32_t y) const {
        const engine::Vector3 local = quillon::BubblesFooter::coordinate.PuzzleToWorld({x, y}, false);
        const engine::Vector3 s =
            world.ui.engineCamera->WorldToScreenPoint(world.board->drawBoard->transform()->TransformPoint(local));
        return {s.x, s.y};
    }
    BoardWorld world;
    DoraraDezozid editor;
};

void BM_EditorFrameWPaintingOverAFullBoard(benchmark::State& state) {
    Editor e;
    for (int32_t y = 0; y < DoraraDezozid::kRows; ++y) {
        for (int32_t x = 0; x < (y % 2 == 0 ? 10 : 9); ++x) e.editor.SetBubble({x, y}, e.world.board->grid, 0);
    }
    engine::Input::SetMousePosition(e.OnScreen(4, 6));
    engine::Input::PressMouse(0);
    engine::Input::PressKey(engine::KeyCode::W);
    engine::Input::BeginFrame();
    for (int warm = 0; warm < 8; ++warm) e.editor.OnBoardUpdate();
    const size_t before = gAllocations;
    for (auto _ : state) e.editor.OnBoardUpdate();
    ReportAllocations(state, gAllocations - before);
    state.counters["cells"] = static_cast<double>(e.editor.GetBubbles().size());
}
BENCHMARK(BM_EditorFrameWPaintingOverAFullBoard);

void BM_EditorInitFromAWarmPool(benchmark::State& state) {
    Editor e;
    e.editor.Init();
    for (auto _ : state) e.editor.Init();
    state.counters["markers"] = static_cast<double>(e.editor.mCrossBoardWidgets.size());
}
BENCHMARK(BM_EditorInitFromAWarmPool)->Unit(benchmark::kMicrosecond);

void BM_EditorSaveOf500LevelsOf100Cells(benchmark::State& state) {
    Editor e;
    constexpr int kLevels = 500;
    constexpr int kCells = 100;
    for (int i = 0; i < kLevels; ++i) {
        auto level = std::make_shared<quillon::BubbleData::LEVEL>();
        level->num = i;
        for (int n = 0; n < kCells; ++n) {
            level->bubbles.push_back(BoardWorld::Record(quillon::BubbleType::Normal, n % 7, n % 10, n / 10));
        }
        level->boardCondition.color = {0, 1, 2, 3, 4, 5, 6};
        level->boardCondition.startColor = {0, 1, 2, 3, 4};
        level->boardCondition.starScore = {100, 200, 300};
        quillon::BubbleGlobal::mPackage->levels.push_back(level);
    }
    const auto replacement = quillon::BubbleGlobal::GetLevels()[kLevels / 2];
    for (auto _ : state) DoraraDezozid::Save(replacement, kLevels / 2, true);
    state.counters["levels"] = static_cast<double>(quillon::BubbleGlobal::GetLevels().size());
}
BENCHMARK(BM_EditorSaveOf500LevelsOf100Cells)->Unit(benchmark::kMillisecond);

}  // namespace
