#include "data/UJsonBaseC.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleUri.h"
#include "engine/FileUtil.h"

namespace quillon {

UJsonBaseC::UJsonBaseC(std::string_view name) {
    std::string root = AssetBundleUri::GetPersistentDataPath();
    if (root.empty() || root.back() != '/') root += '/';
    mConfigDir = root + "cfg/";
    mConfigUri = mConfigDir + std::string(name) + ".db";
    mConfigTmpUri = mConfigDir + std::string(name) + "Tmp.db";
}

void UJsonBaseC::Guard::Dispose() {
    UJsonBaseC* owner = std::exchange(mOwner, nullptr);
    if (!owner) return;
    if (--owner->mGuardCount <= 0) owner->Save();
}

void UJsonBaseC::Read() {
    if (mGuardCount > 0) return;
    Load();
}

void UJsonBaseC::Flush() {
    if (mGuardCount > 0) return;
    Save();
}

void UJsonBaseC::Load() {
    try {
        std::error_code ec;
        if (!std::filesystem::exists(mConfigUri, ec)) return;
        std::optional<std::string> text = engine::FileUtil::ReadAll(mConfigUri);
        if (!text) throw std::runtime_error("cannot read " + mConfigUri);
        FromJson(JsonHelper::Parse(*text));
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("UJsonBaseC error : {0}", e.what());
    }
}

void UJsonBaseC::Save() {
    try {
        WriteFile(mConfigUri, SerializeFields());
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("UJsonBaseC error : {0}", e.what());
    }
}

std::string UJsonBaseC::SerializeFields() const {
    OrderedJson doc = OrderedJson::object();
    ToJson(doc);
    return JsonHelper::Write(doc);
}

void UJsonBaseC::WriteFile(const std::string& uri, std::string_view bytes) {
    std::filesystem::create_directories(std::filesystem::path(uri).parent_path());
    if (!engine::FileUtil::WriteAtomic(uri, bytes)) throw std::runtime_error("cannot write " + uri);
}

}  // namespace quillon
