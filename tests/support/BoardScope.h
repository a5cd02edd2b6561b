// The board world as a GoogleTest fixture: built before each test, shut down after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/BoardWorld.h"

namespace testsupport {

class BoardScope : public ::testing::Test, public BoardWorld {
protected:
    virtual Options WorldOptions() const { return {}; }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Build(WorldOptions(), error)) << error;
    }
    void TearDown() override { Shutdown(); }
};

}  // namespace testsupport
