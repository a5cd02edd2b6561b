// The scripts' log lines ("Log", "LogNote", "LogWarning", "LogError" of the game library
// `Quillon`): "[LUA]" and the format composed with the other arguments, at the level of
// the function, through the game's one log; and "LogPerf", which times one call of a
// script function. A bad format is the script error of the entry point and logs
// nothing. Main thread only.
#pragma once

#include <lua.hpp>
#include <string>

#include "app/FWArg.h"
#include "app/FWDebugUtil.h"

namespace quillon {

class LuaToLogger {
public:
    // The shared builder's room, reserved once; a longer line grows it and still logs whole.
    static constexpr size_t kBuilderCapacity = 4000;
    // Values of one line composed without a heap-allocated list.
    static constexpr int kInlineArgs = 16;

    static int Log(lua_State* L);
    static int LogNote(lua_State* L);
    static int LogWarning(lua_State* L);
    static int LogError(lua_State* L);
    // "LogPerf"(name, fn): calls the last argument without arguments, protected (a failure
    // is logged, not raised), then logs "Perf [name] : ..." when the name is a text.
    static int LogPerf(lua_State* L);

    // Builds and writes one line of the arguments on `L` at `level`. No results.
    static int LogCommon(lua_State* L, LOG_TYPE level);
    // The value at `index` as the line writes it. A text it makes (an object's text, what
    // `tostring` gives) is pushed on `L` and borrowed from there: the caller resets the
    // stack once the line is written.
    static FWArg ArgToObject(lua_State* L, int index);

    // The builder's capacity (benchmarks: it grows only for a line longer than it holds).
    static size_t BuilderCapacity() { return sb.capacity(); }

private:
    static inline std::string sb;
};

}  // namespace quillon
