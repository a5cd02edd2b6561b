/*
 * Keeps the current level package and the player's counters in static state that script functions
 * fill. Loading goes from a package name to a lower-cased logical name, then to text from a loose
 * file or the catalogue, then to level records that replace the current package as a whole. Names
 * are put together in a shared buffer, so a joined name must be copied before the next join. The
 * package folder must be set before a logical name is built, which is why the script functions
 * that take a package name prepare it first.
 */
#include "puzzle/board/BubbleGlobal.h"

#include <filesystem>
#include <system_error>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "engine/AssetPath.h"
#include "host/PathCheck.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using BubbleData::PACKAGE;

constexpr std::string_view kPackageSuffix = "_package";
constexpr std::string_view kPackageExtension = ".json";

// The stem of a loose file in `folder` (a logical folder ending in '/') named `leaf` +
// ".json" ignoring the letter case of `leaf`; the first in name order when several match.
std::optional<std::string> FindLooseIgnoringCase(std::string_view folder, std::string_view leaf) {
    // With an error code the directory calls do not throw: a folder that is missing or cannot be
    // read ends the loop and gives no match.
    std::error_code ec;
    std::optional<std::string> best;
    for (fs::directory_iterator it(AssetBundleUri::m_dir_res() + std::string(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(kPackageExtension)) continue;
        // "Novice_Package.json" has 19 characters and the extension 5, so the stem is the first
        // 14, "Novice_Package".
        const std::string_view stem = std::string_view(name).substr(0, name.size() - kPackageExtension.size());
        if (!engine::AssetPath::EqualsIgnoreCase(stem, leaf) || !it->is_regular_file(ec)) continue;
        // Directory order is unspecified, so keeping the smallest stem makes the choice the same
        // on every run.
        if (!best || stem < *best) best = std::string(stem);
    }
    return best;
}

// The package text: the loose override file wins (of the lower-case name, else of a name
// that matches it ignoring case, as the level editor may have written it), then the
// catalogue. Every name reaches the file system through the content layer's path rule.
std::optional<std::string> LoadPackageText(const std::string& logical) {
    std::string file = logical;
    // The name is checked before it becomes part of a file path; a refused name skips the loose
    // lookup and goes to ABLoadText as it is.
    if (AssetBundleUri::mIsExistsRes() && host::PathCheck::IsSafeRelative(logical + std::string(kPackageExtension))) {
        std::error_code ec;
        if (!fs::is_regular_file(AssetBundleUri::m_dir_res() + logical + std::string(kPackageExtension), ec)) {
            // For "bubble-package/novice_package" the slash is at 14, so the folder is the first
            // 15 characters and the leaf the rest. Without a slash, npos + 1 wraps to 0: the
            // folder is empty and the leaf is the whole name.
            const size_t slash = logical.rfind('/');
            const std::string_view folder = std::string_view(logical).substr(0, slash + 1);
            const std::string_view leaf = std::string_view(logical).substr(slash + 1);
            if (auto stem = FindLooseIgnoringCase(folder, leaf)) file = std::string(folder) + *stem;
        }
    }
    return AssetBundleManager::ABLoadText(file, kPackageExtension);
}

// Changes A to Z alone and does not depend on the locale; the bytes of multi-byte UTF-8 characters
// stay as they are.
void LowerAscii(std::string& text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
}

}  // namespace

// ---- Script functions ----------------------------------------------------------------

namespace lib {
namespace {

int GetPackageName(lua_State*) { return LuaRgsHelper::Put(std::string_view(BubbleGlobal::mPackageName)); }

// Takes a 1-based script number, unlike PACKAGE::IsValidLevel, which takes a 0-based index. With
// 20 levels, 1 to 20 are valid; 0 is valid just for an empty package.
int IsValidLevel(lua_State*) {
    const int32_t n = LuaRgsHelper::Get<int32_t>(1);
    const int32_t count = BubbleGlobal::mPackage->GetCount();
    return LuaRgsHelper::Put((n >= 1 && n <= count) || (n == 0 && count == 0));
}

int IsValidPackage(lua_State*) {
    BubbleGlobal::PreparePackage();
    return LuaRgsHelper::Put(
        AssetBundleManager::Exists(BubbleGlobal::PackageLogicalName(LuaRgsHelper::Get<std::string>(1))));
}

// Creates no package object: it sets the package folder if that is empty and leaves the current
// package alone.
int CreatePackage(lua_State*) {
    BubbleGlobal::PreparePackage();
    return 0;
}

int LoadPackage(lua_State*) {
    BubbleGlobal::PreparePackage();
    BubbleGlobal::LoadPackage(LuaRgsHelper::Get<std::string>(1));
    return 0;
}

// The field's address is a template argument, so one body gives a separate plain function per
// counter. The number is stored without a range check.
template <int32_t* Field>
int SetCount(lua_State*) {
    *Field = LuaRgsHelper::Get<int32_t>(1);
    return 0;
}

}  // namespace
}  // namespace lib

