#include "script/runtime/LuaToQuillon.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToQuillon::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Quillon.CONST"); }

}  // namespace quillon
