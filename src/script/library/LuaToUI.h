// Script library `ui`: the frame factory of the UI framework (a frame made from a template
// or a live scene object, destroyed by name), the UI root object, the event bus, a stack
// of frame names kept for the scripts, point conversion through the UI camera, the
// current touch, and a snapshot of a part of the UI into an image file. Arguments are read
// leniently by position; missing objects, cameras, panels or touches end a call with nil
// or with no result, without a log line. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "script/library/LuaToGameFunc.h"

namespace quillon {

class LuaToUI {
public:
    static constexpr const char* libName = "ui";
    static constexpr size_t kFunctionCount = 11;

    // Names pushed by scripts, last in first out; nothing else touches it, and it lasts
    // as long as the process.
    static inline std::vector<std::string> mFrameStack = [] {
        std::vector<std::string> stack;
        stack.reserve(8);
        return stack;
    }();

    // Opens the script library `ui` and adds its functions in their fixed order.
    static void Register(lua_State* state);
    static const std::array<LuaToGameFunc::Function, kFunctionCount>& Functions();
    // Sets ui[frameName] to nil; an empty name does nothing. The stack is left as it was.
    static void Unref(lua_State* L, std::string_view frameName);

    // CreateFrame(name, template): the open frame of the name, else a new one copied from
    // the template (a live scene object, or an object template); its self table, stored
    // as ui[name] unless the name is empty; nil when no frame results. Exactly 2
    // arguments.
    static int CreateFrame(lua_State* L);
    // DestroyFrame(name): closes the open frame of the name; ui[name] goes with its object.
    static int DestroyFrame(lua_State* L);
    static int GetUIParent(lua_State* L);
    // SendUIEvent(name): OnEvent(self, name) on every frame bound to the name.
    static int SendUIEvent(lua_State* L);
    static int PushFrameStack(lua_State* L);
    static int PopFrameStack(lua_State* L);
    // A 3-vector through the UI camera; nothing without one.
    static int WorldToScreenPoint(lua_State* L);
    static int ScreenToWorldPoint(lua_State* L);
    // The touch being processed (its position, or its previous one) as a 2-vector in
    // screen pixels; nothing outside input processing.
    static int GetTouchPos(lua_State* L);
    static int GetLastTouchPos(lua_State* L);
    // ScreenSnapshot(target, path [, alpha [, panelOnly [, camera]]]): renders the target's
    // widgets and writes them, cut at the camera's view, as a JPEG (a path ending "jpg" in
    // any case, quality 100) or a PNG; width and height. Nothing for a missing target,
    // camera or panel, or an empty rectangle. The path follows the script file name rule
    // (host::PathCheck::ResolveScriptPath over the data folder): a refused, empty or
    // unwritable path is a script error after the render. The culling mask and layers are
    // put back and the render target and texture released however the call ends.
    static int GO_ScreenSnapshot(lua_State* L);
};

}  // namespace quillon
