/*
 * Carries the game from the engine's callbacks into its services and back out again. Awake builds
 * what later steps lean on, and Start then acts on `gamePlay`: Develop reads the version
 * configuration there, while Updater has already read it in Awake. From then on
 * `GameGlobal::IsAppStarted`, set by the load sequence, gates the periodic UI sweep. Shutdown can
 * arrive as a quit or as a plain destruction of the root, and `GameGlobal::IsAppExit` keeps the
 * second from repeating the first.
 */
#include "app/GameApp.h"

#include <filesystem>

#include "app/FWDebugUtil.h"
#include "app/GameAppLoad.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "app/GameUpdater.h"
#include "app/LowMemoryManager.h"
#include "app/TcpClient.h"
#include "content/AssetBundleManager.h"
#include "content/HTTPWrapMgr.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "platform/CloudAnalyticsMgr.h"
#include "platform/ConsentGDPRMgr.h"
#include "platform/MobileAdsMgr.h"
#include "platform/iap.h"
#include "platform/qv_gameware.h"
#include "tween/Tweens.h"
#include "ui/FlowTexture.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {
constexpr uint32_t kSweepEveryFixedSteps = 30;
constexpr int kTweenCapacity = 1000;
constexpr int kSequenceCapacity = 400;
}  // namespace

// The first call latches the start tick for good. Awake calls it early so that zero falls near
// launch, not at whichever later caller first asks for the time.
uint32_t GameApp::mStartTickCount() {
    static const uint32_t start = engine::Time::TickCount();
    return start;
}

// Unsigned subtraction stays right when the 32-bit counter wraps: a start of 0xFFFFFFF0 and a
// current tick of 0x10 give 32. The signed result turns negative after about 24.8 days, so compare
// differences rather than absolute values.
int32_t GameApp::GetTickCount() { return static_cast<int32_t>(engine::Time::TickCount() - mStartTickCount()); }

engine::GameObject* GameApp::GetRootObject() {
    GameApp* app = mInstance.get();
    return app ? app->gameObject() : nullptr;
}

void GameApp::Awake() {
    // Set before anything else because GetRootObject and the load sequence reach the root through
    // it.
    mInstance = this;
    mStartTickCount();
    engine::Random::InitState(static_cast<int32_t>(engine::Time::TickCount()));
    engine::Application::set_targetFrameRate(GameGlobal::FPS);
    engine::Application::set_backgroundLoadingPriority(engine::ThreadPriority::High);

    // Takes the folder that holds the data path, so "/x/app/data" gives "/x/app/base.apk". It must
    // be set before LoadConfig below, which opens the package system on this path.
    const std::string folder = std::filesystem::path(engine::Application::dataPath()).parent_path().string();
    qv_gameware::dataPath = folder + "/base.apk";

    tween::Tweens::Init(true, true, tween::LogBehaviour::Verbose);
    tween::Tweens::SetTweensCapacity(kTweenCapacity, kSequenceCapacity);
    LowMemoryManager::Load(gameObject());
    GM_TOOL::TcpClient::Load(gameObject());
    FWDebugUtil::LogNote("GameApp Awake");
    HTTPWrapMgr::Create();

    // A configuration that fails to load only leaves out the preload; Start still initialises the
    // updater.
    if (gamePlay == GameChoose::Updater) {
        if (GameAppVers::LoadConfig()) GameUpdater::PreloadUpdateBundle();
    }
}

void GameApp::Start() {
    switch (gamePlay) {
        case GameChoose::Develop:
            // The sequence starts only on a loaded configuration; otherwise the reason is recorded
            // and no load routine is made.
            if (GameAppVers::LoadConfig()) {
                GameAppLoad::StartLoad();
            } else {
                StartFailed("the version configuration did not load");
            }
            break;
        case GameChoose::Updater:
            GameAppVers::CheckFirstRun();
            GameUpdater::Init();
            break;
        case GameChoose::Browse:
            break;
    }
}

void GameApp::Update() {
    const engine::RuntimePlatform p = engine::Application::platform();
    if (p != engine::RuntimePlatform::Android && p != engine::RuntimePlatform::WindowsEditor &&
        p != engine::RuntimePlatform::OSXEditor) {
        return;
    }
    using engine::Input;
    using engine::KeyCode;
    // Several of these keys going down in one frame still raise a single event.
    if (Input::GetKeyDown(KeyCode::Home) || Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Menu)) {
        OrlUI2DParent::CallOnEvent("ZANTIVO_GAMEQUIT");
    }
}

void GameApp::FixedUpdate() {
    // Steps before the start are not counted, so the first sweep comes on the 30th fixed step
    // after the flag turns true, and then on each 30th.
    if (!GameGlobal::IsAppStarted) return;
    ++gFixedTickCnt;
    if (gFixedTickCnt % kSweepEveryFixedSteps == 0) {
        gFixedTickCnt = 0;
        OrlUI2DParent::gc();
    }
}

void GameApp::OnApplicationQuit() {
    // Raised first so that an OnDestroy following the quit skips its own shutdown.
    GameGlobal::IsAppExit = true;
    HTTPWrapMgr::Destroy();
    CloudAnalyticsMgr::ReleaseApp();
    GameAppLoad::Teardown();
}

void GameApp::OnDestroy() {
    if (!GameGlobal::IsAppExit) {
        HTTPWrapMgr::Destroy();
        GameAppLoad::Teardown();
    }
}

void GameApp::StartFailed(std::string_view what) {
    if (mStartFailure.empty()) mStartFailure = what;
}

// The load sequence calls this inside its try block: a throw from one set-up skips those after it
// and is recorded as the start failure.
void GameApp::PreIAPDoInit() {
    iap::Init();
    ConsentGDPRMgr::Init();
    CloudAnalyticsMgr::Init();
    MobileAdsMgr::Init();
}

void GameApp::PreQualityDoInit() {
    engine::QualitySettings::set_vSyncCount(1);
    engine::Application::set_targetFrameRate(GameGlobal::FPS);
    engine::Application::set_runInBackground(true);
    engine::Screen::set_sleepTimeout(engine::Screen::SleepTimeoutNeverSleep);
}

bool GameResident::LoadToGame() {
    LETTERART_1002 = AssetBundleManager::Load(gURI_LETTERART_1002);
    LETTERART_2002 = AssetBundleManager::Load(gURI_LETTERART_2002);
    LETTERART_TTF_JP = AssetBundleManager::Load(gURI_LETTERART_TTF_JP);
    LETTERART_TTF_US = AssetBundleManager::Load(gURI_LETTERART_TTF_US);
    LETTERART_TTF_ZH = AssetBundleManager::Load(gURI_LETTERART_TTF_ZH);
    BRISKO_2001 = AssetBundleManager::Load(gURI_BRISKO_2001);
    BRISKO_2001_Gray = AssetBundleManager::Load(gURI_BRISKO_2001_Gray);
    // The references are not checked here, so true means only that the loads were attempted.
    return true;
}

// The seven references filled by LoadToGame are left as they are.
void GameResident::Unload() { FlowTexture::gFLOWLIGHT.reset(); }

}  // namespace quillon
