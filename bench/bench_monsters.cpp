// Monsters on the tests' playing screen (PuzzleWorld: the BoardWorld with the controller
// running): the controller's monster round over 8 monsters of 8 kinds on a 160-cell board
// as µs per round, 100 monsters idling (each wobbling and floating,
// its body's frames playing, the fireflies blinking) as ns per frame, and one turn step
// over the 100 (the turn rules, the casts and jumps they start) as ns per turn, with the
// heap allocations of warm frames and warm turns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "BenchPuzzleScreen.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/SnakeAIHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/PuzzleWorld.h"
#include "support/ListPools.h"
#include "ui/AnimatePudding.h"
#include "ui/AnimateUpDown.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::CrossBoard;
using quillon::EntityAIHandler;
using testsupport::PuzzleWorld;

constexpr int32_t kRows = 20;
constexpr int32_t kPerRow = 5;  // columns 0, 2, 4, 6, 8: 100 monsters
constexpr int kWarmFrames = 240;
constexpr int kWarmTurns = 12;
constexpr int kFramesPerTurn = 110;  // the longest cast (the drool) ends within 1.7 s

// 100 dogs and fireflies on the controller's board, with normal bubbles between them.
struct MonsterBoard {
    MonsterBoard() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no playing screen: %s\n", error.c_str());
            std::abort();
        }
        world.board->Init();
        testsupport::BoardListPools::Warm();
        for (int32_t row = 0; row < kRows; ++row) {
            for (int32_t x = 0; x < 10; ++x) {
                if (!world.board->IsValidPoint(x, row)) continue;
                const bool monster = x % 2 == 0 && x / 2 < kPerRow;
                const int32_t kind = (row + x / 2) % 2 == 0 ? BubbleType::Dog : BubbleType::Glowworm;
                BubbleWidget* cell = world.Cell(monster ? kind : BubbleType::Normal, (x + row) % 4, x, row);
                if (monster && cell) cells.push_back(cell);
            }
        }
    }
    static EntityAIHandler* MonsterOf(const BubbleWidget* cell) {
        const engine::GameObject* go = cell ? cell->mBubbleEtc.get() : nullptr;
        return go ? go->GetComponent<EntityAIHandler>() : nullptr;
    }

    PuzzleWorld world;
    std::vector<BubbleWidget*> cells;
};

// One monster of each of eight kinds, every one on screen, on a board of 160 cells: the
// worm's rows and the bodies of the owl, the tree and the snake are their proxies, normal
// bubbles fill the rest.
struct RoundBoard : benchpuzzle::EmptyBoard {
    static constexpr int32_t kCells = 160;
    RoundBoard() {
        testsupport::BoardListPools::Warm();
        const struct {
            int32_t kind, x, row;
        } monsters[] = {{BubbleType::Worm, 4, 1},     {BubbleType::Owl, 2, 5},     {BubbleType::Tree, 7, 5},
                        {BubbleType::Snake, 4, 9},    {BubbleType::Dog, 1, 12},    {BubbleType::Glowworm, 8, 12},
                        {BubbleType::BlackCat, 1, 14}, {BubbleType::Sparrow, 8, 14}};
        for (const auto& m : monsters) world.Cell(m.kind, 0, m.x, m.row);
        int32_t held = 0;
        for (int32_t row = 0; row < kRows; ++row) {
            for (int32_t x = 0; x < 10; ++x) {
                if (!world.board->IsValidPoint(x, row)) continue;
                if (!world.board->Get(x, row) && held < kCells) world.Cell(BubbleType::Normal, (x + row) % 4, x, row);
                if (world.board->Get(x, row)) ++held;
            }
        }
        cells = held;
        world.puzzle->mTouchCtrl->mTouchBoard = {-10000, -10000, 20000, 20000};
    }

    int32_t cells = 0;
};

