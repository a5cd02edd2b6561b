#include "script/library/LuaToFontString.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToFontString::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("FontString"); }

}  // namespace quillon
