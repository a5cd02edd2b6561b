#include "puzzle/board/BubbleLINE.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void BubbleLINE::Register(lua_State* state) { LuaRgsHelper::RgsModule cls = LuaRgsHelper::RgsM("BubbleLINE"); }

}  // namespace quillon
