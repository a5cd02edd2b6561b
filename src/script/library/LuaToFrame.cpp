#include "script/library/LuaToFrame.h"

#include "engine/Object.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/LuaCSFrame.h"

namespace quillon {

void LuaToFrame::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<LuaCSFrame, engine::Object>("LuaCSFrame");
}

}  // namespace quillon
