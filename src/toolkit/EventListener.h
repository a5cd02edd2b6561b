// Turns the notifications of its object into callbacks, one slot per kind: whoever sets a
// slot replaces what was there. Each callback gets the listener's object first.
#pragma once

#include <functional>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "toolkit/EventReceiver.h"

namespace toolkit {

class EventListener : public engine::Behaviour, public EventReceiver {
    ENGINE_TYPE(EventListener, engine::Behaviour, "Toolkit")
public:
    using VoidDelegate = std::function<void(engine::GameObject*)>;
    using BoolDelegate = std::function<void(engine::GameObject*, bool)>;
    using FloatDelegate = std::function<void(engine::GameObject*, float)>;
    using VectorDelegate = std::function<void(engine::GameObject*, engine::Vector2)>;
    using ObjectDelegate = std::function<void(engine::GameObject*, engine::GameObject*)>;

    EventListener() = default;
    // The listener of `go`, added when it has none; null for none.
    static EventListener* Get(engine::GameObject* go);

    VoidDelegate onClick;
    BoolDelegate onHover;
    BoolDelegate onPress;
    BoolDelegate onSelect;
    FloatDelegate onScroll;
    VoidDelegate onDragStart;
    VectorDelegate onDrag;
    ObjectDelegate onDragOver;
    ObjectDelegate onDragOut;
    VoidDelegate onDragEnd;
    ObjectDelegate onDrop;
    BoolDelegate onTooltip;

    void OnHover(bool isOver) override { Call(onHover, isOver); }
    void OnPress(bool isPressed) override { Call(onPress, isPressed); }
    void OnSelect(bool selected) override { Call(onSelect, selected); }
    void OnClick() override { Call(onClick); }
    void OnDragStart() override { Call(onDragStart); }
    void OnDrag(engine::Vector2 delta) override { Call(onDrag, delta); }
    void OnDragOver(engine::GameObject* dragged) override { Call(onDragOver, dragged); }
    void OnDragOut(engine::GameObject* dragged) override { Call(onDragOut, dragged); }
    void OnDragEnd() override { Call(onDragEnd); }
    void OnDrop(engine::GameObject* dragged) override { Call(onDrop, dragged); }
    void OnScroll(float delta) override { Call(onScroll, delta); }
    void OnTooltip(bool show) override { Call(onTooltip, show); }

private:
    template <class F, class... A>
    void Call(const F& f, A... args) {
        if (f) f(gameObject(), args...);
    }
};

}  // namespace toolkit
