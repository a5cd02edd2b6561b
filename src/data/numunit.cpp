#include "data/numunit.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void numunit::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("numunit"); }

}  // namespace quillon
