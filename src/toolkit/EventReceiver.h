// What a component takes of the toolkit's pointer notifications. A component that wants
// them derives from this as well as from its engine base; the toolkit's camera calls
// each enabled one on the object under the finger (Camera.h says when). Every call has a
// do-nothing default.
#pragma once

#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace toolkit {

class EventReceiver {
public:
    virtual ~EventReceiver() = default;

    virtual void OnHover(bool isOver) {}
    virtual void OnPress(bool isPressed) {}
    virtual void OnSelect(bool selected) {}
    virtual void OnClick() {}
    virtual void OnDragStart() {}
    // Movement of the finger since the last notification, in screen pixels.
    virtual void OnDrag(engine::Vector2 delta) {}
    // The object being dragged came over this one, or left it.
    virtual void OnDragOver(engine::GameObject* dragged) {}
    virtual void OnDragOut(engine::GameObject* dragged) {}
    virtual void OnDragEnd() {}
    // `dragged` was released over this object.
    virtual void OnDrop(engine::GameObject* dragged) {}
    virtual void OnScroll(float delta) {}
    virtual void OnTooltip(bool show) {}
};

}  // namespace toolkit
