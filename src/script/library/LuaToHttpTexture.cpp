#include "script/library/LuaToHttpTexture.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToHttpTexture::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("HttpTexture"); }

}  // namespace quillon
