#include "data/MBLoadAssistor.h"

#include <exception>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "data/RawTable.h"

namespace quillon {

using Zuzud::Sheet::RawConfig;
using Zuzud::Sheet::RawTable;
using Zuzud::Sheet::RawText;

void MBLoadAssistor::Init() {}

std::optional<RawConfig> MBLoadAssistor::LoadTableConfig(std::string_view fileUri) {
    const std::optional<std::string> text = AssetBundleManager::ABLoadText(fileUri, ".json");
    if (!text) {
        FWDebugUtil::LogError("MBLoadVer: failed load config : {0}", fileUri);
        return std::nullopt;
    }
    std::optional<RawConfig> cfg;
    try {
        cfg = RawConfig::FromJson(*text);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("bad config file {0} \ntext{1},Exception {2}", fileUri, *text, FWDebugUtil::ExceptionText(e));
        return std::nullopt;
    }
    if (!cfg) {
        FWDebugUtil::LogError("MBLoadVer: bad json format : {0}", fileUri);
        return std::nullopt;
    }
    if (cfg->files.empty()) {
        FWDebugUtil::LogError("MBLoadVer: json empty files : {0}", fileUri);
        return std::nullopt;
    }
    return cfg;
}

bool MBLoadAssistor::LoadTableInfos() {
    RawTable index;
    if (!index.LoadJson(kIndexUri, "mb/")) {
        FWDebugUtil::LogError("[MBLoadAssistor] failed load index_list");
        return false;
    }
    const auto column = [&](std::string_view name) {
        const auto* fields = index.Fields[name];
        return fields && !fields->empty() ? fields->front().Index : -1;
    };
    const int file = column("file");
    const int use = column("use");
    for (const Zuzud::Sheet::RawLine* row = index.mHead; row; row = row->mNext) {
        const RawText* fileCell = row->GetText(file);
        const RawText* useCell = row->GetText(use);
        if (!fileCell || !useCell) continue;
        bool lua = false, cs = false;
        for (char16_t c : useCell->view()) {
            if (c == u'x') {
                lua = cs = true;
            } else if (c == u'u') {
                lua = true;
            } else if (c == u'c') {
                cs = true;
            }
        }
        if (!lua && !cs) continue;
        TableInfo& info = mTableInfos.emplace_back();
        info.name = fileCell->ToString();
        info.uri = "mb/json/" + info.name;
        info.useLua = lua;
        info.useCS = cs;
    }
    return true;
}

}  // namespace quillon
