/*
 * Script calls on a scrolled list go through these functions to the list itself or, for bounds and
 * offsets, to the scroll view it belongs to. The four drag properties share one template,
 * `SetDragFunction`, which stores the script function in the list under the property name and
 * points the matching callback at `CallDragFunction`. When a drag event fires, that function finds
 * the stored one by the same name and runs it protected. The list owns the stored functions, so
 * replacing or clearing one needs no cleanup here.
 */
#include "script/library/LuaToScrollObjects.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace quillon {
namespace {

using O = LuaToScrollObjects;
using Kind = ScriptClassRow::Kind;

// A null getter makes the drag rows write only. Keep `kRowCount` equal to the number of rows,
// since a shorter list would still compile and leave empty rows at the end.
const std::array<ScriptClassRow, LuaToScrollObjects::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"Init", Kind::Function, O::Init},
    {"ResetPosition", Kind::Function, O::ResetPosition},
    {"RepositionNow", Kind::Function, O::RepositionNow},
    {"ConstrainOffset", Kind::Function, O::ConstrainOffset},
    {"SetRestrictBounds", Kind::Function, O::SetRestrictBounds},
    {"RestrainScroll", Kind::Function, O::RestrainScroll},
    {"OnDragWithinBounds", Kind::Property, nullptr, O::OnDragWithinBounds},
    {"OnDragWhenFinished", Kind::Property, nullptr, O::OnDragWhenFinished},
    {"OnDragWhenStarted", Kind::Property, nullptr, O::OnDragWhenStarted},
    {"OnDragAfterRecycle", Kind::Property, nullptr, O::OnDragAfterRecycle},
}};

// Never returns null; a missing list leaves by exception, which the entry point turns into a
// script error.
VexUIScrollObjects* List() {
    VexUIScrollObjects* list = LuaRgsHelper::Get<VexUIScrollObjects*>(1);
    if (!list) throw std::invalid_argument("ScrollObjects: no list");
    return list;
}

// A list can exist without a scroll view, so this is checked apart from the list and has its own
// message.
VexUIScrollView* ScrollView(VexUIScrollObjects& list) {
    VexUIScrollView* sv = list.scrollView();
    if (!sv) throw std::invalid_argument("ScrollObjects: the list has no scroll view");
    return sv;
}

// Used by the rows whose error text scripts may match: the row name is appended to a fixed prefix.
// It raises through `RgsError`, where `List` throws.
VexUIScrollObjects* CheckedList(std::string_view row) {
    VexUIScrollObjects* list = WidgetArg<VexUIScrollObjects>(1);
    if (!list) {
        LuaRgsHelper::RgsError(false, std::string("invalid arguments to method: ScrollObjects.") + std::string(row));
    }
    return list;
}

// The drag properties in the order of their rows; each callback finds its function by
// its name in the list's script functions.
enum class Drag : uint8_t { WithinBounds, WhenFinished, WhenStarted, AfterRecycle };
// Indexed by the value of `Drag`, so the order must match the enum: WhenStarted is 2 and selects
// "OnDragWhenStarted". A mismatch would store one event's function under another's name.
constexpr std::array<const char*, 4> kDragNames{"OnDragWithinBounds", "OnDragWhenFinished", "OnDragWhenStarted",
                                                "OnDragAfterRecycle"};

// Returns a reference so that the caller's assignment changes the list itself. The default shares
// the last case, so every path returns a callback.
UICallback<>& Slot(VexUIScrollObjects& list, Drag drag) {
    switch (drag) {
        case Drag::WithinBounds:
            return list.onDragWithinBounds;
        case Drag::WhenFinished:
            return list.onDragWhenFinished;
        case Drag::WhenStarted:
            return list.onDragWhenStarted;
        case Drag::AfterRecycle:
        default:
            return list.onDragAfterRecycle;
    }
}

