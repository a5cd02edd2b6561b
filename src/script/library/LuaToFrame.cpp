#include "script/library/LuaToFrame.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToFrame::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("LuaCSFrame"); }

}  // namespace quillon
