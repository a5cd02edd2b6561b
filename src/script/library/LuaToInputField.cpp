#include "script/library/LuaToInputField.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToInputField::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("InputField"); }

}  // namespace quillon
