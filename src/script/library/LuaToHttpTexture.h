// Script class `HttpTexture`: the UI's texture widget that shows an image file named by a
// path. A path from a script passes the script file name rule (host::PathCheck::
// ResolveScriptPath over the data folder) before the widget sees it: a refused path is
// logged and leaves the widget as it was. Empty paths (no texture) and names that begin
// with "http" (flagged by the widget, never loaded) go to the widget as they are. Paths
// that templates set are content's and are not checked here. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"

namespace quillon {

class LuaToHttpTexture {
public:
    static constexpr const char* TypeOfHttpTexture = "HttpTexture";
    static constexpr size_t kRowCount = 9;

    // Opens the class for the texture type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // SetHttpTexture(path [, pixelPerfect]): the widget's path, made canonical; the
    // pixel-perfect step for any true value.
    static int SetHttpTexture(lua_State* L);
};

}  // namespace quillon
