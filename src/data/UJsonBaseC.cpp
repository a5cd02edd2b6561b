#include "data/UJsonBaseC.h"

#include <exception>

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "engine/FileUtil.h"

namespace quillon {

std::string UJsonBaseC::FilePath() const {
    const std::string& root = engine::Application::persistentDataPath();
    return (root.empty() ? std::string() : root + "/") + "cfg/" + mClassName + ".db";
}

void UJsonBaseC::Read() {
    if (mGuards > 0) return;
    try {
        auto text = engine::FileUtil::ReadAll(FilePath());
        if (!text) return;
        FromJson(nlohmann::json::parse(*text));
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("UJsonBaseC error : {0}", e.what());
    }
}

void UJsonBaseC::Flush() {
    if (mGuards > 0) return;
    try {
        nlohmann::json doc = nlohmann::json::object();
        ToJson(doc);
        if (!engine::FileUtil::WriteAtomic(FilePath(), doc.dump())) {
            FWDebugUtil::LogError("UJsonBaseC error : {0}", "cannot write " + FilePath());
        }
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("UJsonBaseC error : {0}", e.what());
    }
}

}  // namespace quillon
