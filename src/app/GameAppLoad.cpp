/*
 * Runs the start as a coroutine that shares ownership of its GameAppLoad with `mInstance`, so
 * dropping one reference does not pull the object from under the other. Scripts steer it through
 * the static AppLoad functions, which find the running sequence in `mInstance` and fall back to a
 * plain answer when there is none. They post asset requests, poll for their completion and install
 * the ticker that decides when the start is over. Finish then detaches the sequence and raises the
 * started flag, while Teardown covers a start cut short.
 */
#include "app/GameAppLoad.h"

#include <exception>
#include <functional>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/AssetPoolSprite.h"
#include "content/PrefabManager.h"
#include "content/Request.h"
#include "data/MBLoadAssistor.h"
#include "data/MBLocalization.h"
#include "engine/Time.h"
#include "host/SocialSdk.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/TouchInputProvider.h"

namespace quillon {
namespace {
// Both capacities only save reallocations; the vectors may grow past them.
constexpr size_t kRequestInfosCapacity = 100;
constexpr size_t kTickerResultsCapacity = 8;

// Made once and handed to every initialisation of the SDK.
const host::SocialSdk::InitDelegate& OnSocialInitComplete() {
    static const host::SocialSdk::InitDelegate fn = [] {
        // Completion alone does not mean success, so the state is asked again before the app is
        // activated.
        if (host::SocialSdk::IsInitialized()) {
            host::SocialSdk::ActivateApp();
        } else {
            FWDebugUtil::LogNote("Failed to Initialize the Social SDK");
        }
    };
    return fn;
}

// The SDK covers the game with its own screens; the game stands still meanwhile.
const host::SocialSdk::VisibilityDelegate& OnSocialVisibilityChanged() {
    static const host::SocialSdk::VisibilityDelegate fn = [](bool isGameShown) {
        // Showing the game again sets the scale to 1, not to whatever it was before the SDK's
        // screen appeared.
        engine::Time::setTimeScale(isGameShown ? 1.0f : 0.0f);
    };
    return fn;
}
}  // namespace

GameAppLoad::GameAppLoad() {
    mRequestInfos.reserve(kRequestInfosCapacity);
    mTickerResults.reserve(kTickerResultsCapacity);
}

GameAppLoad::~GameAppLoad() {
    for (RequestInfo& info : mRequestInfos) {
        // Collected records already hold null, so only outstanding requests are released: with
        // five posted and three collected, two are let go here.
        if (info.request) info.request->Release();
        info.request = nullptr;
    }
}

void GameAppLoad::StartLoad() {
    auto load = std::make_shared<GameAppLoad>();
    // Published before the routine starts, so that script calls made from the routine find this
    // sequence. An earlier sequence loses only this reference; its own routine still holds it.
    mInstance = load;
    CoroutineToolX::X_StartBoostCoroutine(GameApp::mInstance.get(), "GameAppLoad", LoadRoutine(std::move(load)));
}

// `self` is taken by value so that the coroutine frame keeps the object alive across yields, even
// after Reset clears `mInstance`.
engine::Routine GameAppLoad::LoadRoutine(std::shared_ptr<GameAppLoad> self) {
    self->mInitTick = GameApp::GetTickCount();
    co_yield nullptr;

    // The block spans the yields too, so a set-up that throws on a later frame is recorded just
    // like one on the first.
    try {
        GameApp::PreIAPDoInit();
        GameApp::PreQualityDoInit();
        AssetBundleManager::Init();
        AssetBundleWorker::Init();
        FWDebugUtil::LogNote("[GameAppLoad] basic init done");
        co_yield nullptr;

        // The data tables load over the next frames; the scripts wait for them, not the sequence.
        LuaToAddonMgr::Init();
        MBLocalization::Init();
        MBLoadAssistor::Init();
        co_yield nullptr;

        // This is the script's chance to install a ticker; without one the loop below ends at once
        // and the start finishes.
        LuaToAddonMgr::Call("appload", "Load");
        co_yield nullptr;

        AssetBundleWorker::EnableWork2(true);
    } catch (...) {
        // The runner logs it and ends the routine: the sequence never finishes.
        GameApp::StartFailed("the load sequence stopped: " + FWDebugUtil::ExceptionText(std::current_exception()));
        throw;
    }
    // Answers of false, false and true take three calls and two yields, and Finish then runs in
    // the same frame as the third call. A ticker that throws counts as done, so a script error
    // here ends the waiting instead of repeating every frame.
    for (;;) {
        // Called through a copy: the ticker may replace itself while it runs.
        std::shared_ptr<IAppLoadTicker> ticker = self->mTicker;
        if (!ticker) break;
        bool done = false;
        try {
            done = self->CallTicker(*ticker);
        } catch (...) {
            FWDebugUtil::LogError("[GameAppLoad] error {0}", FWDebugUtil::ExceptionText(std::current_exception()));
            done = true;
        }
        if (done) {
            // This clears whatever ticker is installed now, even one set during the call that just
            // answered true. A ticker handing over to another must therefore answer false.
            self->mTicker.reset();
            break;
        }
        co_yield nullptr;
    }
    self->Finish();
}

// Only the last result counts: {true, false} means call again, {false, true} means done, and no
// results at all also means done. The buffer is cleared first because Call appends to it.
bool GameAppLoad::CallTicker(IAppLoadTicker& ticker) {
    mTickerResults.clear();
    ticker.Call(mTickerResults);
    return mTickerResults.empty() || mTickerResults.back();
}

void GameAppLoad::Finish() {
    // A later StartLoad may have replaced this sequence; that one clears itself.
    if (mInstance.get() == this) mInstance.reset();
    GameGlobal::IsAppStarted = true;
    FWDebugUtil::LogNote("GameAppLoad: total time : {0}ms", GameApp::GetTickCount() - mInitTick);
}

// Calling this twice is harmless to both pointers, because resetting an empty one does nothing.
void GameAppLoad::Teardown() {
    // The routines hold both loads as well: stopped first, so that both go here.
    if (GameApp* app = GameApp::mInstance.get()) app->StopAllCoroutines();
    mInstance.reset();
    MBLoadAssistor::mInstance.reset();
}

// The returned count serves as the target for WaitRequest. A load that cannot be posted adds no
// record: a good, a failed and a good name return 1, 1 and 2.
int GameAppLoad::PostRequest(std::string_view name) {
    Request* request = AssetBundleManager::LoadAsync(name, engine::Object::StaticType());
    if (request) {
        mRequestInfos.push_back(RequestInfo{request, std::string(name), nullptr});
    } else {
        FWDebugUtil::LogError("[GameAppLoad] PostRequest, failed LoadAsync, {0}", name);
    }
    return static_cast<int>(mRequestInfos.size());
}

// Collection stops at the first unfinished request, even when later ones are ready. With requests
// one and three done out of three, the index stops at 1, so a wait for 1 is true and a wait for 2
// is false. A target of zero or less is met at once.
bool GameAppLoad::WaitRequest(int waitCount) {
    const int count = static_cast<int>(mRequestInfos.size());
    while (mRequestIndex < count) {
        RequestInfo& info = mRequestInfos[static_cast<size_t>(mRequestIndex)];
        if (!info.request->IsDone()) break;
        // The asset is taken while the request is still held, and the record is nulled before
        // Release so that the destructor cannot release it a second time.
        info.assetGo = info.request->asset();
        Request* request = info.request;
        info.request = nullptr;
        request->Release();
        ++mRequestIndex;
    }
    return mRequestIndex >= waitCount;
}

int GameAppLoad::AppLoad_PostRequest(std::span<const std::string> names) {
    GameAppLoad* load = mInstance.get();
    if (!load || names.empty()) return 0;
    int count = 0;
    // Only the last count is kept; it covers earlier batches as well, so waiting on it waits for
    // those too.
    for (const std::string& name : names) count = load->PostRequest(name);
    return count;
}

bool GameAppLoad::AppLoad_WaitRequest(int n) {
    GameAppLoad* load = mInstance.get();
    // Answering true without a sequence keeps a script that polls this from waiting forever.
    return load ? load->WaitRequest(n) : true;
}

void GameAppLoad::AppLoad_SetTicker(std::shared_ptr<IAppLoadTicker> ticker) {
    if (GameAppLoad* load = mInstance.get()) load->mTicker = std::move(ticker);
}

void GameAppLoad::AppLoad_SetStarted(bool started) {
    // The flag changes even when no sequence runs. A sequence that finishes later sets it to true
    // whatever was passed here.
    GameGlobal::IsAppStarted = started;
    if (GameAppLoad* load = mInstance.get()) {
        FWDebugUtil::LogNote("AppLoad start time : {0}ms", GameApp::GetTickCount() - load->mInitTick);
    }
}

engine::GameObject* GameAppLoad::AppLoad_GetInstance() { return GameApp::GetRootObject(); }

// The steps run in order and a throw skips the rest. The resident assets come from
// AssetBundleManager, which the load sequence initialises before it calls the script.
bool GameAppLoad::PoolManager_LoadData() {
    GameResident::LoadToGame();
    TouchInputProvider::Init();
    AudioSourceMgr::Init();
    AssetPoolManager::Init();
    AssetPoolSprite::Init();
    PrefabManager::Init();
    SetupSocialSdk();
    return true;
}

void GameAppLoad::SetupSocialSdk() {
    // When the SDK is already up, as on a repeated start, the app is activated directly; otherwise
    // the completion delegate does it later.
    if (host::SocialSdk::IsInitialized()) {
        host::SocialSdk::ActivateApp();
    } else {
        host::SocialSdk::Init(OnSocialInitComplete(), OnSocialVisibilityChanged());
    }
}

}  // namespace quillon
