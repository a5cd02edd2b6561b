#include "script/library/LuaToScrollSurface.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToScrollSurface::Register(lua_State* state) {
    LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("ScrollSurface");
}

}  // namespace quillon
