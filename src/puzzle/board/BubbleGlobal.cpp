#include "puzzle/board/BubbleGlobal.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void BubbleGlobal::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("BubbleGlobal"); }

}  // namespace quillon
