#include "script/library/LuaToSlider.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToSlider::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("Slider"); }

}  // namespace quillon
