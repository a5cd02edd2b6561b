#include "data/LocalSave.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LocalSave::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("LocalSave"); }

}  // namespace quillon
