/*
 * Reads the version package and keeps what the start and the updater need from it: the route
 * settings for this build's sign, the update texts and the update script. LoadConfig fills that
 * static state, and GetConfig and GetLocaleText answer from it afterwards. CheckFirstRun guards
 * the downloaded files, wiping them when the stored app version differs from the running one.
 * UnloadAll takes the running game down over several frames so that the load sequence can be run
 * again, and Reset forgets the loaded configuration.
 */
#include "app/GameAppVers.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GameGlobal.h"
#include "app/GameUpdater.h"
#include "app/UTF8.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetSignature.h"
#include "content/HTTPWrapMgr.h"
#include "content/Lumo3AssetInfoMap.h"
#include "content/PkgFunctions.h"
#include "content/SceneLoad.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "platform/qv_gameware.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRouteEntry = "update/clicfg";
constexpr std::string_view kScriptEntry = "update/updateScript";
constexpr std::string_view kEnglish = "en_us";

// For example, "ja_jp" gives "update/l10n/ja_jp/text/update".
std::string TextsEntry(std::string_view language) { return "update/l10n/" + std::string(language) + "/text/update"; }

// The opened copies of the version package and their entries, the first copy winning.
struct VersPackage {
    // An entry's `mSourceData` is an index into this vector, so its order must not change once the
    // entries are loaded.
    std::vector<PackageInfo> packages;
    Lumo3AssetInfoMap entries;

    // The entry's whole content as UTF-8 text; none when missing or unreadable, "" when
    // the bytes are not UTF-8.
    std::optional<std::string> ReadText(std::string_view name) const {
        const std::shared_ptr<Lumo3AssetInfo>* found = entries.find(name);
        // The range check guards the index into `packages` below.
        if (!found || (*found)->mSourceData >= packages.size()) return std::nullopt;
        const Lumo3AssetInfo& info = **found;
        uint8_t* raw = nullptr;
        // A negative size means failure and gives none, while zero gives an empty text. The buffer
        // goes back through destroyBuffer on each path, after its bytes have been copied.
        const int32_t size = PkgFunctions::getFileContent(packages[info.mSourceData].handle, info.mFileData, raw);
        if (size < 0) {
            PkgFunctions::destroyBuffer(raw);
            return std::nullopt;
        }
        std::string text;
        if (size > 0 && raw) {
            const std::span<const uint8_t> bytes(raw, static_cast<size_t>(size));
            // The conversion serves only as a validity test; the text keeps the original bytes.
            if (!Zuzud::UTF8::Utf8ToString(bytes).empty()) text.assign(reinterpret_cast<const char*>(raw), bytes.size());
        }
        PkgFunctions::destroyBuffer(raw);
        return text;
    }

    // The handles are closed before the package system lets go of everything. This runs as
    // ReadVersPackage returns, by which time the texts and script have been copied out.
    ~VersPackage() {
        for (const PackageInfo& p : packages) PkgFunctions::closePkg(p.handle);
        PkgFunctions::releaseAllPkg();
    }
};

// The route text, with the update texts and the update script taken on the way.
std::optional<std::string> ReadVersPackage(std::string_view language) {
    PkgFunctions::initPkgSystem(qv_gameware::dataPath);
    VersPackage vers;
    const std::string updateCopy = AssetBundleUri::m_dir_update() + std::string(GameAppVers::kVersPackage);
    std::error_code ec;
    // An empty update folder is ruled out first, since the path would then be the bare package
    // name, looked up in the working directory. The error-code overload makes an unreadable path
    // count as absent instead of throwing.
    if (!AssetBundleUri::m_dir_update().empty() && fs::is_regular_file(updateCopy, ec)) {
        // Downloaded code: only a copy signed with the deployment's key counts.
        std::string why;
        if (!AssetSignature::VerifyUpdateFile(updateCopy, why)) {
            FWDebugUtil::LogError("[GameAppVers] unverified version package left out : {0} ({1})", updateCopy, why);
        } else if (auto info = AssetBundleManager::OpenPkg(updateCopy)) {
            vers.packages.push_back(std::move(*info));
        }
    }
    // The shipped copy goes in after the downloaded one, which gives the download precedence. With
    // both present they have indices 0 and 1; without a usable download the shipped copy is 0.
    if (auto info = AssetBundleManager::OpenPkgInAssets(std::string(GameAppVers::kVersPackage))) {
        vers.packages.push_back(std::move(*info));
    }
    for (size_t i = 0; i < vers.packages.size(); ++i) {
        // The index passed here is the one ReadText later uses to pick the package handle.
        AssetBundleManager::LoadPkg(vers.entries, vers.packages[i], static_cast<int32_t>(i));
    }

    // A missing or empty script entry leaves any earlier `scriptFile` in place.
    if (std::optional<std::string> script = vers.ReadText(kScriptEntry); script && !script->empty()) {
        GameUpdater::scriptFile = std::vector<uint8_t>(script->begin(), script->end());
    }
    std::optional<std::string> route = vers.ReadText(kRouteEntry);
    const std::optional<std::string> english = vers.ReadText(TextsEntry(kEnglish));
    std::optional<std::string> local;
    // English is read as the base text in any case, so it is not read twice when it is also the
    // chosen language.
    if (language != kEnglish) local = vers.ReadText(TextsEntry(language));
    GameAppVers::mVersTexts = MBLocalization::LoadTextArray(english, local);
    return route;
}

