/*
 * Script calls on an endless pager arrive here through the rows that `Register` adds to the class.
 * Each function fetches the pager from slot 1, converts slot 2 where it needs a value and forwards
 * to the pager's own method. Page events run the other way: `OnDragingPage` stores a script
 * function in the pager and installs `CallPageFunction`, which looks that function up again at
 * each event. The pager holds all lasting state, so nothing is kept here between calls.
 */
#include "script/library/LuaToScrollEndless.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/ScrollSurface.h"
#include "ui/VexUIScrollEndless.h"

namespace quillon {
namespace {

using E = LuaToScrollEndless;
using Kind = ScriptClassRow::Kind;

// In a property row the getter comes first and the setter second: `GO_capa` has no setter and
// `OnDragingPage` has a null getter. The array size is fixed by `kRowCount`, so change both
// together: too many rows fail to compile, but too few leave empty rows at the end without a
// warning.
const std::array<ScriptClassRow, LuaToScrollEndless::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"Init", Kind::Function, E::Init},
    {"ResetPosition", Kind::Function, E::ResetPosition},
    {"GetTab", Kind::Function, E::GetTab},
    {"SetCapacity", Kind::Function, E::SetCapacity},
    {"SetDragScroll", Kind::Function, E::SetDragScroll},
    {"SetDragMomentum", Kind::Function, E::SetDragMomentum},
    {"SetCenterOnIndex", Kind::Function, E::SetCenterOnIndex},
    {"SetCenterOnChild", Kind::Function, E::SetCenterOnChild},
    {"SetGapOnSurface", Kind::Function, E::SetGapOnSurface},
    {"RestrainScroll", Kind::Function, E::RestrainScroll},
    {"GO_capa", Kind::Property, E::Item_capa},
    {"OnDragingPage", Kind::Property, nullptr, E::OnDragingPage},
}};

// The page slots as the script bridge's array: the slots as they were when it was made.
class SlotArray final : public IManagedArray {
public:
    // Takes the vector by value and moves it in, so later changes to the pager's own slot list do
    // not alter an array a script already holds.
    explicit SlotArray(std::vector<engine::Ref<ScrollSurface>> slots) : mSlots(std::move(slots)) {}
    int Length() const override { return static_cast<int>(mSlots.size()); }
    // The index is not checked here; it must be from 0 to Length() - 1.
    void PushElement(int index) const override { LuaToAddonMgr::PushObject(mSlots[static_cast<size_t>(index)].get()); }

private:
    std::vector<engine::Ref<ScrollSurface>> mSlots;
};

// Never returns null, which is why callers chain on the result directly. The exception becomes a
// script error at the entry point.
VexUIScrollEndless* Pager() {
    VexUIScrollEndless* pager = LuaRgsHelper::Get<VexUIScrollEndless*>(1);
    if (!pager) throw std::invalid_argument("ScrollEndless: no pager");
    return pager;
}

// The pager's page callback: the script function it keeps, called with the page.
void CallPageFunction(engine::Object* owner, int32_t page) {
    // The cast is valid because `OnDragingPage` creates the callback with a pager as its owner.
    // Looking the function up by key on each event means a replaced function takes effect at once.
    const ScriptFunctionPtr* fn = static_cast<VexUIScrollEndless*>(owner)->callbackFunc.Find(E::kOnDragingPage);
    // Both a missing entry and an empty handle are skipped. Settling on page 3 calls the function
    // with 3.
    if (fn && *fn) LuaRgsHelper::VCall<int32_t>(*fn, page);
}

}  // namespace

void LuaToScrollEndless::Register(lua_State* state) {
    // `AddAll` is not given `cls`, so the class has to be opened first, and the local stays alive
    // until the rows are in.
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<VexUIScrollEndless, engine::Component>(TypeOfScrollEndless);
    ScriptClassRow::AddAll(kRows, VexUIScrollEndless::StaticType());
}

std::span<const ScriptClassRow> LuaToScrollEndless::Rows() { return kRows; }

int LuaToScrollEndless::Init(lua_State* L) {
    VexUIScrollEndless* pager = Pager();
    pager->ForceAwake();
    pager->Init();
    return 0;
}

int LuaToScrollEndless::ResetPosition(lua_State* L) {
    Pager()->ResetPosition();
    return 0;
}

int LuaToScrollEndless::GetTab(lua_State* L) {
    // The pointer is declared with the interface type, so what gets boxed is an `IManagedArray`
    // and not the private `SlotArray`.
    std::shared_ptr<IManagedArray> slots = std::make_shared<SlotArray>(Pager()->GetTab());
    LuaToAddonMgr::PushObject(VarObject::Box(std::move(slots)));
    return 1;
}

int LuaToScrollEndless::SetCapacity(lua_State* L) {
    Pager()->SetCapacity(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int LuaToScrollEndless::SetDragScroll(lua_State* L) {
    Pager()->SetDragScroll(LuaRgsHelper::Get<float>(2));
    return 0;
}

int LuaToScrollEndless::SetDragMomentum(lua_State* L) {
    Pager()->SetDragMomentum(LuaRgsHelper::Get<float>(2));
    return 0;
}

int LuaToScrollEndless::SetCenterOnIndex(lua_State* L) {
    // The index is passed on as given, with no range check at this level.
    Pager()->SetCenterOnIndex(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int LuaToScrollEndless::SetCenterOnChild(lua_State* L) {
    Pager()->set_centerOnChild(LuaRgsHelper::Get<bool>(2));
    return 0;
}

int LuaToScrollEndless::SetGapOnSurface(lua_State* L) {
    Pager()->set_GapOnSurf(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int LuaToScrollEndless::RestrainScroll(lua_State* L) {
    Pager()->RestrainScroll(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

// `Put` pushes the value and returns the number of results, which is what Lua expects back.
int LuaToScrollEndless::Item_capa(lua_State* L) { return LuaRgsHelper::Put<int32_t>(Pager()->Capa()); }

int LuaToScrollEndless::OnDragingPage(lua_State* L) {
    // `WidgetArg` is used instead of `Pager()` so that a missing pager raises this property's own
    // text.
    VexUIScrollEndless* pager = WidgetArg<VexUIScrollEndless>(1);
    if (!pager) LuaRgsHelper::RgsError(false, "invalid arguments to method: VexUIScrollEndless.OnDragingPage");
    // In a property write the assigned value is in slot 3, after the object and the key.
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(3);
    // Returning before anything is stored leaves both the earlier function and its callback in
    // force when nil is assigned.
    if (!fn) return 0;
    // The pager owns the function: it releases it when the next one comes or when it goes.
    pager->SetScriptFunc(kOnDragingPage, std::move(fn));
    // The callback carries only the pager and a plain function, not the script function, so it
    // does not extend that function's life.
    pager->onDragingPage = UICallback<int32_t>(pager, &CallPageFunction);
    return 0;
}

}  // namespace quillon
