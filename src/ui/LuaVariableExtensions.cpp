/*
 * Resolves each published variable's scene object to a widget and stores it in the script's self
 * table in one pass. The stack height noted at the start both locates that table and restores the
 * stack at the end.
 */
#include "ui/LuaVariableExtensions.h"

#include <lua.hpp>

#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Label.h"
#include "toolkit/Slider.h"
#include "toolkit/TextInput.h"
#include "toolkit/Toggle.h"
#include "ui/LazyTexture.h"

namespace quillon {
namespace {

// The component of kind `script` on `go`, or `go` itself; null for none.
engine::Object* Widget(UIScriptObject script, engine::GameObject* go) {
    if (!go) return nullptr;
    switch (script) {
        case UIScriptObject::InputField: return go->GetComponent<toolkit::TextInput>();
        case UIScriptObject::Slider: return go->GetComponent<toolkit::Slider>();
        case UIScriptObject::FontString: return go->GetComponent<toolkit::Label>();
        case UIScriptObject::CheckButton: return go->GetComponent<toolkit::Toggle>();
        case UIScriptObject::LazyTexture: return go->GetComponent<LazyTexture>();
        case UIScriptObject::GameObject: return go;
        default: return nullptr;
    }
}

}  // namespace

void LuaVariableExtensions::ToLuaVarible(std::span<const LuaVariable> ref_vars, int ref_self) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L || ref_self < 0) return;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_self);
    if (lua_istable(L, -1)) {
        for (const LuaVariable& v : ref_vars) {
            if (!CheckStartsWith(v.m_name, kPublishedPrefix)) continue;
            lua_pushlstring(L, v.m_name.data(), v.m_name.size());
            LuaToAddonMgr::PushObject(Widget(v.script, v.m_object.get()));
            // `top + 1` is the table's absolute index, which the pushed key and value don't shift:
            // with `top` 4, the table is at 5, the name at 6 and the widget at 7. The raw set pops
            // both and bypasses any `__newindex`; a repeated name keeps its last widget.
            lua_rawset(L, top + 1);
        }
    }
    // Also drops the value fetched for `ref_self` when it is no table.
    lua_settop(L, top);
}

}  // namespace quillon
