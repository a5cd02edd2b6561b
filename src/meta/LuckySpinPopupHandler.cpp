#include "meta/LuckySpinPopupHandler.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuckySpinPopupHandler::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("LuckySpinPopup");
}

}  // namespace quillon
