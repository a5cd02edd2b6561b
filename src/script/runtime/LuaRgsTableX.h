// The game's handle on a script table, held by registry reference: the table stays alive
// while game code keeps the handle. It owns its reference: disposing frees it at once,
// dropping it frees it through the release list. Access to the table's contents joins
// with the rest of the table API.
#pragma once

#include "bridge/ScriptHandle.h"

namespace quillon {

class LuaRgsTableX : public bridge::ScriptHandle {
public:
    // A new empty table.
    LuaRgsTableX();
    // Adopts an existing registry reference of the main state.
    explicit LuaRgsTableX(int reference);

    // Pushes the table on the host's current state.
    void Push() const;
};

}  // namespace quillon
