#include "script/library/LuaToScrollObjects.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToScrollObjects::Register(lua_State* state) {
    LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("ScrollObjects");
}

}  // namespace quillon
