#include "script/library/LuaToHttpRequest.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToHttpRequest::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("HTTPRequest"); }

}  // namespace quillon
