#include "script/library/LuaToDragDropItem.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToDragDropItem::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("DragDropItem"); }

}  // namespace quillon
