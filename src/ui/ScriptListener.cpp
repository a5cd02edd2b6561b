/*
 * Connects script functions to toolkit events. Bind sorts a handler into one of three paths:
 * release the function, wire it to the object's DragDropItem, or wire it to a ScriptListener added
 * on demand. On the last two paths the function is stored by name, which keeps ownership, and a
 * delegate built from it is set as the event callback. Unbinding takes the same path with an empty
 * function.
 */
#include "ui/ScriptListener.h"

#include <array>

#include "bridge/ScriptFunction.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/DragDropItem.h"

namespace quillon {
namespace {

// By value.
constexpr std::array<std::string_view, 13> kNames = {
    "OnClick",     "OnPointerDown", "OnPointerUp", "OnSelect",        "OnUpdateSelect",    "OnPointerEnter", "OnPointerExit",
    "OnDragStart", "OnDrag",        "OnDragStop",  "OnDragDropStart", "OnDragDropRelease", "OnTooltip",
};

// A callback that calls `func` with the object, or none when there is no function.
toolkit::EventListener::VoidDelegate ObjectCall(const ScriptFunctionPtr& func) {
    // An empty callback, not one that does nothing, so assigning the result also unbinds the
    // event.
    if (!func) return nullptr;
    return [d = LuaRgsHelper::MakeDelegateV<engine::GameObject*>(func)](engine::GameObject* go) { d->Invoke(go); };
}

toolkit::EventListener::BoolDelegate FlagCall(const ScriptFunctionPtr& func) {
    if (!func) return nullptr;
    return [d = LuaRgsHelper::MakeDelegateV<engine::GameObject*, bool>(func)](engine::GameObject* go, bool b) {
        d->Invoke(go, b);
    };
}

}  // namespace

std::string_view UIScriptHandlerName(UIScriptHandler h) {
    // The enum value is the index into kNames, so both must keep the same order: 7 gives
    // "OnDragStart". A value past the end gives an empty name.
    const auto i = static_cast<size_t>(h);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<UIScriptHandler> UIScriptHandlerFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<UIScriptHandler>(i);
    }
    return std::nullopt;
}

ScriptListener* ScriptListener::GetScript(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->GetComponent<ScriptListener>()) return l;
    return go->AddComponent<ScriptListener>();
}

void ScriptListener::SetScriptFunc(std::string_view k, ScriptFunctionPtr func) { callbackFunc.Set(k, std::move(func)); }

void ScriptListener::ClearScriptFunc() { callbackFunc.Clear(); }

void ScriptListener::OnDestroy() {
    // Callbacks go before the functions they call, so no event can reach a disposed function. Bind
    // sets only some of these; hover, scroll, drag over, drag out and drop are cleared for whoever
    // else set them.
    onClick = nullptr;
    onHover = nullptr;
    onPress = nullptr;
    onSelect = nullptr;
    onScroll = nullptr;
    onDragStart = nullptr;
    onDrag = nullptr;
    onDragOver = nullptr;
    onDragOut = nullptr;
    onDragEnd = nullptr;
    onDrop = nullptr;
    onTooltip = nullptr;
    ClearScriptFunc();
}

void ScriptListener::Bind(engine::GameObject* go, UIScriptHandler handler, ScriptFunctionPtr func) {
    if (!go) {
        // Bind takes over the function it is given, so with no object to hold it the function has
        // to be released here.
        if (func) func->Dispose();
        return;
    }
    const std::string_view name = UIScriptHandlerName(handler);
    switch (handler) {
        case UIScriptHandler::OnPointerUp:
        case UIScriptHandler::OnUpdateSelect:
        case UIScriptHandler::OnPointerEnter:
        case UIScriptHandler::OnPointerExit:
            // Nothing in the toolkit sends these.
            if (func) func->Dispose();
            return;
        case UIScriptHandler::OnDragDropStart: {
            DragDropItem* item = DragDropItem::GetScript(go);
            // The handle is passed as a copy, since it is needed again below to build the
            // delegate.
            item->SetScriptFunc(name, func);
            item->onDragDropStart = nullptr;
            if (func) item->onDragDropStart = ObjectCall(func);
            return;
        }
        case UIScriptHandler::OnDragDropRelease: {
            DragDropItem* item = DragDropItem::GetScript(go);
            item->SetScriptFunc(name, func);
            item->onDragDropRelease = nullptr;
            if (func) {
                item->onDragDropRelease = [d = LuaRgsHelper::MakeDelegateV<engine::GameObject*, engine::GameObject*>(
                                               func)](engine::GameObject* a, engine::GameObject* b) { d->Invoke(a, b); };
            }
            return;
        }
        default:
            break;
    }
    // Reached only by the listener's own events, so drag-drop and unsent names never add a
    // ScriptListener to the object.
    ScriptListener* l = GetScript(go);
    // Storing releases the function held under this name before, while the event's old callback
    // still refers to it. The switch below must therefore replace that callback in the same call,
    // with an empty one when there is no new function.
    l->SetScriptFunc(name, func);
    switch (handler) {
        case UIScriptHandler::OnClick: l->onClick = ObjectCall(func); break;
        // Goes to the press event with its flag, so the script function has to look at the flag to
        // tell the two states apart.
        case UIScriptHandler::OnPointerDown: l->onPress = FlagCall(func); break;
        case UIScriptHandler::OnSelect: l->onSelect = FlagCall(func); break;
        case UIScriptHandler::OnDragStart: l->onDragStart = ObjectCall(func); break;
        case UIScriptHandler::OnDrag:
            l->onDrag = nullptr;
            if (func) {
                // Written out because this event also carries a Vector2, which ObjectCall and
                // FlagCall don't take; the delta reaches the script through InvokeVector2.
                l->onDrag = [d = LuaRgsHelper::MakeDelegateV<engine::GameObject*>(func)](engine::GameObject* o,
                                                                                        engine::Vector2 delta) {
                    d->InvokeVector2(o, delta);
                };
            }
            break;
        case UIScriptHandler::OnDragStop: l->onDragEnd = ObjectCall(func); break;
        case UIScriptHandler::OnTooltip: l->onTooltip = FlagCall(func); break;
        default: break;
    }
}

}  // namespace quillon
