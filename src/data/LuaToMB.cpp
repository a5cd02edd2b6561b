#include "data/LuaToMB.h"

#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LuaToMB::Register(lua_State* state) { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("Quillon.MB"); }

uint64_t LuaToMB::ParseULong(const uint8_t* p, int count) {
    uint64_t value = 0;
    if (!p) return 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t c = p[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

}  // namespace quillon
