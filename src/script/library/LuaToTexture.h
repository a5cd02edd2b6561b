// Script class "TextureGraphic": the toolkit's sprite widget, showing a named sprite of an
// atlas. Scripts set the sprite, flip it, size it by width or height and switch its
// object's click switch. Also holds what the texture classes share: the flip of any basic
// sprite, the pixel-perfect step, and the sprite member of the component finders, bound
// by the toggle, input and slider classes and the scene-object class. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "script/library/ScriptClassRow.h"
#include "toolkit/Widget.h"

namespace quillon {

class LuaToTexture {
public:
    static constexpr const char* TypeOfTextureGraphic = "TextureGraphic";
    static constexpr size_t kRowCount = 11;

    // Opens the class for the sprite type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // SetTexture(name [, pixelPerfect]): the sprite's name; the pixel-perfect step only
    // for a boolean true.
    static int SetTexture(lua_State* L);
    // SetDrawFlip(flip): the flip of the basic sprite behind slot 1 (a sprite, a texture,
    // or the one on the object it names), clamped to 0..3; nothing without one.
    static int SetDrawFlip(lua_State* L);
    // GetTexture([child]): the sprite on the object of slot 1 or the child it names.
    static int GetTexture(lua_State* L);

    // The aspect set free, then the widget's own pixel-perfect resize.
    static void PixelPerfect(toolkit::Widget& widget);
};

}  // namespace quillon
