/*
 * Binds the drag-drop item to scripts as two methods and a set of properties. Register opens the
 * class and adds the rows; a call then fetches its item from slot 1 and forwards to it. Most
 * functions fetch through Item, which raises an error without one, while the `interactable` pair
 * looks the item up itself and tolerates its absence.
 */
#include "script/library/LuaToDragDropItem.h"

#include "app/GCOptimize.h"
#include "engine/Component.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/DragDropItem.h"
#include "ui/JellyButton.h"

namespace quillon {
namespace {

using D = LuaToDragDropItem;
using G = LuaToGameObject;
using Kind = ScriptClassRow::Kind;

// `Staying` is given no setter, so it is read-only for scripts. GetClassType carries no function,
// only its kind.
const std::array<ScriptClassRow, LuaToDragDropItem::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"SetScript", Kind::Function, LuaToScriptObject::SetScript},
    {"GetScript", Kind::Function, LuaToScriptObject::GetScript},
    {"RecycleStation", Kind::Function, D::DragDropItem_RecycleStation},
    {"SnapToStation", Kind::Function, D::DragDropItem_SnapToStation},
    {"interactable", Kind::Property, D::Interactable_get, D::Interactable_set},
    {"StayWhenRelease", Kind::Property, D::StayWhenRelease_get, D::StayWhenRelease_set},
    {"Staying", Kind::Property, D::Staying_get},
    {"StayDragFree", Kind::Property, D::StayDragFree_get, D::StayDragFree_set},
    {"GO_index", Kind::Property, G::GO_index_get, G::GO_index_set},
    {"GO_depth", Kind::Property, G::GO_depth_get, G::GO_depth_set},
}};

// `invalid` is the whole error text, since methods and properties share this helper. Callers use
// the result untested and so rely on RgsError not returning when there is no item.
DragDropItem* Item(const char* invalid) {
    DragDropItem* item = WidgetArg<DragDropItem>(1);
    if (!item) LuaRgsHelper::RgsError(false, invalid);
    return item;
}

// Shared by the getter and the setter of the property, so both raise the same text.
constexpr const char* kStayWhenRelease = "invalid arguments to method: DragDropItem.backWhenRelease";
constexpr const char* kStayDragFree = "invalid arguments to method: DragDropItem.StayDragFree";

}  // namespace

void LuaToDragDropItem::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<DragDropItem, engine::Component>(TypeOfDragDropItem);
    ScriptClassRow::AddAll(kRows, DragDropItem::StaticType());
}

std::span<const ScriptClassRow> LuaToDragDropItem::Rows() { return kRows; }

int LuaToDragDropItem::DragDropItem_RecycleStation(lua_State* L) {
    Item("invalid arguments to method: DragDropItem.RecycleStation")->RecycleStation();
    return 0;
}

int LuaToDragDropItem::DragDropItem_SnapToStation(lua_State* L) {
    DragDropItem* item = Item("invalid arguments to method: DragDropItem.SnapToStation");
    // Slot 1 is the item, slot 2 the world point and slot 3 the constrain flag; a flag left out
    // reads as false.
    item->SnapToStation(LuaRgsHelper::Get<engine::Vector3>(2), LuaRgsHelper::Get<bool>(3));
    return 0;
}

int LuaToDragDropItem::Interactable_get(lua_State* L) {
    // Fetched without Item, so a wrong slot 1 reads as nil instead of raising an error.
    const DragDropItem* item = LuaRgsHelper::Get<DragDropItem*>(1);
    if (!item) return LuaRgsHelper::PutNil();
    return LuaRgsHelper::Put<bool>(item->interactable());
}

int LuaToDragDropItem::Interactable_set(lua_State* L) {
    // The game object is fetched rather than the item, because the button lookup below needs it
    // too.
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    auto* item = go ? GCOptimize::X_GetComponent<DragDropItem>(go) : nullptr;
    if (!item) return 0;
    // A property write arrives as object, key, value: for `item.interactable = false` slot 2 holds
    // the name and slot 3 the false. The other setters read slot 3 for the same reason.
    const bool on = LuaRgsHelper::Get<bool>(3);
    item->set_interactable(on);
    // Reached only when the object has an item; a JellyButton on an object without one is left as
    // it was.
    if (auto* button = GCOptimize::X_GetComponent<JellyButton>(go)) button->set_interactable(on);
    return 0;
}

int LuaToDragDropItem::StayWhenRelease_get(lua_State* L) {
    return LuaRgsHelper::Put<bool>(Item(kStayWhenRelease)->StayWhenRelease());
}

int LuaToDragDropItem::StayWhenRelease_set(lua_State* L) {
    // Item runs before slot 3 is read, so a wrong object is reported before the value is looked
    // at.
    Item(kStayWhenRelease)->set_StayWhenRelease(LuaRgsHelper::Get<bool>(3));
    return 0;
}

int LuaToDragDropItem::Staying_get(lua_State* L) {
    return LuaRgsHelper::Put<bool>(Item("invalid arguments to method: DragDropItem.Staying")->Staying());
}

int LuaToDragDropItem::StayDragFree_get(lua_State* L) {
    return LuaRgsHelper::Put<bool>(Item(kStayDragFree)->StayDragFree());
}

int LuaToDragDropItem::StayDragFree_set(lua_State* L) {
    Item(kStayDragFree)->set_StayDragFree(LuaRgsHelper::Get<bool>(3));
    return 0;
}

}  // namespace quillon
