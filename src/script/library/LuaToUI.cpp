#include "script/library/LuaToUI.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToUI::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("ui"); }

}  // namespace quillon
