/*
 * Watches the loose copies of script modules and runs changed modules again. The constructor takes
 * a snapshot of the module dictionary with the candidate paths of each file; CheckStep then looks
 * at one window of that snapshot per interval, so the disk work is spread over several checks. A
 * change starts a wait that later changes restart, and when it runs out Load compares all loaded
 * modules and reruns the newer ones. The snapshot points into the manager's dictionary, so it must
 * be made after the modules are read, and IsCurrent is asked before a record is touched.
 */
#include "script/runtime/LuaToLoadAddon.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleUri.h"
#include "host/PathCheck.h"
#include "script/runtime/LuaToAddon.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScriptExtension = ".bytes";

// The override copies of one module file: the loose-file folder's copy, when the name
// stays inside that folder.
std::vector<std::string> Candidates(const std::string& file) {
    std::vector<std::string> paths;
    if (!AssetBundleUri::mIsExistsRes()) return paths;
    const std::string name = file + kScriptExtension;
    if (host::PathCheck::IsSafeRelative(name)) paths.push_back(AssetBundleUri::m_dir_res() + name);
    return paths;
}

}  // namespace

void LuaToLoadAddon::Init() { instance = std::make_unique<LuaToLoadAddon>(); }

void LuaToLoadAddon::Tick() {
    if (instance) instance->CheckStep();
}

void LuaToLoadAddon::LoadManual() {
    if (instance) instance->LoadAll();
}

LuaToLoadAddon::LuaToLoadAddon() {
    tick = LuaToAddonMgr::GetTickCount();
    // Kept only to compare addresses in IsCurrent, never to reach the dictionary through it.
    mAddons = LuaToAddonMgr::mAddons.get();
    if (LuaToAddonMgr::mAddons) {
        mInfos.reserve(LuaToAddonMgr::mAddons->size());
        for (const auto& [name, record] : *LuaToAddonMgr::mAddons) {
            AddonTOC toc;
            toc.addon = record.get();
            for (const std::string& file : record->m_Files) toc.files.push_back(Candidates(file));
            mInfos.push_back(std::move(toc));
        }
        // The dictionary has no order of its own: by name, so the windows are stable.
        std::sort(mInfos.begin(), mInfos.end(),
                  [](const AddonTOC& a, const AddonTOC& b) { return a.addon->m_Name < b.addon->m_Name; });
    }
    // Rounds up so that at most four windows cover the list: 10 modules give (10 + 3) / 4 = 3,
    // checked as 3, 3, 3 and 1.
    mTickstep = (static_cast<int>(mInfos.size()) + tickLoadSplit - 1) / tickLoadSplit;
}

bool LuaToLoadAddon::IsCurrent() const { return mAddons && LuaToAddonMgr::mAddons.get() == mAddons; }

LuaToLoadAddon::Clock::time_point LuaToLoadAddon::GetAddonTime(const AddonTOC& info) const {
    // A module without copies keeps this minimum and so never looks newer than its load time.
    Clock::time_point newest = Clock::time_point::min();
    for (const std::vector<std::string>& candidates : info.files) {
        for (const std::string& path : candidates) {
            std::error_code ec;
            // The error_code form reports a missing file without throwing; such a path is skipped.
            const fs::file_time_type t = fs::last_write_time(path, ec);
            if (ec) continue;
            // File times run on a clock of their own and must be converted before they can be
            // compared with the load time.
            newest =
                std::max(newest, std::chrono::time_point_cast<Clock::duration>(std::chrono::file_clock::to_sys(t)));
            break;
        }
    }
    return newest;
}

void LuaToLoadAddon::CheckStep() {
    const int32_t now = LuaToAddonMgr::GetTickCount();
    if (now - tick < cCheckInterval) return;
    tick = now;
    if (!IsCurrent()) return;

    const int count = static_cast<int>(mInfos.size());
    int last = mInfoIndex + mTickstep;
    const int first = mInfoIndex;
    // The last window may be short, and the next check starts again at the front. An empty list
    // also ends here, with nothing to visit.
    if (last >= count) {
        last = count;
        mInfoIndex = 0;
    } else {
        mInfoIndex = last;
    }
    for (int i = first; i < last; ++i) {
        const AddonTOC& info = mInfos[static_cast<size_t>(i)];
        if (info.addon->m_LoadState == LuaToAddonMgr::AddonStruct::State::None) continue;
        const Clock::time_point t = GetAddonTime(info);
        // The second test keeps one save from restarting the wait on each round: mLastCheckTime is
        // set to the current time, so only a later write passes again.
        if (t > info.addon->m_Time && t > mLastCheckTime) {
            mLastCheckTime = Clock::now();
            mLastCheckTick = now;
            FWDebugUtil::LogNote("Addon [{0}] is modified. wait 2 seconds.", info.addon->m_Name);
        }
    }
    if (mLastCheckTime > Clock::time_point::min() && now - mLastCheckTick > cReloadDelay) Load();
}

void LuaToLoadAddon::Load() {
    // Cleared first, so the pending change is used up even when the snapshot is out of date.
    mLastCheckTime = Clock::time_point::min();
    if (!IsCurrent()) return;
    std::vector<LuaToAddonMgr::AddonStruct*> changed;
    for (const AddonTOC& info : mInfos) {
        if (info.addon->m_LoadState == LuaToAddonMgr::AddonStruct::State::None) continue;
        if (GetAddonTime(info) > info.addon->m_Time) changed.push_back(info.addon);
    }
    Rerun(std::move(changed));
}

void LuaToLoadAddon::LoadAll() {
    if (!IsCurrent()) return;
    for (LuaToAddon::AddonMetaData& entry : LuaToAddon::LoadModules()) {
        // Known records are left alone, so the pointers held in mInfos stay valid while new names
        // are added.
        if (LuaToAddonMgr::mAddons->contains(entry.m_Name)) continue;
        auto record = std::make_unique<LuaToAddonMgr::AddonStruct>();
        record->m_Name = entry.m_Name;
        record->m_Files = std::move(entry.m_Files);
        LuaToAddonMgr::mAddons->emplace(entry.m_Name, std::move(record));
    }
    std::vector<LuaToAddonMgr::AddonStruct*> loaded;
    for (const AddonTOC& info : mInfos) {
        if (info.addon->m_LoadState != LuaToAddonMgr::AddonStruct::State::None) loaded.push_back(info.addon);
    }
    Rerun(std::move(loaded));
}

void LuaToLoadAddon::Rerun(std::vector<LuaToAddonMgr::AddonStruct*> modules) {
    // mInfos is sorted by name, so the load order has to be restored from m_Index before the
    // scripts run.
    std::sort(modules.begin(), modules.end(),
              [](const LuaToAddonMgr::AddonStruct* a, const LuaToAddonMgr::AddonStruct* b) {
                  return a->m_Index < b->m_Index;
              });
    for (LuaToAddonMgr::AddonStruct* m : modules) LuaToAddonMgr::LoadModuleScript(*m);
}

}  // namespace quillon
