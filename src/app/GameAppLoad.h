// The step-by-step load sequence: one routine on the root object that advances one
// step a frame through the platform, content, script-host, localisation and
// data-table set-ups, hands the rest of the start to the script module `appload`,
// then calls the script's ticker every frame until it answers true and marks the
// application as started. Started once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace quillon {

class Request;

// The script function that the sequence calls every frame once the set-ups are done;
// the script host implements it over a script function handle. Destroying it
// releases the handle.
class IAppLoadTicker {
public:
    virtual ~IAppLoadTicker() = default;
    // Calls the function with no arguments and all its results and appends the script
    // truth of each result, in order, to `results` (which the caller hands over empty),
    // leaving the script stack as it found it. A script error comes back as an
    // exception carrying the script's error text.
    virtual void Call(std::vector<bool>& results) = 0;
};

class GameAppLoad {
public:
    struct RequestInfo {
        Request* request = nullptr;  // null once collected
        std::string name;
        engine::Ref<engine::Object> assetGo;  // the loaded object once collected
    };

    // The running sequence: set by StartLoad, cleared at the finish.
    static inline std::shared_ptr<GameAppLoad> mInstance;

    std::shared_ptr<IAppLoadTicker> mTicker;  // may be null
    // Posted requests, counted from the first, that have finished and been collected.
    int mRequestIndex = 0;
    std::vector<RequestInfo> mRequestInfos;  // in posting order
    int32_t mInitTick = 0;

    GameAppLoad();
    // Lets go of the requests that were never collected.
    ~GameAppLoad();
    GameAppLoad(const GameAppLoad&) = delete;
    GameAppLoad& operator=(const GameAppLoad&) = delete;

    // Makes a new sequence the running one and starts its routine "GameAppLoad" on the root object.
    static void StartLoad();

    // Posts an asynchronous load of `name`; the number of records.
    int PostRequest(std::string_view name);
    // Collects finished requests in posting order; whether at least `waitCount` are collected.
    bool WaitRequest(int waitCount);

    // The load-sequence functions of the script library `Quillon`, on plain values.
    // Posts every name in order; the number of records, 0 for no names or no sequence.
    static int AppLoad_PostRequest(std::span<const std::string> names);
    // Whether at least `n` posted requests are collected; true when no sequence runs.
    static bool AppLoad_WaitRequest(int n);
    // Installs the ticker (null clears it); ignored when no sequence runs.
    static void AppLoad_SetTicker(std::shared_ptr<IAppLoadTicker> ticker);
    static void AppLoad_SetStarted(bool started);
    // The root object.
    static engine::GameObject* AppLoad_GetInstance();
    // The pool and resident set-up and the social SDK's set-up; always true.
    static bool PoolManager_LoadData();

    // Drops the running sequence (tests and a fresh start).
    static void Reset() { mInstance.reset(); }
    // Ends the start at quit, before the scene and the statics go: the routines on the
    // root object stop, so the sequence and the data-table load it started let go of
    // their requests, table reads and ticker now, while the loader, the request pools
    // and the script host they hand them back to still exist.
    static void Teardown();

private:
    static engine::Routine LoadRoutine(std::shared_ptr<GameAppLoad> self);
    static void SetupSocialSdk();
    // One call of the ticker: whether it is done (its last result is true, or it gave none).
    bool CallTicker(IAppLoadTicker& ticker);
    void Finish();

    std::vector<bool> mTickerResults;  // reused every frame
};

}  // namespace quillon
