// The frames bound to one event name, in binding order, each listed once. The list
// holds frames weakly: it keeps none alive and destroys none. Removals move the
// deliveries that walk the list (ListWalk).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Object.h"

namespace quillon {

class LuaCSFrame;

class BetterListOnEvent {
public:
    std::vector<engine::Ref<LuaCSFrame>> list;

    // Appends `target` unless it is listed; a listed frame keeps its place.
    void AddCheck(LuaCSFrame* target);
    // Removes `target` when listed; the frames behind it move up, in order.
    void RemoveCheck(const LuaCSFrame* target);
    void RemoveAt(size_t index);
};

}  // namespace quillon
