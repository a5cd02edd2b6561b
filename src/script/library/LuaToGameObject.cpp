#include "script/library/LuaToGameObject.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

void LuaToGameObject::Register(lua_State* state) {
    // The vector and colour values open with the first class that speaks them.
    LuaRgsHelper::OpenValueTypes(state);
    { LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::Object>("Engine.Object"); }
    { LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::GameObject, engine::Object>("Engine.GameObject"); }
    // Last, so that the class metatables above are the ones the rule's handles carry.
    LuaToAddonMgr::Weak::AddTypeInfo<LuaToAddonMgr::Weak::TypeInfo_Weak>(engine::Object::StaticType());
}

}  // namespace quillon
