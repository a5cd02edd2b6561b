#include "script/library/LuaToLazyTexture.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToLazyTexture::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("LazyTexture"); }

}  // namespace quillon
