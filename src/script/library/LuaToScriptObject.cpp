/*
 * These functions act on the object or widget in slot 1 for several script classes. They validate
 * through `SelfOrRaise`, `WidgetOrRaise` or `LuaRgsHelper` and then pass the work to the engine,
 * the toolkit or `ScriptListener`. Handler texts go through `ParseHandler`, so binding and removal
 * accept the same spellings. No state is kept here: a bound function is handed over to
 * `ScriptListener::Bind`.
 */
#include "script/library/LuaToScriptObject.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "bridge/ScriptFunction.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "script/library/LuaToGameObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/Widget.h"
#include "ui/DragDropItem.h"
#include "ui/OrlUITools.h"
#include "ui/ScriptListener.h"

namespace quillon {
namespace {

// A handler text: a member's name (exact case), or the decimal number of any value of the
// byte the handlers are; a number past the last member is kept as it is and binds nothing.
// Anything else is the entry point's script error.
uint8_t ParseHandler(std::string_view text) {
    // Names are tried first, so digits are read only when no member has that name.
    if (const std::optional<UIScriptHandler> h = UIScriptHandlerFromName(text)) return static_cast<uint8_t>(*h);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "7x", "-1" and an empty text all throw. The limit of 255
    // keeps the cast below from wrapping, which would turn 256 into handler 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 255) {
        throw std::invalid_argument("bad UIScriptHandler value " + std::string(text));
    }
    return static_cast<uint8_t>(value);
}

// This has to stay the highest member of the enum. `SetScript` releases the function for any value
// above it, so a member added after it would never be bound.
constexpr uint8_t kLastHandler = static_cast<uint8_t>(UIScriptHandler::OnTooltip);

// The scene object of slot 1; none raises `invalidSelf`.
engine::GameObject* SelfOrRaise(const char* invalidSelf) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    // Callers use the result without a null check, so they depend on this error leaving the
    // function.
    if (!go) LuaRgsHelper::RgsError(false, invalidSelf);
    return go;
}

// The widget handle of slot 1; any other value raises `invalid`.
toolkit::Widget* WidgetOrRaise(const char* invalid) {
    // The type is tested before the component is fetched, so a wrong value in slot 1 gets the
    // caller's own message.
    if (!LuaRgsHelper::IsType<toolkit::Widget*>(1)) LuaRgsHelper::RgsError(false, invalid);
    return LuaRgsHelper::GetComponent<toolkit::Widget>(1);
}

// The requested size is written last, so neither the pixel-perfect step nor the aspect change can
// overwrite it. The aspect is set before it so that the other side is already tied to the chosen
// one: on a widget twice as wide as it is high, a width of 200 goes with a height of 100.
void SizeBy(toolkit::Widget* widget, toolkit::Aspect aspect, int size) {
    widget->MakePixelPerfect();
    widget->set_aspect(aspect);
    if (aspect == toolkit::Aspect::BasedOnWidth) {
        widget->set_width(size);
    } else {
        widget->set_height(size);
    }
}

}  // namespace

int LuaToScriptObject::SetScript(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 3, "Usage: SetScript(\"type\", function)");
    engine::GameObject* go = SelfOrRaise("invalid self to method: LuaToScriptObject:SetScript");
    // The function type is tested before a handle is made from slot 3, so a wrong value leaves no
    // handle to release.
    if (!lua_isfunction(L, 3)) LuaRgsHelper::RgsError(false, "Lua callback type must be LuaFunction!");
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(3);
    // A text that parses to no handler raises here; the handle then goes to the release queue.
    const uint8_t handler = ParseHandler(LuaRgsHelper::Get<std::string>(2));
    // No listener will take this function, so its handle is disposed of here instead of waiting
    // for the release queue. The script sees no error.
    if (handler > kLastHandler) {
        fn->Dispose();
        return 0;
    }
    // Ownership moves to the binding here; `fn` must not be used afterwards. The cast names a real
    // member because larger values have already returned.
    ScriptListener::Bind(go, static_cast<UIScriptHandler>(handler), std::move(fn));
    return 0;
}

