// The playing screen of the tests' puzzle world for benchmarks: a level whose first `rows`
// lattice rows are full (full and short rows in turn, three colours), loaded, slid in and
// started, the shooter ready. A world that cannot be built ends the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "puzzle/board/BubbleType.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/PuzzleWorld.h"

namespace benchpuzzle {

// The tests' puzzle world with its board emptied and no level loaded.
struct EmptyBoard {
    EmptyBoard() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no puzzle world: %s\n", error.c_str());
            std::abort();
        }
        world.board->Init();
    }
    testsupport::PuzzleWorld world;
};

struct FilledScreen {
    FilledScreen(int32_t rows, int32_t moves) {
        using quillon::BubblePuzzle;
        using testsupport::PuzzleWorld;
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no puzzle world: %s\n", error.c_str());
            std::abort();
        }
        auto level = PuzzleWorld::ColorLevel(moves, 0);
        // The top file row is odd, so the odd lattice rows are the full ones.
        for (int32_t y = rows - 1; y >= 0; --y) {
            const int32_t width = (rows - 1 - y) % 2 == 1 ? 10 : 9;
            for (int32_t x = 0; x < width; ++x) {
                PuzzleWorld::AddBubble(*level, quillon::BubbleType::Normal, (x * 3 + y) % 3, x, y);
            }
        }
        PuzzleWorld::SetPackage({level});
        world.puzzle->LoadLevel(0);
        world.FramesUntil([this] { return !world.puzzle->mIsStart; }, kFrameLimit);
        world.puzzle->GameStart();
        world.FramesUntil([this] { return world.puzzle->mShooterState == BubblePuzzle::ShooterState::Stay; });
    }

    static constexpr int kFrameLimit = 600;
    testsupport::PuzzleWorld world;
};

}  // namespace benchpuzzle
