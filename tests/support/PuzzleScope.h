// The playing screen as a GoogleTest fixture: built before each test; after it the
// controller must be gone (no `BubblePuzzle::main`, no `CrossBoard::PC()`) and the world
// is shut down.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "puzzle/board/CrossBoard.h"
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
};

}  // namespace testsupport
