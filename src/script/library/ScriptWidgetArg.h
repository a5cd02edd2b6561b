// The kind test of the widget classes of scripts: the widget at a stack slot when the
// value there is a handle of that widget class (or of one derived from it), else null. A
// component of another kind on the same object does not count. It runs on every call of
// a widget function, so it tests by type descriptor rather than by cast. Main thread only.
#pragma once

#include "engine/Object.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

template <class T>
T* WidgetArg(int slot) {
    const LuaObjectKey* key = LuaRgsHelper::ObjectAt(slot);
    engine::Object* obj = key ? key->EngineObject() : nullptr;
    return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
}

}  // namespace quillon
