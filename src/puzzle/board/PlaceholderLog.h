// The calls that board operations make into visuals still to come (kind-object
// animations, bursts, trails, the fall step): each such operation records its call here
// instead of acting, so tests can see that the board asks for it. The log keeps the last
// kCapacity calls in a fixed ring, allocates nothing and never grows. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Object.h"

namespace quillon {

class PlaceholderLog {
public:
    static constexpr size_t kCapacity = 256;

    struct Call {
        int32_t instanceId = 0;  // of the object called
        std::string_view name;   // the operation, a literal
        int32_t arg = 0;         // its one int or bool argument, 0 without
    };

    static void Add(const engine::Object* obj, std::string_view name, int32_t arg = 0);
    // Among the kept calls.
    static int Count(const engine::Object* obj, std::string_view name);
    // The argument of the latest kept call; `fallback` when there is none.
    static int32_t LastArg(const engine::Object* obj, std::string_view name, int32_t fallback = -1);
    // Calls recorded since the last Clear, also those the ring no longer keeps.
    static size_t total() { return sTotal; }
    static void Clear();

private:
    static std::array<Call, kCapacity> sCalls;
    static size_t sTotal;
};

}  // namespace quillon
