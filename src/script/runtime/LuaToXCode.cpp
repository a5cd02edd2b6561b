/*
 * Loads a named text asset, parses it as constants and copies them into a script table, reporting
 * the outcome to the script as a boolean.
 */
#include "script/runtime/LuaToXCode.h"

#include <optional>
#include <string>

#include "content/AssetBundleManager.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaRgsXCode.h"

namespace quillon {

int LuaToXCode::LoadXCode(lua_State* L) {
    const LuaRgsTableXPtr table = LuaRgsHelper::Get<LuaRgsTableXPtr>(1);
    const std::string name = LuaRgsHelper::Get<std::string>(2);
    if (!table || name.empty()) return LuaRgsHelper::Put<bool>(false);
    const std::optional<std::string> text = AssetBundleManager::ABLoadText(name, ".txt");
    if (!text) return LuaRgsHelper::Put<bool>(false);
    // Parsing fills a local object first, and the table is touched only after Parse returns, so a
    // parse error cannot leave it half filled.
    LuaRgsXCode code;
    code.Parse(*text);
    code.Register(table);
    return LuaRgsHelper::Put<bool>(true);
}

}  // namespace quillon
