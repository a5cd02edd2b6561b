#include "script/library/LuaToScrollEndless.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToScrollEndless::Register(lua_State* state) {
    LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("ScrollEndless");
}

}  // namespace quillon
