// Script class "DragDropItem": the UI framework's drag-drop item. Scripts send the item
// home, move its station, read and set whether it stays where it is released and whether
// a drop on nothing moves its station, read whether it is held out of its parent, and
// switch whether it can be touched. Every row but `interactable` raises "invalid
// arguments to method: DragDropItem.<row>" unless slot 1 is an item; `interactable`
// reads nil and writes nothing then. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToDragDropItem {
public:
    static constexpr const char* TypeOfDragDropItem = "DragDropItem";
    static constexpr size_t kRowCount = 11;

    // Opens the class for the item type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    static int DragDropItem_RecycleStation(lua_State* L);
    // SnapToStation(point [, constrain]): the station from a world point, pulled inside
    // the home parent's clip with constrain.
    static int DragDropItem_SnapToStation(lua_State* L);
    // `interactable`: the item's collider switch; written through the object, so that a
    // JellyButton on it follows.
    static int Interactable_get(lua_State* L);
    static int Interactable_set(lua_State* L);
    static int StayWhenRelease_get(lua_State* L);
    static int StayWhenRelease_set(lua_State* L);
    static int Staying_get(lua_State* L);
    static int StayDragFree_get(lua_State* L);
    static int StayDragFree_set(lua_State* L);
};

}  // namespace quillon