// The drag kind is a template argument because the callback receives only its owner. Each kind
// thus gets its own plain function with the name lookup built in.
template <Drag kDrag>
void CallDragFunction(engine::Object* owner) {
    const ScriptFunctionPtr* fn =
        static_cast<VexUIScrollObjects*>(owner)->callbackFunc.Find(kDragNames[static_cast<size_t>(kDrag)]);
    // The entry can be absent or hold an empty handle; either way there is nothing to call.
    if (!fn || !*fn) return;
    lua_State* L = LuaToAddonMgr::m_L;
    // Without a script state the event is dropped. Otherwise the call is prepared first and then
    // run protected, so an error in the script function does not unwind into the list's drag
    // handling.
    if (L) LuaRgsHelper::PCall(L, LuaRgsHelper::PCallCreate(L, *fn), 0);
}

template <Drag kDrag>
int SetDragFunction() {
    const char* name = kDragNames[static_cast<size_t>(kDrag)];
    VexUIScrollObjects* list = CheckedList(name);
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(3);
    // This must be read before the move below, because `fn` is empty afterwards and the callback
    // would always be cleared.
    const bool any = fn != nullptr;
    // An empty function is stored as well, so assigning nil drops the old function here and its
    // callback on the next line.
    list->SetScriptFunc(name, std::move(fn));
    Slot(*list, kDrag) = any ? UICallback<>(list, &CallDragFunction<kDrag>) : nullptr;
    return 0;
}

}  // namespace

void LuaToScrollObjects::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<VexUIScrollObjects, engine::Component>(TypeOfScrollObjects);
    ScriptClassRow::AddAll(kRows, VexUIScrollObjects::StaticType());
}

std::span<const ScriptClassRow> LuaToScrollObjects::Rows() { return kRows; }

int LuaToScrollObjects::Init(lua_State* L) {
    List()->Init();
    return 0;
}

int LuaToScrollObjects::ResetPosition(lua_State* L) {
    List()->ResetPosition(false);
    return 0;
}

int LuaToScrollObjects::RepositionNow(lua_State* L) {
    List()->RepositionNow();
    return 0;
}

int LuaToScrollObjects::ConstrainOffset(lua_State* L) {
    // The row's text keeps its old spelling: scripts match it.
    VexUIScrollObjects* list = CheckedList("ConstraitOffset");
    // The list is checked first and its scroll view second, so the two faults give different
    // errors.
    return LuaRgsHelper::Put<engine::Vector3>(ScrollView(*list)->ConstrainOffset());
}

int LuaToScrollObjects::SetRestrictBounds(lua_State* L) {
    // Only a real boolean true is instant. The number 1, the text "true" and a missing argument
    // all choose the spring.
    const bool instant = lua_isboolean(L, 2) && lua_toboolean(L, 2);
    VexUIScrollView* sv = ScrollView(*List());
    // The bounds are invalidated first, so that the restriction works from the current children
    // and not from a size measured earlier.
    sv->InvalidateBounds();
    sv->RestrictWithinBounds(instant);
    return 0;
}

int LuaToScrollObjects::RestrainScroll(lua_State* L) {
    VexUIScrollObjects* list = List();
    // As above, old bounds must be dropped before the list moves, or the target would be limited
    // by an outdated content size.
    ScrollView(*list)->InvalidateBounds();
    list->RestrainScroll(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

// The state parameter is unnamed because `SetDragFunction` reads its arguments through
// `LuaRgsHelper`, which needs no state passed in.
int LuaToScrollObjects::OnDragWithinBounds(lua_State*) { return SetDragFunction<Drag::WithinBounds>(); }

int LuaToScrollObjects::OnDragWhenFinished(lua_State*) { return SetDragFunction<Drag::WhenFinished>(); }

int LuaToScrollObjects::OnDragWhenStarted(lua_State*) { return SetDragFunction<Drag::WhenStarted>(); }

int LuaToScrollObjects::OnDragAfterRecycle(lua_State*) { return SetDragFunction<Drag::AfterRecycle>(); }

}  // namespace quillon
