// Reader of the module list: the JSON content "lua/src/module", either an array of
// further module-list names (read in order, stopping at the first that fails) or an
// object of module name -> {"files": [...], "visible": bool}. Lists are read as text; a
// loose copy under res/ is "<name>.json", else "<name>.bytes", else the shipped content.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {

class LuaToAddon {
public:
    // No reference is LUA_NOREF (-2) and a nil one LUA_REFNIL (-1), as the Lua API names them.
    static constexpr const char* kModuleList = "lua/src/module";

    struct AddonMetaData {
        std::string m_Name;
        std::vector<std::string> m_Files;
        bool m_IsVisible = false;
    };

    // Every entry of the whole list, in reading order (duplicates included).
    static std::vector<AddonMetaData> LoadModules();
    // Appends the entries of one list file; false when it is missing or unusable.
    static bool LoadModule(std::vector<AddonMetaData>& modules, std::unordered_map<std::string, AddonMetaData>* dict,
                           std::string_view path);
    // The text of the content `path` (".json"; a loose ".bytes" copy when there is no
    // loose ".json" one), or nothing.
    static std::optional<std::string> getstr(std::string_view path);
};

}  // namespace quillon