// Files (not folders) directly in `dir`, in name order so that the log is stable.
std::vector<std::string> ListFiles(const std::string& dir) {
    std::vector<std::string> files;
    // The list is complete before the callers delete anything, so no folder changes while it is
    // being walked. A folder that cannot be opened throws, and DeleteAllFiles catches that.
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (!e.is_directory()) files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: a name shorter than the suffix would make the unsigned
    // difference wrap to a huge position.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void DeleteFile(const std::string& path) {
    FWDebugUtil::LogNote("[GameAppVers]delete file path, {0}", path);
    // This overload throws when the removal fails, which the callers rely on to notice it. A file
    // that is already gone is not an error.
    fs::remove(path);
}

}  // namespace

// The three Chinese settings share one text set, and a language without its own falls back to
// English. The views point at literals, so they stay valid.
std::string_view GameAppVers::LanguageName(engine::SystemLanguage language) {
    switch (language) {
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified:
        case engine::SystemLanguage::ChineseTraditional: return "zh_cn";
        case engine::SystemLanguage::Japanese: return "ja_jp";
        default: return kEnglish;
    }
}

bool GameAppVers::LoadConfig() {
    const std::string_view language = LanguageName(engine::Application::systemLanguage());
    mVersl10nName = std::string(language);
    // Texts and script are stored during this call, even if the route then turns out to be
    // missing. In that case the function returns before touching `mAllCfg` and `mRouteCfg`.
    const std::optional<std::string> route = ReadVersPackage(language);
    if (!route) {
        FWDebugUtil::LogError("load update config failed.");
        return false;
    }
    mRouteCfg = nullptr;
    // Exceptions are turned off, so malformed text comes back as a discarded value. The empty text
    // that ReadText gives for bytes that are not UTF-8 ends up here as well.
    mAllCfg = nlohmann::json::parse(*route, nullptr, false);
    if (mAllCfg.is_discarded() || mAllCfg.is_null()) {
        mAllCfg = nullptr;
        FWDebugUtil::LogError("包内clicfg.txt解析json失败 !!!");
        return false;
    }
    const std::string& sign = AssetBundleUri::m_app_sign();
    // The sign "Noname" looks up the section "Dev"; other signs are used as they stand. A section
    // that is absent leaves `mRouteCfg` null and the load fails.
    const std::string key = sign == "Noname" ? "Dev" : sign;
    if (mAllCfg.is_object()) {
        if (const auto it = mAllCfg.find(key); it != mAllCfg.end()) mRouteCfg = *it;
    }
    if (mRouteCfg.is_null()) {
        FWDebugUtil::LogError("RouteCfg == null   SignName:{0}", sign);
        return false;
    }
    return true;
}

std::string GameAppVers::GetLocaleText(std::string_view l10nId) {
    return MBLocalization::Find(mVersTexts ? &*mVersTexts : nullptr, l10nId);
}

// An absent key and an unusable value give different answers. With {"a":"x","b":3,"c":""}, "a"
// gives "x", "b" and "c" give none, and "d" gives an empty string. Without a route the answer is
// none for any key.
std::optional<std::string> GameAppVers::GetConfig(std::string_view key) {
    if (mRouteCfg.is_null()) return std::nullopt;
    const auto it = mRouteCfg.find(key);
    if (it == mRouteCfg.end()) return std::string();
    if (!it->is_string()) {
        FWDebugUtil::LogError("JsonData.AsString The key not a string");
        return std::nullopt;
    }
    std::string text = it->get<std::string>();
    if (text.empty()) return std::nullopt;
    return text;
}