// `BossAIBubble_CheckRound(false)`: each monster's on-screen test and its round step, with
// the casts and jumps they start. Between rounds (untimed) those run to their end. The warm
// rounds take every path once, a monster left floating by a jump and flown back included.
void BM_MonsterRound(benchmark::State& state) {
    constexpr int kWarmRounds = 30;
    RoundBoard b;
    quillon::BubblePuzzle* puzzle = b.world.puzzle;
    for (int i = 0; i < kWarmRounds; ++i) {
        puzzle->BossAIBubble_CheckRound(false);
        b.world.Frames(kFramesPerTurn);
    }
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        puzzle->BossAIBubble_CheckRound(false);
        allocations += gAllocations - before;
        state.PauseTiming();
        b.world.Frames(kFramesPerTurn);
        state.ResumeTiming();
    }
    ReportAllocations(state, allocations);
    state.counters["monsters"] = static_cast<double>(b.world.board->GetBossAIBubbles().size());
    state.counters["cells"] = static_cast<double>(b.cells);
}
BENCHMARK(BM_MonsterRound)->Unit(benchmark::kMicrosecond)->Iterations(60);

void BM_IdleMonstersFrame(benchmark::State& state) {
    MonsterBoard b;
    for (BubbleWidget* cell : b.cells) {
        EntityAIHandler* monster = MonsterBoard::MonsterOf(cell);
        if (!monster) continue;
        quillon::AnimatePudding::Do(monster->gameObject());
        quillon::AnimateUpDown::Create(monster->gameObject(), 0.42f, 0.5f, {0, 2, 0});
        CrossBoard::BossAIBubble_PlayAnimation(monster->mAnimCtrl.get(), "idle-", true, 8);
    }
    b.world.Frames(kWarmFrames);
    const size_t before = gAllocations;
    for (auto _ : state) b.world.Frames(1);
    ReportAllocations(state, gAllocations - before);
    state.counters["monsters"] = static_cast<double>(b.cells.size());
}
BENCHMARK(BM_IdleMonstersFrame)->Unit(benchmark::kMicrosecond);

// The turn end's monster step: the 80 monsters of the upper rows take their round step
// (then their park mark is cleared), the 20 of the lowest rows, as if off screen, skip it.
// Between turns (untimed) the routines the step started run to their end.
void BM_MonsterTurnStep(benchmark::State& state) {
    MonsterBoard b;
    const size_t onScreen = b.cells.size() * 4 / 5;
    const auto turn = [&] {
        for (size_t i = 0; i < b.cells.size(); ++i) {
            if (i < onScreen) {
                CrossBoard::BossAIBubble_SpellCast(b.cells[i]);
            } else {
                CrossBoard::BossAIBubble_SkipCast(b.cells[i]);
            }
        }
    };
    for (int i = 0; i < kWarmTurns; ++i) {
        turn();
        b.world.Frames(kFramesPerTurn);
    }
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        turn();
        allocations += gAllocations - before;
        state.PauseTiming();
        b.world.Frames(kFramesPerTurn);
        state.ResumeTiming();
    }
    ReportAllocations(state, allocations);
    state.counters["monsters"] = static_cast<double>(b.cells.size());
}
// The untimed frames between turns dwarf the turn: a fixed count of turns.
BENCHMARK(BM_MonsterTurnStep)->Unit(benchmark::kMicrosecond)->Iterations(60);

// Three snakes on the controller's board turning their shield rings: each one's frame
// step (the ring laid out where it is, then turned by a 60 fps frame), as ns per snake.
void BM_SnakeRingsFrame(benchmark::State& state) {
    PuzzleWorld world;
    std::string error;
    if (!world.Build({}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.board->Init();
    std::vector<quillon::SnakeAIHandler*> snakes;
    for (const int32_t row : {2, 6, 10}) {
        BubbleWidget* cell = world.Cell(BubbleType::Snake, 0, 4, row);
        const engine::GameObject* go = cell ? cell->mBubbleEtc.get() : nullptr;
        if (auto* snake = go ? go->GetComponent<quillon::SnakeAIHandler>() : nullptr) snakes.push_back(snake);
    }
    if (snakes.size() != 3) {
        state.SkipWithError("no snakes");
        return;
    }
    world.Frames(kWarmFrames);
    constexpr float kFrame = 1.0f / 60;
    const size_t before = gAllocations;
    for (auto _ : state) {
        for (quillon::SnakeAIHandler* snake : snakes) snake->TurnRing(kFrame);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, gAllocations - before);
    state.counters["ns_per_snake"] =
        benchmark::Counter(static_cast<double>(snakes.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnakeRingsFrame);

}  // namespace
