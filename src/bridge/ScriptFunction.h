// The bridge's handle on a script function. Its protected call runs the function with
// the state's error handler and turns a script error into a LuaException, leaving the
// stack as it was before the call.
#pragma once

#include <memory>

#include "bridge/ScriptHandle.h"

namespace bridge {

class ScriptFunction : public ScriptHandle {
public:
    using ScriptHandle::ScriptHandle;

    // A handle on the function at `index` of `L` (a new registry reference); null when the
    // value there is not a function.
    static std::unique_ptr<ScriptFunction> FromStack(std::shared_ptr<ScriptState> interpreter, lua_State* L, int index);

    // Calls the function on `RefL()` with the `nargs` arguments on top of that stack and
    // all its results. On success the arguments are replaced by the results and their
    // count is returned; the caller pops them. On a script error the arguments are
    // removed and a LuaException carries the error text ("Unknown Lua Error" when the
    // error is not text). A released handle, a closed state or more arguments than the
    // stack holds throw before anything is touched.
    int PCall(int nargs = 0);
};

}  // namespace bridge
