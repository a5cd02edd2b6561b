// The touch dispatcher: once a frame it reads the engine's touches (the three mouse
// buttons stand in for fingers 0, 1 and 2 when there are none) and delivers finger
// begins, moves and ends to the registered receivers. Every receiver is offered every
// begin; those that keep the finger get its moves and its end, in registration order.
// It sees raw screen positions, not widgets. All state is static, one set per process;
// receivers may register and unregister from inside their own callbacks. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "ui/ITouchEvent.h"
#include "ui/TouchItem.h"

namespace quillon {

class TouchInputProvider : public engine::Behaviour {
    ENGINE_TYPE(TouchInputProvider, engine::Behaviour, "")
public:
    static constexpr const char* kObjectName = "TouchInputProvider";
    static constexpr int32_t kMouseButtons = 3;

    using TouchItemList = std::vector<TouchItem>;

    // Receivers in registration order, each once.
    static inline std::vector<TouchEventRef> mTouchEvents;
    // Per finger id: one item per receiver that has kept that finger; never removed.
    static inline std::unordered_map<int32_t, TouchItemList> mTouchItems;

    TouchInputProvider() = default;

    // Creates the dispatcher's object (under the root object when there is one), once.
    static void Init();
    static TouchInputProvider* instance() { return sInstance.get(); }
    static void set_instance(TouchInputProvider* p) { sInstance = p; }

    // Appends `e` unless it is registered; nothing is delivered before Init.
    static void RegisterTouch(ITouchEvent* e);
    // Forgets `e` and its claims on every finger; a finger it held ends without its end.
    static void UnregisterTouch(const ITouchEvent* e);
    static TouchItem* GetTouchItem(TouchItemList& list, const ITouchEvent* e);

    // The frame's dispatch; an exception is logged and ends this frame's dispatch.
    void Update() override;

    static void TouchProcess();
    static void MouseProcess();
    static void OnTouchBegin(int32_t fingerId, engine::Vector2 pos);
    static void OnTouchMove(int32_t fingerId, engine::Vector2 pos);
    static void OnTouchEnd(int32_t fingerId, engine::Vector2 pos);

    // Forgets every receiver and finger, and the dispatcher (tests).
    static void Reset();

protected:
    void OnDestroy() override;

private:
    static void RemoveItem(TouchItemList& list, size_t index);
    // `call` for each receiver holding the finger, in order; `ending` ends each claim first.
    template <class Call>
    static void ForEachHolder(int32_t fingerId, Call call, bool ending);

    static inline engine::Ref<TouchInputProvider> sInstance;
};

}  // namespace quillon
