#include "script/library/LuaToTexture.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToTexture::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("TextureGraphic"); }

}  // namespace quillon
