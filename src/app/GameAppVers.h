// The version configuration and the first-run check. The small version package
// "vers-config.lumo3" (one copy shipped in the application package, one the hot update
// may leave in the update folder) yields the route entry of this build, the update
// screen's texts and the update script; the update folder's copy counts only when its
// signature verifies, and it wins name by name over the shipped copy. Three preference
// keys tie downloaded content to an application version: a new version wipes the
// downloaded packages and bundles and forgets the content version. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/MBLocalization.h"
#include "engine/Application.h"
#include "engine/Routine.h"

namespace quillon {

class GameAppVers {
public:
    static constexpr std::string_view mPrefsAppVer = "korvenalAppVer";
    static constexpr std::string_view mPrefsClientVer = "korvenalClientVer";
    static constexpr std::string_view mPrefsBaseRes = "korvenalBaseRes";
    static constexpr std::string_view kVersPackage = "vers-config.lumo3";

    // The whole route table and this build's entry; null until read.
    static inline nlohmann::json mAllCfg;
    static inline nlohmann::json mRouteCfg;
    static inline std::optional<MBLocalization::TextArray> mVersTexts;
    static inline std::string mVersl10nName = "en_us";

    // The language of the update texts for a system language: "zh_cn" for the Chinese
    // ones, "ja_jp" for Japanese, else "en_us"; the updater's logo follows it too.
    static std::string_view LanguageName(engine::SystemLanguage language);
    // Chooses the language, reads the version package and selects the route entry; true
    // when the entry is set.
    static bool LoadConfig();
    // The update screen's text for `l10nId`, or the id itself.
    static std::string GetLocaleText(std::string_view l10nId);
    // A setting of the route entry: none without an entry; "" for a missing member or one
    // that is not a text; none for an empty text.
    static std::optional<std::string> GetConfig(std::string_view key);
    static void CheckFirstRun();
    static void StartUpdate();
    static void PreloadUpdateBundle();
    // Clears a running game before the updater starts again in the same process.
    static engine::Routine UnloadAll();

    // Forgets what LoadConfig read (tests).
    static void Reset();

private:
    // Deletes the downloaded files; false (logged) when a step failed.
    static bool DeleteAllFiles(bool withVers);
};

}  // namespace quillon
