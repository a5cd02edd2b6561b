#include "ui/PopupAnimation.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void PopupAnimation::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("UIPopup"); }

}  // namespace quillon
