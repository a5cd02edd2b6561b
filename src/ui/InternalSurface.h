// A scene object bound to a script module with no scroll behaviour: the module is bound
// and told "OnLoad" when the object is created.
#pragma once

#include "script/runtime/LuaToVariables.h"

namespace quillon {

class InternalSurface : public LuaToVariables {
    ENGINE_TYPE(InternalSurface, LuaToVariables, "")
public:
    InternalSurface() = default;

    void Awake() override;
};

}  // namespace quillon
