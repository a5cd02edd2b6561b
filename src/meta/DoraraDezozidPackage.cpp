// The level package writer and the level clipboard.
#include <cstdio>
#include <stdexcept>

#include "content/AssetBundleUri.h"
#include "data/JsonHelper.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"
#include "meta/DoraraDezozid.h"
#include "puzzle/board/BubbleGlobal.h"

namespace quillon {
namespace {

using BubbleData::LEVEL;
using BubbleData::LevelList;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsPackageNameChar(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
}

void LowerAscii(std::string& text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
}

// The name as an error may show it: bytes outside printable ASCII as \xNN.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && ch != '\\') {
            out += ch;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

std::string DoraraDezozid::PackageFilePath() {
    const std::string& name = BubbleGlobal::mPackageName;
    bool valid = !name.empty();
    for (const char ch : name) valid = valid && IsPackageNameChar(ch);
    if (!valid) {
        throw std::invalid_argument("the level package name \"" + Printable(name) +
                                    "\" is not made of letters, digits, '_' and '-'");
    }
    // The package reader looks for the lower-cased name first: a file of another case
    // beside an older lower-case one would never be read.
    std::string relative = BubbleGlobal::m_dir_package + name + std::string(kPackageFileSuffix);
    LowerAscii(relative);
    if (!host::PathCheck::IsSafeRelative(relative)) {
        throw std::invalid_argument("the level package folder \"" + Printable(BubbleGlobal::m_dir_package) +
                                    "\" is not a folder inside the resource folder");
    }
    return AssetBundleUri::m_dir_res() + relative;
}

void DoraraDezozid::Save(const LevelPtr& level, int32_t index, bool isUpdate) {
    if (!level) throw std::invalid_argument("no level to save");
    if (!BubbleGlobal::mPackage) BubbleGlobal::mPackage = std::make_shared<BubbleData::PACKAGE>();
    const LevelList& current = BubbleGlobal::GetLevels();
    const auto count = static_cast<int32_t>(current.size());
    const bool append = !isUpdate && index == -1;
    if (isUpdate ? (index < 0 || index >= count) : (!append && (index < 0 || index > count))) {
        throw std::out_of_range("level index " + std::to_string(index) + " is outside the package's " +
                                std::to_string(count) + " levels");
    }
    const std::string path = PackageFilePath();

    LevelList list(current);
    if (isUpdate) {
        list[static_cast<size_t>(index)] = level;
    } else if (append) {
        list.push_back(level);
    } else {
        list.insert(list.begin() + index, level);
    }
    for (std::shared_ptr<LEVEL>& entry : list) {
        if (!entry) entry = std::make_shared<LEVEL>();
    }

    // The file gets the renumbered levels, but the records keep their numbers until the
    // file is in place: a level whose number changes is written from a copy.
    LevelList numbered;
    numbered.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->num == static_cast<int32_t>(i)) {
            numbered.push_back(list[i]);
        } else {
            auto copy = std::make_shared<LEVEL>(*list[i]);
            copy->num = static_cast<int32_t>(i);
            numbered.push_back(std::move(copy));
        }
    }
    const std::string text = JsonHelper::Serialize(numbered, true);
    numbered.clear();

    std::string error;
    const auto fill = [&text](const host::FileIo::ChunkWriter& write) {
        return write(kByteOrderMark.data(), kByteOrderMark.size()) && write(text.data(), text.size());
    };
    if (!host::FileIo::WriteAtomic(path, fill, error)) {
        throw std::runtime_error("the level package was not saved: " + error);
    }
    // The writer may have made the resource folder: the next package load must look there.
    AssetBundleUri::RefreshExistsRes();
    for (size_t i = 0; i < list.size(); ++i) list[i]->num = static_cast<int32_t>(i);
    BubbleGlobal::mPackage->levels = std::move(list);
}

void DoraraDezozid::CopyToJsonInfo(const LevelPtr& level) {
    const LevelList one{level ? level : std::make_shared<LEVEL>()};
    JsonLevelInfo = JsonHelper::Serialize(one, true);
}

DoraraDezozid::LevelPtr DoraraDezozid::ReadFromJsonInfo() {
    if (JsonLevelInfo.empty()) return nullptr;
    LevelList levels = BubbleData::Json::Deserialize(JsonLevelInfo);
    return levels.empty() ? nullptr : levels.front();
}

}  // namespace quillon
