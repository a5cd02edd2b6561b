#include "puzzle/board/BallAnimationHandler.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void BallAnimationHandler::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("RABBIT"); }

}  // namespace quillon
