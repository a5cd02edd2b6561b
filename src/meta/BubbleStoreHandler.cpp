#include "meta/BubbleStoreHandler.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void BubbleStoreHandler::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("BriskoStore"); }

}  // namespace quillon
