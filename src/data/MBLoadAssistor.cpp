#include "data/MBLoadAssistor.h"

#include <exception>
#include <filesystem>

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/TinyPerf.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "content/RawAsset.h"
#include "content/Request.h"
#include "data/LuaToMBContext.h"
#include "data/MBContext.h"
#include "data/MBLoader.h"
#include "data/RawTable.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

namespace fs = std::filesystem;
using Zuzud::Sheet::RawConfig;
using Zuzud::Sheet::RawTable;
using Zuzud::Sheet::RawText;

namespace {

constexpr std::string_view kPreloadGlobal = "_PreloadMB";
constexpr std::string_view kFileDir = "mb/";

bool IsLive(const RawAsset* file) { return file && !file->destroyed() && !file->destroyPending(); }

// The content a finished read brought, when it is raw data.
RawAsset* ContentOf(const Request* req) {
    engine::Object* data = req && req->IsDone() ? req->data() : nullptr;
    auto* file = RawAsset::Is(data) ? static_cast<RawAsset*>(data) : nullptr;
    return IsLive(file) ? file : nullptr;
}

}  // namespace

MBLoadAssistor::MBLoadAssistor() = default;
// A load that ends before its routine does (a quit during the start) still holds reads:
// they go back here. The root object's quit drops the load before the scene goes, so the
// contents they brought still exist.
MBLoadAssistor::~MBLoadAssistor() {
    for (TableInfo& info : mTableInfos) DropFiles(info);
}

// ---- Start and state

void MBLoadAssistor::Init() {
    if (MBLoader::mIsForceDoLoaded) return;
    MBLoader::mIsForceDoLoaded = true;
    CleanVersionFolders();
    auto self = std::make_shared<MBLoadAssistor>();
    mInstance = self;
    CoroutineToolX::X_StartBoostCoroutine(GameApp::mInstance.get(), kRoutineName, LoadAll(self));
    // Without a root object to run on, nothing loads: nobody may wait for it.
    if (!self->mStarted && mInstance == self) mInstance.reset();
}

bool MBLoadAssistor::LoadCheck() {
    if (!mInstance) return true;
    mInstance->mIsWaiting = true;
    return false;
}

void MBLoadAssistor::Reset() {
    if (mInstance) {
        for (TableInfo& info : mInstance->mTableInfos) DropFiles(info);
        mInstance->ClosePreload();
    }
    mInstance.reset();
    MBLoader::mIsForceDoLoaded = false;
    MBLoader::mIsForceDoReload = false;
}

void MBLoadAssistor::CleanVersionFolders() {
    std::string vers = AssetBundleUri::m_dir_vers();
    while (vers.size() > 1 && vers.back() == '/') vers.pop_back();
    std::error_code ec;
    // The folder itself, not a link to one somewhere else.
    if (vers.empty() || !fs::is_directory(fs::symlink_status(vers, ec))) return;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(vers, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (fs::is_directory(it->symlink_status(typeError))) folders.push_back(it->path());
    }
    if (folders.empty()) return;
    // Asked only now: the first ask stores the version made from the application's.
    const std::string current = AssetBundleUri::currentVersion();
    if (current.empty()) return;
    std::vector<fs::path> stale;
    for (const fs::path& dir : folders) {
        if (dir.filename().string() != current) stale.push_back(dir);
    }
    // remove_all deletes links inside without following them; a failure leaves the rest.
    for (const fs::path& dir : stale) {
        std::error_code removeError;
        fs::remove_all(dir, removeError);
    }
}

// ---- The index and the descriptions

std::optional<RawConfig> MBLoadAssistor::LoadTableConfig(std::string_view fileUri) {
    const std::optional<std::string> text = AssetBundleManager::ABLoadText(fileUri, ".json");
    if (!text) {
        FWDebugUtil::LogError("MBLoadVer: failed load config : {0}", fileUri);
        return std::nullopt;
    }
    std::optional<RawConfig> cfg;
    try {
        cfg = RawConfig::FromJson(*text);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("bad config file {0} \ntext{1},Exception {2}", fileUri, *text, FWDebugUtil::ExceptionText(e));
        return std::nullopt;
    }
    if (!cfg) {
        FWDebugUtil::LogError("MBLoadVer: bad json format : {0}", fileUri);
        return std::nullopt;
    }
    if (cfg->files.empty()) {
        FWDebugUtil::LogError("MBLoadVer: json empty files : {0}", fileUri);
        return std::nullopt;
    }
    return cfg;
}

bool MBLoadAssistor::LoadTableInfos() {
    RawTable index;
    if (!index.LoadJson(kIndexUri, kFileDir)) {
        FWDebugUtil::LogError("[MBLoadAssistor] failed load index_list");
        return false;
    }
    const auto column = [&](std::string_view name) {
        const auto* fields = index.Fields[name];
        return fields && !fields->empty() ? fields->front().Index : -1;
    };
    const int file = column("file");
    const int use = column("use");
    for (const Zuzud::Sheet::RawLine* row = index.mHead; row; row = row->mNext) {
        const RawText* fileCell = row->GetText(file);
        const RawText* useCell = row->GetText(use);
        if (!fileCell || !useCell) continue;
        bool lua = false, cs = false;
        for (char16_t c : useCell->view()) {
            if (c == u'x') {
                lua = cs = true;
            } else if (c == u'u') {
                lua = true;
            } else if (c == u'c') {
                cs = true;
            }
        }
        if (!lua && !cs) continue;
        TableInfo& info = mTableInfos.emplace_back();
        info.name = fileCell->ToString();
        info.uri = "mb/json/" + info.name;
        info.useLua = lua;
        info.useCS = cs;
    }
    return true;
}

