// Where things live on the device: the application package file, the writable
// persistent folder and the content folders under it, the identity texts of this build
// and the content version. Every value is worked out once, on first use of any member,
// and stays for the process (tests may `Reset`), but for whether the resource folder
// exists, which a writer that makes the folder has tested again.
//
// The external update folder "/sdcard/korv/" replaces `update/` only when the developer
// setting "dev_sdcard_update" is on (default off) and the folder exists at set-up: in a
// release build nothing outside the app's own folder can supply downloaded content.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

class AssetBundleUri {
public:
    static constexpr std::string_view kExternalUpdateFolder = "/sdcard/korv";
    static constexpr std::string_view kDevExternalUpdateSetting = "dev_sdcard_update";

    // The folders end with "/".
    static const std::string& mAppDataPath() { return Get().appDataPath; }
    static const std::string& mPersistentDataPath() { return Get().persistentDataPath; }
    static const std::string& m_dir_root() { return Get().root; }
    static const std::string& m_dir_update() { return Get().update; }
    static const std::string& m_dir_vers() { return Get().vers; }
    static const std::string& m_dir_res() { return Get().res; }
    static const std::string& m_dir_cache() { return Get().cache; }
    static const std::string& m_dir_cfg() { return Get().cfg; }
    static bool mIsExistsRes() { return Get().existsRes; }
    // Tests the resource folder again, for a writer that has just made it (the level
    // editor's package writer). Main thread, as the flag's readers are.
    static void RefreshExistsRes();
    static const std::string& m_app_platform() { return Get().platform; }
    static const std::string& m_app_sign() { return Get().sign; }
    static const std::string& m_app_maker() { return Get().maker; }
    // Switch of the loaders' timing warnings; nothing turns it on.
    static inline bool mIsWarnEnable = false;

    static const std::string& dataPath() { return Get().appDataPath; }
    static const std::string& persistentDataPath() { return Get().persistentDataPath; }
    // Asks the engine on every call.
    static std::string GetPersistentDataPath();
    static std::string MakeRootPath();
    // The content version: the stored one, else one made from the application version
    // (third part plus 1) and stored.
    static std::string currentVersion();
    static std::string appVersion();

    // Asks the host activity to copy the image file into the device gallery.
    static void SaveImg2Gallery(std::string_view file);
    // Creates `dir` and every missing folder above it, outermost first; true, or the
    // file-system error (std::filesystem::filesystem_error) when a folder cannot be made.
    static bool VerifyDir(std::string_view dir);
    static bool VerifyFileDir(std::string_view file);

    // Forgets the set-up so that the next use works it out again from the engine (tests).
    // `externalUpdateFolder` stands in for "/sdcard/korv".
    static void Reset(std::string_view externalUpdateFolder = kExternalUpdateFolder);
    // Plays a build of another sign until the next `Reset` (tests).
    static void set_app_sign(std::string_view sign) { Mutable().sign = sign; }

private:
    friend class AssetBundleManager;

    struct Paths {
        std::string appDataPath;
        std::string platform;
        std::string sign;
        std::string maker;
        std::string persistentDataPath;
        std::string root;
        std::string update;
        std::string vers;
        std::string res;
        std::string cache;
        std::string cfg;
        bool existsRes = false;
    };

    static const Paths& Get() { return Mutable(); }
    static Paths& Mutable();
    static void SetUp(Paths& p);
    // No update folder any more (AssetBundleManager::Clear).
    static void ClearUpdateFolder() { Mutable().update.clear(); }
};

}  // namespace quillon
