#include "meta/DoraraDezozidScene.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void DoraraDezozidScene::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("DoraraDezozid");
}

}  // namespace quillon
