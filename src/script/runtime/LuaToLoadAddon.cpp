#include "script/runtime/LuaToLoadAddon.h"

namespace quillon {

void LuaToLoadAddon::Init() { instance = std::make_unique<LuaToLoadAddon>(); }

}  // namespace quillon
