#include "script/library/LuaToScrollView.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToScrollView::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("ScrollView"); }

}  // namespace quillon
