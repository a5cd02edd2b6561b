// Script class `LazyTexture`: the UI's texture widget whose texture the texture pool loads
// by content name. Scripts set the name, tint, fill, flip, depth, alpha and size, and
// switch it between its grey and its normal shader. Also holds three functions that the
// scene-object class binds: docking an object by its widget bounds, greying every active
// texture under an object, and the alpha of an object's clipping panel. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToLazyTexture {
public:
    static constexpr const char* TypeOfLazyTexture = "LazyTexture";
    static constexpr size_t kRowCount = 14;
    // The grey shader [0] and the normal one [1].
    static constexpr std::array<const char*, 2> STATUS_shader{"Unlit/GrayShader", "Unlit/Transparent Colored"};

    // Opens the class for the texture type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // SetTexture(name [, pixelPerfect]): the content name; the pixel-perfect step for any
    // true value.
    static int SetTexture(lua_State* L);
    static int SetTextureColor(lua_State* L);
    static int SetFillAmount(lua_State* L);
    // SetGrayscale(grey): the grey shader for a true value, else the normal one; the
    // widget's panels rebuild.
    static int SetTextureGrayscale(lua_State* L);

    // GO_SetUIDocking(x): the object's local x becomes x - W / 2 + |W - w| / 2, where w is
    // the width of its widgets in its own space and W that of its parent's widgets in the
    // parent's space. No object is the entry point's script error.
    static int SetUIDocking(lua_State* L);
    // GO_SetUIGrayscale(grey): SetGrayscale on every active texture on the object and
    // under it. No object is the entry point's script error.
    static int SetUIGrayscale(lua_State* L);
    // GO_SetUIDrawAlpha(alpha): the alpha of the object's clipping panel; nothing without one.
    static int GO_SetUIDrawAlpha(lua_State* L);
};

}  // namespace quillon