const std::string& BubbleGlobal::JoinNameBuffer() {
    static std::string joined;
    joined.clear();
    for (const std::string& part : mNameBuffer) joined += part;
    return joined;
}

void BubbleGlobal::PreparePackage() {
    if (m_dir_package.empty()) m_dir_package = cPackageFolder;
}

std::string BubbleGlobal::PackageLogicalName(std::string_view packageName) {
    mNameBuffer[0] = m_dir_package;
    mNameBuffer[1] = packageName;
    mNameBuffer[2] = kPackageSuffix;
    // A copy, because the name is lower-cased in place and the next join overwrites the shared
    // buffer. "NOVICE" becomes "bubble-package/novice_package".
    std::string logical = JoinNameBuffer();
    LowerAscii(logical);
    return logical;
}

void BubbleGlobal::LoadPackage(std::string_view packageName) {
    BubbleData::LevelList levels;
    try {
        if (std::optional<std::string> text = LoadPackageText(PackageLogicalName(packageName))) {
            levels = BubbleData::Json::Deserialize(*text);
        }
    } catch (const std::system_error& e) {
        // A file that went away while it was read counts as missing; anything else is the caller's.
        if (e.code() != std::errc::no_such_file_or_directory) throw;
        FWDebugUtil::Exception(e);
        levels.clear();
    }
    // Built apart from the current package: an exception above leaves the old package and name in
    // place, and holders of the old package keep its levels.
    auto package = std::make_shared<PACKAGE>();
    package->levels = std::move(levels);
    // Overwrites the number read from the file with the 0-based position, so script level 1 has
    // num 0.
    for (int32_t i = 0; i < package->GetCount(); ++i) package->levels[i]->num = i;
    mPackage = std::move(package);
    // The name is kept as the caller wrote it, not lower-cased.
    mPackageName = packageName;
}

// Position is not compared. Two null pointers are not the same bubble.
bool BubbleGlobal::IsSameBubble(const BubbleData::Bubble* left, const BubbleData::Bubble* right) {
    return left && right && left->t == right->t && left->c == right->c;
}

void BubbleGlobal::Register(lua_State* state) {
    // This local does not hide the namespace of the same name: before "::" a name is looked up
    // among namespaces and types, not variables.
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("GetPackageName", lib::GetPackageName);
    LuaRgsHelper::FunctionX("IsValidLevel", lib::IsValidLevel);
    LuaRgsHelper::FunctionX("IsValidPackage", lib::IsValidPackage);
    LuaRgsHelper::FunctionX("CreatePackage", lib::CreatePackage);
    LuaRgsHelper::FunctionX("LoadPackage", lib::LoadPackage);
    LuaRgsHelper::FunctionX("SetBombItemCount", lib::SetCount<&BombItemCount>);
    LuaRgsHelper::FunctionX("SetRocketItemCount", lib::SetCount<&RocketItemCount>);
    LuaRgsHelper::FunctionX("SetRainbowItemCount", lib::SetCount<&RainbowItemCount>);
    LuaRgsHelper::FunctionX("SetSilverKeyNum", lib::SetCount<&SilverKeyCount>);
    LuaRgsHelper::FunctionX("SetGameLevelIndex", lib::SetCount<&LevelIndex>);
}

void BubbleGlobal::Reset() {
    mPackage = std::make_shared<PACKAGE>();
    mPackageName = cDefaultPackageName;
    m_dir_package = cPackageFolder;
    LevelIndex = 1;
    BombItemCount = RocketItemCount = RainbowItemCount = SilverKeyCount = 0;
}

}  // namespace quillon
