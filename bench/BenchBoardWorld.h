// The tests' board world for a benchmark: built at once, and the program stops with a
// line on standard error when it cannot be.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/BoardWorld.h"

namespace benchboard {

struct World {
    World() {
        std::string error;
        if (!world.Build({}, error)) {
            std::fprintf(stderr, "no board world: %s\n", error.c_str());
            std::abort();
        }
    }
    testsupport::BoardWorld world;
};

}  // namespace benchboard
