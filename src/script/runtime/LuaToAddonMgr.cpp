#include "script/runtime/LuaToAddonMgr.h"

#include <exception>

#include "app/FWDebugUtil.h"

namespace quillon {

void LuaToAddonMgr::Init() {
    if (mOnStart) mOnStart();
}

void LuaToAddonMgr::Call(std::string_view mod, std::string_view fn) {
    if (!mOnCall) return;
    try {
        mOnCall(mod, fn);
    } catch (...) {
        // A script call never hands its error to the game code that made it.
        FWDebugUtil::LogError("failed call lua function : {0}", FWDebugUtil::ExceptionText(std::current_exception()));
    }
}

}  // namespace quillon
