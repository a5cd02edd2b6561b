/*
 * Turns a scene's JSON description into the two template lists that the load stages later read
 * from the shared mInfo. LoadCFG fetches the text, ParseCFG checks and parses it. ParseCFG touches
 * mInfo only once the whole text has parsed as an object, so a false return leaves the earlier
 * lists in place.
 */
#include "content/SceneDataTool.h"

#include <nlohmann/json.hpp>
#include <span>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "engine/JsonDepth.h"

namespace quillon {
namespace {

// The names of a member's "files"; what is not a text is left out.
std::vector<std::string> Files(const nlohmann::json& member) {
    std::vector<std::string> out;
    if (!member.is_object()) return out;
    const auto files = member.find("files");
    if (files == member.end() || !files->is_array()) return out;
    out.reserve(files->size());
    for (const auto& name : *files) {
        if (name.is_string()) out.push_back(name.get<std::string>());
    }
    return out;
}

}  // namespace

bool SceneDataTool::LoadCFG(std::string_view file) {
    const std::optional<std::string> text = AssetBundleManager::ABLoadText(file, kExtension);
    return text && ParseCFG(file, *text);
}

bool SceneDataTool::ParseCFG(std::string_view file, std::string_view text) {
    if (text.empty()) return false;
    nlohmann::json doc;
    try {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // The depth is measured on the raw bytes, before the parser builds anything from them. The
        // throw joins the parser's own errors in the handler below, so both are logged alike.
        if (!engine::JsonDepth::Within(bytes, kMaxDepth)) throw std::runtime_error("nested too deeply");
        doc = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("Bad scene json file {0} : {1}", file, e.what());
        return false;
    }
    if (!doc.is_object()) return false;
    for (const auto& [key, value] : doc.items()) {
        // A member that is present but malformed yields an empty list: {"GUI": 3} empties GUI and
        // leaves GameNode as it was.
        std::vector<std::string> names = Files(value);
        if (key == "GUI") {
            mInfo.GUI = std::move(names);
        } else if (key == "GameNode") {
            mInfo.GameNode = std::move(names);
        }
    }
    return true;
}

void SceneDataTool::Reset() {
    mInfo = CFGINFO_T{};
    mScenePath.clear();
    mNameId.clear();
}

}  // namespace quillon
