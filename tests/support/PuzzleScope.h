// The playing screen as a GoogleTest fixture: built before each test; after it the
// controller must be gone (no `BubblePuzzle::main`, no `CrossBoard::PC()`) and the world
// is shut down. Shots go through a finger's touches (ShotFinger).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/ShotFinger.h"
#include "support/PuzzleWorld.h"

namespace testsupport {

class PuzzleScope : public ::testing::Test, public PuzzleWorld {
protected:
    virtual PuzzleOptions WorldOptions() const { return {}; }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Build(WorldOptions(), error)) << error;
    }
    void TearDown() override {
        if (L) {
            EXPECT_EQ(lua_gettop(L), 0) << "unbalanced stack";
        }
        Shutdown();
        EXPECT_EQ(quillon::BubblePuzzle::main, nullptr);
        EXPECT_EQ(quillon::CrossBoard::PC(), nullptr);
    }

    // Aims with finger 0 at `angleDegrees` and lifts it, frame by frame at `fps`; whether
    // the release fired.
    bool AimAndFire(float angleDegrees, float fps = 60, int limit = 600) {
        quillon::ShotFinger finger(puzzle);
        if (!finger.Begin(angleDegrees, fps)) return false;
        for (int i = 0; i < limit && !finger.done(); ++i) {
            Frames(1, 1 / fps);
            finger.Step();
        }
        return finger.fired();
    }
};

}  // namespace testsupport
