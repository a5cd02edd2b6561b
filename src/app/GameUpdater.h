// The hot-update screen that comes before the game in Updater mode. The screen, its
// update script and an optional extra script come from the engine bundle
// "game_update.bytes" (the update folder's copy only when its signature verifies, else
// the one in the application package). The scripts run in a small script state of
// their own, with lua-cjson and the function table `zelaux`, and answer through the
// global `onDownloadFinished`, asked once per fixed step: a function is run and the
// question asked again, 0 goes on to the game (the bar moves to the halfway mark, the
// load sequence starts and the bar follows the first scene load), 1 runs the scripts
// again after 0.5 s, anything else leaves the screen as it is. The scripts' own
// diagnostics (their `print`, load and run errors) are not logged. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "toolkit/EventList.h"
#include "toolkit/Label.h"
#include "toolkit/ProgressBar.h"

namespace bridge {
class ScriptState;
}

namespace quillon {

// The preloaded update bundle.
struct GxWrapBundleInfo {
    std::string uri;                                      // where it was loaded from
    engine::Ref<engine::AssetBundle> bundle;              // null when it did not load
    std::shared_ptr<engine::AssetBundleRequest> request;  // the load of all its assets, or null
};

class GameUpdater : public engine::Behaviour {
    ENGINE_TYPE(GameUpdater, engine::Behaviour, "")
public:
    static constexpr std::string_view kBundleName = "game_update.bytes";
    static constexpr std::string_view kScreenAsset = "GameUpdater.prefab";
    static constexpr std::string_view kScreenName = "GameUpdater";
    static constexpr std::string_view kScriptAsset = "updateScript";
    static constexpr std::string_view kExtraScriptAsset = "extraScriptName";

    // Taken (and cleared) when the screen is created.
    static inline std::unique_ptr<GxWrapBundleInfo> mUpdateBundleInfo;
    // The update bundle while the screen lives.
    static inline engine::Ref<engine::AssetBundle> mBundleUpdater;
    // The update script: the version package's, replaced by the bundle's when it has one.
    static inline std::optional<std::vector<uint8_t>> scriptFile;
    static inline std::optional<std::vector<uint8_t>> extraScript;
    static inline int updaterLoadCount = 0;
    static inline engine::Ref<GameUpdater> mInstance;
    static inline std::shared_ptr<bridge::ScriptState> mBindLuaState;

    // Set in the screen's template.
    engine::Ref<toolkit::Label> m_VersionLabel;
    engine::Ref<toolkit::Label> m_ProgressText;
    engine::Ref<toolkit::Label> m_PromptTitle;
    engine::Ref<toolkit::ProgressBar> m_ProgressBar;
    engine::Ref<engine::GameObject> m_LOGO_zh;
    engine::Ref<engine::GameObject> m_LOGO_us;
    engine::Ref<engine::GameObject> m_LOGO_jp;

    static void DescribeFields(engine::FieldList& fields);
    // The screen's component classes for templates ("Quillon.GameUpdater",
    // "Quillon.ButtonCallLua"); called before the bundle's template loads.
    static void RegisterClasses();

    // Opens the update bundle and starts loading all its assets in the background.
    static void PreloadUpdateBundle();
    // Starts the updater on the root object.
    static void Init();
    // Hands a dialog button's name to the update script's `onDialogButtonClick`.
    static void DialogButtonClick(std::string_view functionName);

    // Runs the update scripts (again) and asks them for their answer.
    void SendVoidOpRetryUpdate();
    // Leaves the updater for the game.
    void SendVoidOpSwitch2Game();
    // The progress text follows the bar.
    void OnProgressChange();

    // Back to the state before the first start: the screen, the bundles and the script
    // state go (tests).
    static void Reset();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Routine UpdaterWrap();
    static void CreateScreen();
    static void DisposeState();
    engine::Routine CoroutineGameUpdater();
    engine::Routine Waiting2Retry();
    engine::Routine Waiting2Game();
    engine::Routine Waiting2Glue();
    // Loads the scripts onto the state's stack above the message handler.
    void LoadScripts();
    // Raises the bar from `from` by tenths, one every 0.05 s, `steps` times.
    engine::Routine RaiseBar(float from, int steps);
    void SetBar(float value);
    void DestroyScreen();

    // Where the message handler of this run's calls sits on the state's stack; 0 when the
    // scripts did not load.
    int mTraceback = 0;
    std::shared_ptr<toolkit::EventEntry> mOnBarChange;
};

}  // namespace quillon