void GameAppVers::CheckFirstRun() {
    FWDebugUtil::LogNote("[GameAppVers]checkFirstRun");
    const std::string appVersion = AssetBundleUri::appVersion();
    // On an unchanged version the two folders are only verified, and a failure there is logged
    // without stopping the start.
    if (engine::PlayerPrefs::GetString(mPrefsAppVer) == appVersion) {
        try {
            AssetBundleUri::VerifyDir(AssetBundleUri::m_dir_update());
            AssetBundleUri::VerifyDir(AssetBundleUri::m_dir_vers());
        } catch (const std::exception& e) {
            FWDebugUtil::Exception(e);
        }
        return;
    }
    FWDebugUtil::LogNote("[GameAppVers]checkFirstRun Delete All Files");
    // A failed wipe keeps the old version, so the next start wipes again.
    if (!DeleteAllFiles(true)) return;
    // The three preferences change only after a successful wipe, so a recorded version implies
    // that the old files were cleared for it.
    engine::PlayerPrefs::SetString(mPrefsAppVer, appVersion);
    engine::PlayerPrefs::DeleteKey(mPrefsClientVer);
    engine::PlayerPrefs::DeleteKey(mPrefsBaseRes);
}

// Failures weigh differently by kind. A ".bytes" or ".lumo3" file that cannot be removed ends the
// wipe with false, while other files in the update folder are logged and passed over. Given
// a.lumo3, b.bytes and c.txt, the order is b.bytes, a.lumo3, c.txt.
bool GameAppVers::DeleteAllFiles(bool withVers) {
    try {
        const std::string& update = AssetBundleUri::m_dir_update();
        const std::string& vers = AssetBundleUri::m_dir_vers();
        AssetBundleUri::VerifyDir(update);
        AssetBundleUri::VerifyDir(vers);
        const std::vector<std::string> files = ListFiles(update);
        for (const std::string_view ext : {std::string_view(".bytes"), std::string_view(".lumo3")}) {
            for (const std::string& f : files) {
                if (EndsWith(f, ext)) DeleteFile(f);
            }
        }
        for (const std::string& f : files) {
            if (EndsWith(f, ".bytes") || EndsWith(f, ".lumo3")) continue;
            try {
                DeleteFile(f);
            } catch (const std::exception& e) {
                FWDebugUtil::LogError("[GameAppVers] delete file error, {0}", f);
                FWDebugUtil::Exception(e);
            }
        }
        if (withVers) {
            // The version files go last, and a failure among them also makes the result false.
            for (const std::string& f : ListFiles(vers)) DeleteFile(f);
        }
        return true;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("[GameAppVers]delete file error！！！");
        FWDebugUtil::Exception(e);
        return false;
    }
}

// Cleaning comes first so that the updater does not start on files left by another app version.
void GameAppVers::StartUpdate() {
    CheckFirstRun();
    GameUpdater::Init();
}

void GameAppVers::PreloadUpdateBundle() {
    if (LoadConfig()) GameUpdater::PreloadUpdateBundle();
}

engine::Routine GameAppVers::UnloadAll() {
    // Lowered before the first yield so that GameApp's fixed step stops sweeping the UI while it
    // is being taken down.
    GameGlobal::IsAppStarted = false;
    GlobalTimer::Unload();
    co_yield nullptr;
    if (SceneLoad::mScene0) {
        FWDebugUtil::LogNote("QuillonUpdater.UnloadAll: waiting for Unload Scene");
        // The routine waits here until the scene's own unload has ended, and only then takes away
        // the services below.
        co_yield SceneLoad::UnloadRoutine();
    }
    try {
        // A throw here is logged and the unload carries on, since stopping halfway would leave the
        // modules below in place.
        HTTPWrapMgr::Destroy();
    } catch (const std::exception& e) {
        FWDebugUtil::Exception(e);
    }
    co_yield CoroutineTool::WaitForUnloadUnusedAssets();
    // The restarted load sequence must find the script modules, the loader and the
    // catalogue gone, or it would skip building them again.
    LuaToAddonMgr::Unload();
    AssetBundleWorker::Reset();
    AssetBundleManager::Free();
    // Stopped for good: the restarted sequence attaches a running timer in its place.
    if (GlobalTimer* timer = GlobalTimer::instance.get()) engine::Object::Destroy(timer);
    co_yield nullptr;
}

// Returns to the state before LoadConfig: GetConfig gives none and the language is English again.
// The update script is dropped too, because it came from the same package.
void GameAppVers::Reset() {
    mAllCfg = nullptr;
    mRouteCfg = nullptr;
    mVersTexts.reset();
    mVersl10nName = std::string(kEnglish);
    GameUpdater::scriptFile.reset();
}

}  // namespace quillon
