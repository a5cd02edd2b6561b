#include "script/runtime/LuaToCString.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToCString::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("string"); }

}  // namespace quillon
