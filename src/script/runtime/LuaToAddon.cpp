/*
 * Turns JSON module lists into one flat sequence of addon entries. LoadModules starts at
 * kModuleList and goes through LoadModule to LoadList, which fetches each text with getstr and
 * then either follows an array's names depth first or appends an object's members. The `modules`
 * vector is shared by the whole recursion, so entries read before a failure stay in it, and
 * LoadModules returns them without looking at the result flag.
 */
#include "script/runtime/LuaToAddon.h"

#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "engine/Debug.h"

namespace quillon {
namespace {

constexpr size_t kModulesCapacity = 100;
constexpr std::string_view kListExtension = ".json";
constexpr std::string_view kScriptExtension = ".bytes";
// Module lists name further lists; a cycle stops here instead of recursing for ever.
constexpr int kMaxListDepth = 16;

bool LoadList(std::vector<LuaToAddon::AddonMetaData>& modules,
              std::unordered_map<std::string, LuaToAddon::AddonMetaData>* dict, std::string_view path, int depth) {
    const std::optional<std::string> text = LuaToAddon::getstr(path);
    if (!text) return false;
    nlohmann::ordered_json root;
    try {
        root = nlohmann::ordered_json::parse(*text);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("bad addon json file {0} : {1}", path, FWDebugUtil::ExceptionText(e));
        return false;
    }
    if (root.is_array()) {
        // The first list has depth 0, so arrays are followed at depths 0 to 15; at depth 16 an
        // object is still read but an array fails.
        if (depth >= kMaxListDepth) return false;
        for (const nlohmann::ordered_json& item : root) {
            if (!item.is_string() || !LoadList(modules, dict, item.get<std::string>(), depth + 1)) return false;
        }
        return true;
    }
    if (!root.is_object()) return false;
    for (const auto& [key, value] : root.items()) {
        if (!value.is_object()) return false;
        // A repeated name is only warned about: `modules` keeps both entries, while `dict` ends up
        // with the later one.
        if (dict && dict->count(key)) engine::Debug::LogWarning("Duplicated addon name " + key);
        LuaToAddon::AddonMetaData entry;
        entry.m_Name = key;
        // A missing or mistyped "files" leaves the list empty, and items that are not strings are
        // skipped; neither fails the load.
        if (auto files = value.find("files"); files != value.end() && files->is_array()) {
            for (const nlohmann::ordered_json& f : *files) {
                if (f.is_string()) entry.m_Files.push_back(f.get<std::string>());
            }
        }
        if (auto visible = value.find("visible"); visible != value.end() && visible->is_boolean()) {
            entry.m_IsVisible = visible->get<bool>();
        }
        // Copied here before the next statement moves `entry` away.
        if (dict) (*dict)[key] = entry;
        modules.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

std::vector<LuaToAddon::AddonMetaData> LuaToAddon::LoadModules() {
    std::vector<AddonMetaData> modules;
    modules.reserve(kModulesCapacity);
    LoadModule(modules, nullptr, kModuleList);
    return modules;
}

bool LuaToAddon::LoadModule(std::vector<AddonMetaData>& modules, std::unordered_map<std::string, AddonMetaData>* dict,
                            std::string_view path) {
    return LoadList(modules, dict, path, 0);
}

std::optional<std::string> LuaToAddon::getstr(std::string_view path) {
    // A loose copy under res/ with the list's own extension wins; a ".bytes" one, the name
    // the script files' copies have, still counts when there is none.
    const bool json = AssetBundleManager::GetFileTime(path, kListExtension) != std::filesystem::file_time_type::min();
    return AssetBundleManager::ABLoadText(path, json ? kListExtension : kScriptExtension);
}

}  // namespace quillon
