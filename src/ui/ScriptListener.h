// The UI event listener that holds the script functions bound to a widget's events. It
// owns the functions stored in it: one replaced or cleared is released, and all of them
// go when the listener is destroyed (after its callbacks are cleared).
//
// `Bind` is what a widget's script class does with a handler name: the listener's own
// events store the function under the name and call it with the object (and the flag or
// the delta); the drag-drop names go to the object's DragDropItem; the names nothing in
// the toolkit sends (pointer up, update select, pointer enter and exit) release the
// function and bind nothing. Binding none removes the handler.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/GameObject.h"
#include "script/runtime/TypeOf.h"
#include "toolkit/EventListener.h"
#include "ui/ScriptFuncTable.h"

namespace quillon {

enum class UIScriptHandler : uint8_t {
    OnClick = 0,
    OnPointerDown = 1,
    OnPointerUp = 2,
    OnSelect = 3,
    OnUpdateSelect = 4,
    OnPointerEnter = 5,
    OnPointerExit = 6,
    OnDragStart = 7,
    OnDrag = 8,
    OnDragStop = 9,
    OnDragDropStart = 10,
    OnDragDropRelease = 11,
    OnTooltip = 12,
};
std::string_view UIScriptHandlerName(UIScriptHandler h);
// The handler of that name (exact case); none for another text.
std::optional<UIScriptHandler> UIScriptHandlerFromName(std::string_view name);

class ScriptListener : public toolkit::EventListener {
    ENGINE_TYPE(ScriptListener, toolkit::EventListener, "")
public:
    static constexpr size_t kScriptFuncCapacity = 10;

    ScriptListener() = default;

    // The listener of `go`, added when it has none; null for none.
    static ScriptListener* GetScript(engine::GameObject* go);
    // Binds `func` (none: unbinds) to the event `handler` of `go`.
    static void Bind(engine::GameObject* go, UIScriptHandler handler, ScriptFunctionPtr func);

    // Stores `func` under `k`; a function stored there before is released.
    void SetScriptFunc(std::string_view k, ScriptFunctionPtr func);
    void ClearScriptFunc();
    const ScriptFuncTable& scriptFuncs() const { return callbackFunc; }

    void OnDestroy() override;

private:
    ScriptFuncTable callbackFunc{kScriptFuncCapacity};
};

}  // namespace quillon
