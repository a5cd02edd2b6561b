// Set-up entry of the script host (the main script state, its modules and calls by
// name); the host is not built yet. Until it is, the two handlers below stand in for
// the start-up scripts and for the module functions that `Call` reaches.
#pragma once

#include <functional>
#include <string_view>

namespace quillon {

class LuaToAddonMgr {
public:
    // Starts the host. An exception of the start-up scripts reaches the caller.
    static void Init();
    // Calls the function `fn` of the module `mod`; a failure is logged, never thrown.
    static void Call(std::string_view mod, std::string_view fn);

    static inline std::function<void()> mOnStart;
    static inline std::function<void(std::string_view mod, std::string_view fn)> mOnCall;
};

}  // namespace quillon