int LuaToScriptObject::GetScript(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: GetScript(\"type\")");
    return 0;
}

int LuaToScriptObject::GetName(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 1, "Usage: GetName()");
    const engine::GameObject* go = SelfOrRaise("invalid self to method: LuaToScriptObject:GetName");
    return LuaRgsHelper::Put<std::string>(go->name());
}

int LuaToScriptObject::SetVisible(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: SetVisible(bool)");
    // Both slots are tested before either is read, so a bad flag cannot leave the object half
    // changed. Slot 1 is read as a component, and it is that component's object which is switched.
    if (!LuaRgsHelper::IsType<engine::Component*>(1) || !LuaRgsHelper::IsType<bool>(2)) {
        LuaRgsHelper::RgsError(false, "invalid arguments to method: Component:SetVisible");
    }
    auto* component = LuaRgsHelper::Get<engine::Component*>(1);
    OrlUITools::SetActive(component->gameObject(), LuaRgsHelper::Get<bool>(2));
    return 0;
}

int LuaToScriptObject::SetDrawAlpha(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: SetDrawAlpha(bool)");
    WidgetOrRaise("invalid arguments to method: Component:SetDrawAlpha")->set_alpha(LuaRgsHelper::Get<float>(2));
    return 0;
}

int LuaToScriptObject::SetUIDrawDepth(lua_State* L) {
    // Slot 3 is the optional child path and slot 2 the depth. When no widget is found the call
    // does nothing and raises no error.
    if (auto* widget = LuaToGameObject::GetSelfComponent<toolkit::Widget>(3)) {
        widget->set_depth(LuaRgsHelper::Get<int32_t>(2));
    }
    return 0;
}

// The width is in slot 2 and becomes the leading side; `SizeBy` does the rest in its fixed order.
int LuaToScriptObject::SetBaseOnWidth(lua_State* L) {
    SizeBy(WidgetOrRaise("invalid arguments to method: Component:SetBaseOnWidth"), toolkit::Aspect::BasedOnWidth,
           LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int LuaToScriptObject::SetBaseOnHeight(lua_State* L) {
    SizeBy(WidgetOrRaise("invalid arguments to method: Component:SetBaseOnHeight"), toolkit::Aspect::BasedOnHeight,
           LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int LuaToScriptObject::MarkParentAsChanged(lua_State* L) {
    toolkit::Widget::MarkParentAsChanged(SelfOrRaise("invalid arguments to method: GameObject:MarkAsChanged"));
    return 0;
}

int LuaToScriptObject::RemoveScript(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: RemoveScript(\"type\")");
    engine::GameObject* go = SelfOrRaise("invalid self to method: LuaToScriptObject:RemoveScript");
    // Text that names no handler raises here, even if the object has nothing bound.
    const uint8_t handler = ParseHandler(LuaRgsHelper::Get<std::string>(2));
    // Binding none clears the slot and releases the stored function; only components the
    // object has are touched.
    switch (static_cast<UIScriptHandler>(handler)) {
        // The two drag-drop events belong to `DragDropItem`, so that component decides whether
        // there is anything to clear.
        case UIScriptHandler::OnDragDropStart:
        case UIScriptHandler::OnDragDropRelease:
            if (go->GetComponent<DragDropItem>()) ScriptListener::Bind(go, static_cast<UIScriptHandler>(handler), nullptr);
            break;
        // These touch events belong to `ScriptListener`. An object without one is left as it is,
        // and the call still succeeds.
        case UIScriptHandler::OnClick:
        case UIScriptHandler::OnPointerDown:
        case UIScriptHandler::OnDrag:
        case UIScriptHandler::OnDragStop:
            if (go->GetComponent<ScriptListener>()) ScriptListener::Bind(go, static_cast<UIScriptHandler>(handler), nullptr);
            break;
        // Other members, and numbers past the last one, end here without effect or error.
        default:
            break;
    }
    return 0;
}

}  // namespace quillon
