#include "puzzle/board/BlockFlowHandler.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void BlockFlowHandler::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("BlockFlowing"); }

}  // namespace quillon