void MBLoadAssistor::VerifyPost() {
    const int count = static_cast<int>(mTableInfos.size());
    std::string path;
    for (int attempt = 0; attempt < cPostAttempts; ++attempt) {
        if (mPostIndex >= count || mPostIndex - mLoadIndex >= cReadAhead) return;
        TableInfo& info = mTableInfos[static_cast<size_t>(mPostIndex++)];
        std::optional<RawConfig> cfg = LoadTableConfig(info.uri);
        if (!cfg) continue;
        bool posted = true;
        for (const std::string& name : cfg->files) {
            path.assign(kFileDir).append(name);
            Request* req = AssetBundleManager::LoadAsync(path);
            if (!req) {
                FWDebugUtil::LogError("MBLoadVer: failed load async file : {0}", path);
                posted = false;
                break;
            }
            info.filesReq.push_back(req);
        }
        if (!posted) {
            // The table is skipped: the reads it did post go back.
            DropFiles(info);
            continue;
        }
        info.config = std::move(cfg);
    }
}

// ---- The routines

engine::Routine MBLoadAssistor::LoadAll(std::shared_ptr<MBLoadAssistor> self) {
    self->mStarted = true;
    Zuzud::TinyPerf perf(kTimerName, true);
    if (!self->LoadTableInfos()) {
        perf.Dispose();
        // The load is over: left set, the scripts would wait for it for ever and the
        // post-load step would never run.
        if (mInstance == self) mInstance.reset();
        MBLoader::PostLoad();
        co_return;
    }
    self->VerifyPost();
    co_yield CoroutineTool::waitForEndOfFrame;

    self->OpenPreload();
    co_yield CoroutineTool::SafeCoroutine(kFilesRoutineName, self->LoadFiles());
    // After a failure inside, the tables not reached still hold their reads.
    for (TableInfo& info : self->mTableInfos) DropFiles(info);
    self->ClosePreload();
    perf.Dispose();
    if (mInstance == self) mInstance.reset();
}

engine::Routine MBLoadAssistor::LoadFiles() {
    MBContext::LoadEnter();
    MBContext context;
    for (;;) {
        if (mLoadIndex >= static_cast<int>(mTableInfos.size())) {
            MBContext::LoadLeave();
            MBLoader::PostLoad();
            co_return;
        }
        VerifyPost();
        // The list keeps its size from here on, so the reference outlives the waits.
        TableInfo& info = mTableInfos[static_cast<size_t>(mLoadIndex)];
        if (!info.config) {
            ++mLoadIndex;
            continue;
        }
        info.files.assign(info.filesReq.size(), nullptr);
        bool failed = false;
        for (size_t i = 0; i < info.filesReq.size(); ++i) {
            Request* req = info.filesReq[i];
            // A read that the loader dropped never finishes: it counts as finished empty.
            while (!req->IsDone() && !req->mDropped) {
                if (mIsWaiting) AssetBundleWorker::Flush(1);
                co_yield CoroutineTool::waitForEndOfFrame;
            }
            RawAsset* file = ContentOf(req);
            if (!file && !failed) {
                const std::string name = req->mAssetInfo ? req->mAssetInfo->name : std::string();
                FWDebugUtil::LogError("[MBLoadAux] failed commit async file : {0}", name);
                failed = true;
            }
            // A table that failed waits for its other reads only to free what they bring.
            if (failed && file) {
                file->Dispose();
                file = nullptr;
            }
            info.files[i] = file;
            req->Release();
            info.filesReq[i] = nullptr;
        }
        info.filesReq.clear();
        if (!failed) Convert(info, context);
        DropFiles(info);
        ++mLoadIndex;
    }
}

void MBLoadAssistor::Convert(TableInfo& info, MBContext& context) {
    if (info.useCS) {
        RawTable table;
        if (table.LoadConfig(info.name, *info.config, info.files)) context.Load(info.name, table);
        table.Dispose();
    }
    if (info.useLua) Preload(info);
}

void MBLoadAssistor::DropFiles(TableInfo& info) {
    for (Request* req : info.filesReq) {
        if (!req) continue;
        if (RawAsset* file = ContentOf(req)) file->Dispose();
        req->Release();
    }
    info.filesReq.clear();
    for (RawAsset* file : info.files) {
        if (IsLive(file)) file->Dispose();
    }
    info.files.clear();
}

// ---- The script hand-over

void MBLoadAssistor::OpenPreload() {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, kPreloadGlobal.data());
    mLuaPreloadMB = luaL_ref(L, LUA_REGISTRYINDEX);
    mLuaContext = std::make_unique<LuaToMB::Context>();
}

void MBLoadAssistor::Preload(const TableInfo& info) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L || !mLuaContext || mLuaPreloadMB == LUA_NOREF) return;
    const int top = lua_gettop(L);
    if (mLuaContext->LoadConfig(info.uri, *info.config, info.files)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mLuaPreloadMB);
        lua_pushlstring(L, info.name.data(), info.name.size());
        lua_createtable(L, 3, 0);
        for (int i = 1; i <= 3; ++i) {
            lua_pushvalue(L, top + i);
            lua_rawseti(L, -2, i);
        }
        lua_rawset(L, top + 4);
    }
    lua_settop(L, top);
}

void MBLoadAssistor::ClosePreload() {
    mLuaContext.reset();
    if (mLuaPreloadMB == LUA_NOREF) return;
    if (lua_State* L = LuaToAddonMgr::m_L) luaL_unref(L, LUA_REGISTRYINDEX, mLuaPreloadMB);
    mLuaPreloadMB = LUA_NOREF;
}

}  // namespace quillon
