#include "script/library/LuaToCheckButton.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToCheckButton::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("CheckButton"); }

}  // namespace quillon
