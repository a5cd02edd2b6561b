/*
 * Three script members work on one page slot taken from slot 1. `ResetItem` and the `GO_index`
 * getter insist on a slot and raise their own message through `Slot`, while `GetIsNearest` treats
 * its absence as an ordinary false.
 */
#include "script/library/LuaToScrollSurface.h"

#include "engine/Component.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/ScrollSurface.h"

namespace quillon {
namespace {

using S = LuaToScrollSurface;
using Kind = ScriptClassRow::Kind;

// The script name `GO_index` is served by `Is_gid`; having no setter makes it read only.
const std::array<ScriptClassRow, LuaToScrollSurface::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"ResetItem", Kind::Function, S::ResetItem},
    {"GetIsNearest", Kind::Function, S::GetIsNearest},
    {"GO_index", Kind::Property, S::Is_gid},
}};

// Each caller passes its complete error text. The result is used unchecked, so the error has to
// leave the function.
ScrollSurface* Slot(const char* invalid) {
    ScrollSurface* slot = WidgetArg<ScrollSurface>(1);
    if (!slot) LuaRgsHelper::RgsError(false, invalid);
    return slot;
}

}  // namespace

void LuaToScrollSurface::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<ScrollSurface, engine::Component>(TypeOfScrollSurface);
    ScriptClassRow::AddAll(kRows, ScrollSurface::StaticType());
}

std::span<const ScriptClassRow> LuaToScrollSurface::Rows() { return kRows; }

int LuaToScrollSurface::ResetItem(lua_State* L) {
    Slot("invalid arguments to method: ScrollSurface.ResetItem")->ResetItem();
    return 0;
}

int LuaToScrollSurface::GetIsNearest(lua_State* L) {
    const ScrollSurface* slot = LuaRgsHelper::Get<ScrollSurface*>(1);
    // The null test comes first and stops the evaluation, so a wrong argument gives false instead
    // of an error.
    return LuaRgsHelper::Put<bool>(slot && slot->GetIsNearest());
}

int LuaToScrollSurface::Is_gid(lua_State* L) {
    return LuaRgsHelper::Put<int32_t>(Slot("invalid arguments to method: ScrollSurface.gid")->gid());
}

}  // namespace quillon
