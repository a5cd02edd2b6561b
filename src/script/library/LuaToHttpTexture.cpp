/*
 * Gives scripts an image widget whose picture is chosen by path. The class is built from a row
 * table that joins one function of its own with shared object and widget functions. SetHttpTexture
 * sorts the path first: empty and "http" names go straight to the widget, while file paths must
 * resolve under the data folder before the widget is touched.
 */
#include "script/library/LuaToHttpTexture.h"

#include <string>
#include <string_view>

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "engine/Component.h"
#include "host/PathCheck.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/LuaToTexture.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/HttpTexture.h"

namespace quillon {
namespace {

using G = LuaToGameObject;
using Kind = ScriptClassRow::Kind;

// The array size is fixed by kRowCount, so a new row needs the count raised with it: too many rows
// do not compile, and too few leave an empty row at the end.
const std::array<ScriptClassRow, LuaToHttpTexture::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"SetHttpTexture", Kind::Function, LuaToHttpTexture::SetHttpTexture},
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"SetPosition", Kind::Function, G::GO_SetPosition},
    {"GetPosition", Kind::Function, G::GO_GetPosition},
    {"SetDrawDepth", Kind::Function, LuaToScriptObject::SetUIDrawDepth},
    {"SetDrawAlpha", Kind::Function, LuaToScriptObject::SetDrawAlpha},
    {"SetBaseOnWidth", Kind::Function, LuaToScriptObject::SetBaseOnWidth},
    {"SetBaseOnHeight", Kind::Function, LuaToScriptObject::SetBaseOnHeight},
}};

}  // namespace

void LuaToHttpTexture::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<HttpTexture, engine::Component>(TypeOfHttpTexture);
    ScriptClassRow::AddAll(kRows, HttpTexture::StaticType());
}

std::span<const ScriptClassRow> LuaToHttpTexture::Rows() { return kRows; }

int LuaToHttpTexture::SetHttpTexture(lua_State* L) {
    HttpTexture* texture = WidgetArg<HttpTexture>(1);
    if (!texture) {
        LuaRgsHelper::RgsError(false,
                               std::string("invalid arguments to method: ") + TypeOfHttpTexture + ":SetHttpTexture");
    }
    const std::string path = LuaRgsHelper::Get<std::string>(2);
    if (path.empty() || HttpTexture::IsHttpName(path)) {
        texture->set_HttpUri(path);
    } else {
        // A script may name any file: it must stay inside the data folder and away from the
        // preferences, receipts and accounts, as every script file name does.
        std::string file;
        // The widget gets `file`, the resolved path, and not the script's text, so the path that
        // was checked is the one that is used.
        if (!host::PathCheck::ResolveScriptPath(path, engine::Application::persistentDataPath(), file)) {
            FWDebugUtil::LogError("[HttpTexture] refused path {0}", path);
            // Leaves before the pixel-perfect step as well, so a refused path changes nothing on
            // the widget.
            return 0;
        }
        texture->set_HttpUri(file);
    }
    // Comes after the path is set, so the step works on the widget with its new path. It also runs
    // for empty and "http" names.
    if (LuaRgsHelper::Get<bool>(3)) LuaToTexture::PixelPerfect(*texture);
    return 0;
}

}  // namespace quillon
