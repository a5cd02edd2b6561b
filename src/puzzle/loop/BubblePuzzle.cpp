#include "puzzle/loop/BubblePuzzle.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void BubblePuzzle::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("BubblePuzzle"); }

}  // namespace quillon
