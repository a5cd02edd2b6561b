// Hot reload of script modules from their loose override copies (the `res/` folder of
// loose files that win over packaged content): a module whose copy changed runs its
// files again in its table, so edited scripts take effect without a restart. The host
// builds the table at start; watching runs only while an owner calls `Tick()`, a full
// reload only on `LoadManual()`. Nothing in the game calls either. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

class LuaToLoadAddon {
public:
    using Clock = std::chrono::system_clock;

    // One watched module: per module file, the paths of its override copy (none when the
    // loose-file folder did not exist at start).
    struct AddonTOC {
        LuaToAddonMgr::AddonStruct* addon = nullptr;
        std::vector<std::vector<std::string>> files;
    };

    static constexpr int tickLoadSplit = 4;
    static constexpr int32_t cCheckInterval = 400;  // ms between checks
    static constexpr int32_t cReloadDelay = 2000;   // ms from the last change seen to the reload

    static inline std::unique_ptr<LuaToLoadAddon> instance;

    // Creates the instance (a new one each time the modules are read).
    static void Init();
    static void Tick();
    static void LoadManual();

    LuaToLoadAddon();

    // The newest last-write time of the module's override copies; the minimum date when
    // it has none.
    Clock::time_point GetAddonTime(const AddonTOC& info) const;
    // Reruns the modules whose copies changed, in first-load order.
    void Load();
    // Rereads the module list and reruns every loaded module, in first-load order.
    void LoadAll();

    int mInfoIndex = 0;
    int mTickstep = 0;
    std::vector<AddonTOC> mInfos;
    // When the last change was seen; the minimum date while none is pending.
    Clock::time_point mLastCheckTime = Clock::time_point::min();
    // Host tick count of the last check, and of the last change seen: the waits follow
    // the game's clock.
    int32_t tick = 0;
    int32_t mLastCheckTick = 0;

private:
    void CheckStep();
    // The records belong to the module dictionary of start; after an unload or a new
    // start they are gone.
    bool IsCurrent() const;
    // Reruns `modules` in first-load order.
    static void Rerun(std::vector<LuaToAddonMgr::AddonStruct*> modules);

    const void* mAddons = nullptr;
};

}  // namespace quillon
