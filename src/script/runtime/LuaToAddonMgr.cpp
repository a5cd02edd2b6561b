/*
 * Runs the embedded Lua state from start-up to teardown: it creates the state, loads script
 * modules on demand, calls into them and hands engine objects to scripts. Init comes first, since
 * it sets m_L, mTranslator and the registry references that later steps read, and then loads the
 * core module. A call goes through CallCheck, which leaves an error handler and a function on the
 * stack, then the arguments, then CallFunction, which clears them away. Objects are pushed by a
 * rule chosen per type and come back through Weak::GetObject. Unload drops the modules, while
 * Reset closes the state itself.
 */
#include "script/runtime/LuaToAddonMgr.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <exception>
#include <string>
#include <utility>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/GameGlobal.h"
#include "app/TinyPerf.h"
#include "bridge/LuaException.h"
#include "bridge/ScriptHandle.h"
#include "content/AssetBundleManager.h"
#include "data/LocalSave.h"
#include "data/LuaToMB.h"
#include "data/numunit.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "engine/Time.h"
#include "meta/BubbleStoreHandler.h"
#include "meta/DoraraDezozidScene.h"
#include "meta/LuckySpinPopupHandler.h"
#include "puzzle/board/BallAnimationHandler.h"
#include "puzzle/board/BlockFlowHandler.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleLINE.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "script/library/LuaToCheckButton.h"
#include "script/library/LuaToDragDropItem.h"
#include "script/library/LuaToFontString.h"
#include "script/library/LuaToFrame.h"
#include "script/library/LuaToGameFunc.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToHttpRequest.h"
#include "script/library/LuaToHttpTexture.h"
#include "script/library/LuaToInputField.h"
#include "script/library/LuaToLazyTexture.h"
#include "script/library/LuaToScrollEndless.h"
#include "script/library/LuaToScrollObjects.h"
#include "script/library/LuaToScrollSurface.h"
#include "script/library/LuaToScrollView.h"
#include "script/library/LuaToSlider.h"
#include "script/library/LuaToTexture.h"
#include "script/library/LuaToUI.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaRaw.h"
#include "script/runtime/LuaRefQueue.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddon.h"
#include "script/runtime/LuaToCString.h"
#include "script/runtime/LuaToLoadAddon.h"
#include "script/runtime/LuaToQuillon.h"
#include "ui/PopupAnimation.h"

namespace quillon {
namespace {

// Prefix for names that reach ReadLuaFile through the state's loader. Files of listed modules
// don't get it; LoadRawFile reads them under the names they carry.
constexpr const char* kRequireFolder = "lua/base/";
// Has to be a name in the module list, because GetModule finds modules only through mAddons.
constexpr const char* kCoreModule = "lua_core";
// Module files are named under "lua/src/"; chunk names leave that folder out. A name no
// longer than the folder is kept whole, so that no chunk goes nameless.
constexpr size_t kModuleFolderLength = 8;

// The library and class registrations, in their fixed order.
const std::array<LuaToAddonMgr::Registration, 31> kRegistrations{{
    {"LuaToUI", LuaToUI::Register},
    {"LuaToGameObject", LuaToGameObject::Register},
    {"LuaToHttpRequest", LuaToHttpRequest::Register},
    {"LuaToQuillon", LuaToQuillon::Register},
    {"LuaToGameFunc", LuaToGameFunc::Register},
    {"LuaToCString", LuaToCString::Register},
    {"LuaToMB", LuaToMB::Register},
    {"LuaToFrame", LuaToFrame::Register},
    {"LuaToFontString", LuaToFontString::Register},
    {"LuaToSlider", LuaToSlider::Register},
    {"LuaToTexture", LuaToTexture::Register},
    {"LuaToInputField", LuaToInputField::Register},
    {"LuaToDragDropItem", LuaToDragDropItem::Register},
    {"LuaToCheckButton", LuaToCheckButton::Register},
    {"LuaToScrollSurface", LuaToScrollSurface::Register},
    {"LuaToScrollView", LuaToScrollView::Register},
    {"LuaToScrollObjects", LuaToScrollObjects::Register},
    {"LuaToScrollEndless", LuaToScrollEndless::Register},
    {"LuaToLazyTexture", LuaToLazyTexture::Register},
    {"LuaToHttpTexture", LuaToHttpTexture::Register},
    {"numunit", numunit::Register},
    {"PopupAnimation", PopupAnimation::Register},
    {"DoraraDezozidScene", DoraraDezozidScene::Register},
    {"BubbleGlobal", BubbleGlobal::Register},
    {"BubblePuzzle", BubblePuzzle::Register},
    {"BlockFlowHandler", BlockFlowHandler::Register},
    {"BubbleLINE", BubbleLINE::Register},
    {"BubbleStoreHandler", BubbleStoreHandler::Register},
    {"BallAnimationHandler", BallAnimationHandler::Register},
    {"LuckySpinPopupHandler", LuckySpinPopupHandler::Register},
    {"LocalSave", LocalSave::Register},
}};

// Ignores case: "util.LUA" matches, and so does a bare ".lua", while "lua" is too short.
bool EndsWithLua(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'l' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'u' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'a';
}

// lua_tostring gives null for an error value that is neither a string nor a number, such as a
// table, hence the fallback text.
std::string ErrorText(lua_State* L, int index) {
    const char* msg = lua_tostring(L, index);
    return msg ? msg : "Unknown Lua Error";
}

lua_State* MainState() {
    lua_State* L = LuaToAddonMgr::mBaseState ? LuaToAddonMgr::mBaseState->L() : nullptr;
    return L ? L : LuaToAddonMgr::m_L;
}

// A weak handle of a live `obj` of exact type `type` on top of m_L, with the metatable held
// at registry `meta`.
void PushWeakHandle(engine::Object* obj, const engine::Type& type, int meta) {
    // Adds a new registry entry on each call without looking for an existing one, so reuse is up
    // to the callers: PutWeak keeps handles by instance id, RefObject_Push in the owner's
    // reference.
    lua_State* L = LuaToAddonMgr::m_L;
    const int index = LuaToAddonMgr::mTranslator->Add(
        std::make_unique<EngineObjectKey>(obj, LuaRgsHelper::MetatableName(type)), true);
    LuaToAddonMgr::mTranslator->PushUserdata(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    lua_setmetatable(L, -2);
}

// `pairs` and `ipairs` that ask the value's metatable first, as later Lua versions do:
// an entry `__pairs` (`__ipairs`) is called with the value and its first three results
// are the iteration. Every other value goes as before; upvalue 1 is the standard
// iterator (`next`, or the one of `ipairs`).
int MetaPairs(lua_State* L, const char* event, bool fromZero) {
    // The metafield is looked up before the table check, so a userdata with the entry can be
    // iterated too; only values without it must be tables.
    if (luaL_getmetafield(L, 1, event)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 3);
        return 3;
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    // Builds the standard triple of iterator, value and start key. The start is 0 for `ipairs`,
    // whose iterator adds one before reading, and nil for `pairs`, where `next` takes nil as the
    // beginning.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (fromZero) {
        lua_pushinteger(L, 0);
    } else {
        lua_pushnil(L);
    }
    return 3;
}

int Pairs(lua_State* L) { return MetaPairs(L, "__pairs", false); }
int IPairs(lua_State* L) { return MetaPairs(L, "__ipairs", true); }

// Replaces the global `name` by `fn`, which takes over the standard function's iterator.
void ReplacePairs(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getglobal(L, name);
    // Both ways to fail leave just the global's value pushed, as lua_getupvalue pushes nothing
    // when there is no upvalue, so a single pop restores the stack and the global stays as it was.
    if (!lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 1)) {
        lua_pop(L, 1);
        return;
    }
    // Drops the old function from under its iterator, which then becomes upvalue 1 of `fn`.
    // Running this twice is harmless, because the second pass takes the same iterator out of the
    // first replacement.
    lua_remove(L, -2);
    lua_pushcclosure(L, fn, 1);
    lua_setglobal(L, name);
}

}  // namespace

// ---- Start-up -------------------------------------------------------------------------

void LuaToAddonMgr::InstallMetaPairs(lua_State* L) {
    ReplacePairs(L, "pairs", Pairs);
    ReplacePairs(L, "ipairs", IPairs);
}

const std::array<LuaToAddonMgr::Registration, 31>& LuaToAddonMgr::Registrations() { return kRegistrations; }

// The core module is loaded here only after a first start. When the state exists but its modules
// were unloaded, InitStep_basic reloads them itself and returns false, so they aren't loaded
// twice.
void LuaToAddonMgr::Init() {
    if (InitStep_basic()) LoadCoreModule();
}

void LuaToAddonMgr::InstallStateHooks() {
    mTranslator->SetObjectLookup([](lua_State* L, int slot) -> bridge::ObjectKey* { return Weak::GetObject(L, slot); });
    bridge::ScriptHandle::SetDeferredRelease(LuaRefQueue::Release);
    bridge::ScriptStateManager::SetFrameStep(LuaRefQueue::ReleaseAll);
    bridge::ScriptStateManager::SetLoader(ReadLuaFile);
}

// Returns true only when this call built the state. Without an app, or in Browse mode, nothing is
// created and a later call can still do the whole start.
bool LuaToAddonMgr::InitStep_basic() {
    GameApp* app = GameApp::mInstance.get();
    if (!app || app->gamePlay == GameChoose::Browse) return false;
    if (_isInit) {
        // After an unload the modules come back.
        if (_isUnload) LoadCoreModule();
        return false;
    }
    _isInit = true;

    mScriptMgr = std::make_unique<bridge::ScriptStateManager>();
    // mBaseState, mTranslator and m_L all come from the manager, so it has to exist first, and
    // Reset clears them before destroying it.
    mBaseState = mScriptMgr->MainState();
    mTranslator = &mScriptMgr->Registry();
    m_L = mScriptMgr->L();
    Weak::mRefHandles = bridge::ScriptObjectRegistry::NewWeakTable(m_L);
    LuaRgsHelper::InitConverters();
    // Hooks and converters are in place before Start below, so that scripts run from there already
    // find the loader and the object lookup.
    InstallStateHooks();
    InstallMetaPairs(m_L);
    {
        Zuzud::TinyPerf perf("LuaToAddonMgr.Start", true);
        mScriptMgr->Start();
    }

    // Has to exist before the first GetRefGlobal, which records a reference for DestroyRefIndex
    // only when this list is there.
    m_ref_ad = std::make_unique<std::vector<int>>();
    m_ref_ad->reserve(kRefAdCapacity);
    // Leaves the fallback table on the stack, and the next line pops it into the registry.
    PushModuleFallback();
    m_ref_G_metatable = GetRefGlobal();

    m_ref_gameObject = GetRefString("gameObject");
    m_ref_Component = GetRefString("Component");
    m_ref_OnLoad = GetRefString("OnLoad");
    m_ref_OnEvent = GetRefString("OnEvent");
    m_ref_OnDestroy = GetRefString("OnDestroy");
    m_ref___tostring = GetRefString("__tostring");
    m_ref_tostring = GetRefString("tostring");
    m_ref_OnData = GetRefString("OnData");
    m_ref_OnScrollChanged = GetRefString("OnScrollChanged");
    m_ref_OnScrollNearest = GetRefString("OnScrollNearest");

    // Pushes nil when no such metatable is registered; then nothing is installed, and the pop
    // below still balances the stack.
    luaL_getmetatable(m_L, bridge::ScriptStateManager::kArrayMetatable);
    if (lua_istable(m_L, -1)) {
        lua_pushliteral(m_L, "__index");
        lua_pushcfunction(m_L, IndexArray);
        lua_rawset(m_L, -3);
    }
    lua_pop(m_L, 1);
    InjectLibToLua();
    return true;
}

// Pushes a table whose `__index` is the globals table. GetModule sets it as the metatable of the
// tables it creates, so module code can read globals while its own assignments stay in the module.
void LuaToAddonMgr::PushModuleFallback() {
    lua_newtable(m_L);
    lua_pushliteral(m_L, "__index");
    lua_pushvalue(m_L, LUA_GLOBALSINDEX);
    lua_rawset(m_L, -3);
}

void LuaToAddonMgr::InjectLibToLua() {
    for (const Registration& row : kRegistrations) row.Register(m_L);
}

void LuaToAddonMgr::LoadCoreModule() {
    // Cleared at the start, so that an Init reached while the core module is loading doesn't begin
    // another reload.
    _isUnload = false;
    const std::vector<LuaToAddon::AddonMetaData> modules = LuaToAddon::LoadModules();
    mAddons = std::make_unique<std::unordered_map<std::string, std::shared_ptr<AddonStruct>>>();
    mAddons->reserve(modules.size());
    // Only records are made here; no module file runs until GetModule asks for it. If a name is
    // listed twice, the later entry replaces the earlier one.
    for (const LuaToAddon::AddonMetaData& entry : modules) {
        auto m = std::make_shared<AddonStruct>();
        m->m_Name = entry.m_Name;
        m->m_Files = entry.m_Files;
        (*mAddons)[entry.m_Name] = std::move(m);
    }
    if (engine::GameObject* root = GameApp::GetRootObject()) root->AddComponent<GlobalTimer>();
    LuaToLoadAddon::Init();
    // Comes last because it runs script code, which may ask for other modules and so needs the
    // filled mAddons.
    if (!GetModule(m_L, kCoreModule)) FWDebugUtil::LogError("failed load lua_core");
}

// Maps a required name to content: "util.LUA" loses its suffix and is read as "lua/base/util". The
// text is built in the shared ConcatArray strings, so a nested or concurrent call would overwrite
// it.
std::optional<std::vector<uint8_t>> LuaToAddonMgr::ReadLuaFile(std::string_view name) {
    std::string& path = ConcatArray[1];
    path.assign(name);
    // The suffix goes before separators are replaced, or its own dot could be taken for one.
    if (EndsWithLua(path)) path.erase(path.rfind('.'));
    std::replace(path.begin(), path.end(), mDotSep[0], '/');
    std::string& full = ConcatArray[0];
    full.assign(kRequireFolder);
    full += path;
    return ReadContent(full);
}

std::optional<std::vector<uint8_t>> LuaToAddonMgr::ReadContent(std::string_view name) {
    // Loose files under res/ win; else packages, then the built-in resources.
    RawData rd = AssetBundleManager::ABLoadRaw(name, ".bytes");
    const std::vector<uint8_t>* bytes = rd.bytes();
    if (!bytes) return std::nullopt;
    // Data that `rd` owns is moved out and other bytes are copied. Either way it happens before
    // Dispose, since `bytes` was obtained from `rd`.
    std::vector<uint8_t> out = rd.hasData ? std::move(rd.data) : *bytes;
    rd.Dispose();
    return out;
}

// Serves `array[key]` for scripts: the string "Length" gives the element count, a number gives an
// element counted from 0, and any other key gives nil. With length 3 the valid indexes are 0 to 2,
// and 3 raises a script error.
int LuaToAddonMgr::IndexArray(lua_State* luaState) {
    lua_State* L = luaState;
    std::string error;
    try {
        const LuaObjectKey* key = Weak::GetObject(L, 1);
        const IManagedArray* array = key ? key->AsArray() : nullptr;
        if (!array) {
            lua_pushliteral(L, "Trying to index an invalid Array reference");
            return lua_error(L);
        }
        const int length = array->Length();
        // Looks at the key's real type, so the string "1" isn't converted to a number and gives
        // nil.
        switch (lua_type(L, 2)) {
            case LUA_TSTRING: {
                size_t len = 0;
                const char* k = lua_tolstring(L, 2, &len);
                if (std::string_view(k, len) == "Length") {
                    lua_pushinteger(L, length);
                } else {
                    lua_pushnil(L);
                }
                return 1;
            }
            case LUA_TNUMBER: {
                const lua_Number n = lua_tonumber(L, 2);
                // A key no int stands for (not a number, infinite, out of range) is named
                // as the script wrote it.
                if (!(n > -2147483649.0 && n < 2147483648.0)) {
                    // lua_tostring turns a number into a string in place, so it works on a copy
                    // and leaves the caller's key alone.
                    lua_pushvalue(L, 2);
                    lua_pushfstring(L, "array index out of bounds: %s %d", lua_tostring(L, -1), length);
                    return lua_error(L);
                }
                // The range test above comes first because casting a value no int can hold is
                // undefined. The cast cuts toward zero: 2.7 reads element 2, and -0.5 reads
                // element 0.
                const int index = static_cast<int>(n);
                if (index < 0 || index >= length) {
                    lua_pushfstring(L, "array index out of bounds: %d %d", index, length);
                    return lua_error(L);
                }
                // Elements go onto the calling thread's stack.
                LuaRgsHelper::SafeCall::GuardL guard(m_L);
                m_L = L;
                array->PushElement(index);
                return 1;
            }
            default:
                lua_pushnil(L);
                return 1;
        }
    } catch (...) {
        // An error already raised for the script goes on unchanged; other exceptions are turned
        // into a Lua error message below.
        if (LuaRaw::IsScriptError()) throw;
        error = FWDebugUtil::ExceptionText(std::current_exception());
    }
    lua_pushliteral(L, "IndexArray : exception \n");
    lua_pushlstring(L, error.data(), error.size());
    lua_concat(L, 2);
    return lua_error(L);
}

// Pops the top of the stack into the registry and returns its number. Those recorded in m_ref_ad
// are released together by DestroyRefIndex.
int LuaToAddonMgr::GetRefGlobal() {
    const int ref = luaL_ref(m_L, LUA_REGISTRYINDEX);
    if (m_ref_ad) m_ref_ad->push_back(ref);
    return ref;
}

// Keeps a name as a ready Lua string, so that CallCheck can push it by number instead of building
// it for each call.
int LuaToAddonMgr::GetRefString(std::string_view v) {
    lua_pushlstring(m_L, v.data(), v.size());
    return GetRefGlobal();
}

// Releases the recorded references on the main state, then lets that state's handle go. From then
// on MainState and PushTraceback use their fallbacks, m_L and the global `traceback`.
void LuaToAddonMgr::DestroyRefIndex() {
    if (!mScriptMgr) return;
    if (m_ref_ad) {
        lua_State* L = MainState();
        for (int ref : *m_ref_ad) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
    m_ref_ad.reset();
    mBaseState.reset();
}

void LuaToAddonMgr::PushTraceback(lua_State* L) {
    if (mBaseState) {
        mBaseState->PushTraceback(L);
    } else {
        lua_getglobal(L, "traceback");
    }
}

int32_t LuaToAddonMgr::GetTickCount() {
    // Subtracts before narrowing, so large tick counts lose nothing as long as their difference
    // fits in 32 bits.
    return static_cast<int32_t>(engine::Time::TickCount() - GameApp::mStartTickCount());
}

// Returns every static set here to its value before the first start, so that InitStep_basic can
// build a new state. Everything that points into the state goes before mScriptMgr, which owns it.
void LuaToAddonMgr::Reset() {
    mAddons.reset();
    m_ref_ad.reset();
    Weak::mDictTypeInfos.clear();
    // GetTypeInfo trusts mLastRule only while mLastType matches. Clearing the type is therefore
    // enough to stop it from returning a rule that was just destroyed.
    Weak::mLastType = nullptr;
    Weak::mDictTypeMeta.clear();
    Weak::TypeInfo_Weak::weakPush = 0;
    Weak::mRefHandles = -2;
    LuaRgsHelper::RgsRef_tostring = -1;
    LuaRgsHelper::OpenObserver = nullptr;
    mTranslator = nullptr;
    m_L = nullptr;
    mBaseState.reset();
    mScriptMgr.reset();  // closes the state; handles still held read it as closed
    // Runs after the state is closed, so that references still waiting in the queue are not left
    // for the next state.
    LuaRefQueue::ReleaseAll();
    // The numbers belonged to the closed registry; in a new one they would name other values.
    for (int* ref :
         {&m_ref_G_metatable, &m_ref_gameObject, &m_ref_Component, &m_ref_OnLoad, &m_ref_OnEvent, &m_ref_OnDestroy,
          &m_ref___tostring, &m_ref_tostring, &m_ref_OnScrollChanged, &m_ref_OnScrollNearest, &m_ref_OnData}) {
        *ref = -2;
    }
    mRefAddonIndex = 0;
    AddonLoadedCallback = nullptr;
    _isUnload = false;
    _isInit = false;
    mDummyTypes.clear();
    LuaToLoadAddon::instance.reset();
    bridge::ScriptStateManager::SetLoader(nullptr);
}

// ---- Modules -------------------------------------------------------------------------

std::shared_ptr<LuaToAddonMgr::AddonStruct> LuaToAddonMgr::GetModule(lua_State* L, std::string_view name) {
    if (!mAddons || !L) return nullptr;
    auto it = mAddons->find(std::string(name));
    if (it == mAddons->end()) return nullptr;
    // Held across the load: a module file may unload the modules while it runs.
    std::shared_ptr<AddonStruct> record = it->second;
    AddonStruct& m = *record;
    if (m.m_LoadState == AddonStruct::State::Failed) return nullptr;
    if (m.m_LoadState == AddonStruct::State::Loaded) return record;

    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        const size_t dot = name.find(mDotSep[0], start);
        const std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        lua_pushlstring(L, part.data(), part.size());
        // A raw lookup, because the fallback metatable would otherwise answer a missing part with
        // a global of the same name: "ui.string" would end up in the standard string library.
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
            // A new table falls back to the globals and holds itself as `_M`. Tables that already
            // exist are used as they are and get neither.
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref_G_metatable);
            lua_setmetatable(L, -2);
            lua_pushliteral(L, "_M");
            lua_pushvalue(L, -2);
            lua_rawset(L, -3);
        } else if (!lua_istable(L, -1)) {
            // Some other value already has this name. The module is marked Failed, so later calls
            // return null at once until LoadCoreModule makes new records.
            lua_settop(L, top);
            m.m_LoadState = AddonStruct::State::Failed;
            return nullptr;
        }
        // Drops the parent, so that exactly one table, the current one, stays above `top` on each
        // round.
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Numbered before its files run, so a module first loaded by one of those files gets a higher
    // number.
    m.m_Index = ++mRefAddonIndex;
    // Pops the table into the registry, which all threads of a state share, so LoadModuleScript
    // can fetch it on m_L even when `L` is another thread.
    m.m_Ref_Module = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, top);
    LoadModuleScript(m);
    return record;
}

// Runs the files in listed order inside the module's table. A file that can't be read, compiled or
// run is logged and the next one goes on, so a module counts as Loaded even when some of its files
// failed.
void LuaToAddonMgr::LoadModuleScript(AddonStruct& m) {
    if (m.m_Ref_Module < 0 || !m_L) return;
    m.m_Time = std::chrono::system_clock::now();
    lua_State* L = m_L;
    const int top = lua_gettop(L);
    PushTraceback(L);
    const int handler = lua_gettop(L);
    for (const std::string& file : m.m_Files) {
        if (!LoadRawFile(file, ".bytes")) {
            FWDebugUtil::LogError("[LuaToAdodnMgr] failed load file {0} in module {1}", file, m.m_Name);
            continue;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, m.m_Ref_Module);
        // Makes the module table the chunk's environment: globals the file defines land in the
        // module instead of the shared globals.
        lua_setfenv(L, -2);
        if (lua_pcall(L, 0, 0, handler) != 0) {
            const std::string msg = ErrorText(L, -1);
            lua_pop(L, 1);
            FWDebugUtil::LogError("[LuaToAdodnMgr] failed call file {0} in module {1}, err :\n{2}", file, m.m_Name,
                                  msg);
        }
    }
    lua_settop(L, top);
    m.m_Errc = 0;
    m.m_LoadState = AddonStruct::State::Loaded;
    // Called once the stack is restored and the state is Loaded, so a callback that asks for this
    // module gets the record without running the files again.
    if (AddonLoadedCallback) AddonLoadedCallback(L, m.m_Name);
}

// On success the compiled chunk is left on top of m_L, not yet run; on failure nothing is left
// there. The chunk name seen in error messages is shortened: "lua/src/ui/main" becomes
// "ui/main.bytes".
bool LuaToAddonMgr::LoadRawFile(std::string_view file, std::string_view e) {
    const std::optional<std::vector<uint8_t>> bytes = ReadContent(file);
    if (!bytes) {
        FWDebugUtil::LogError("AssetBundleManager.ABLoadRaw : failed open file {0}", file);
        return false;
    }
    std::string chunk(file.size() > kModuleFolderLength ? file.substr(kModuleFolderLength) : file);
    chunk += e;
    return LoadBuffer(bytes->data(), bytes->size(), chunk);
}

bool LuaToAddonMgr::LoadBuffer(const uint8_t* data, size_t len, std::string_view file) {
    // Skips a UTF-8 byte order mark, which the Lua parser would report as a syntax error. A file
    // with nothing but the mark becomes a valid empty chunk.
    if (len > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data += 3;
        len -= 3;
    }
    // The view needn't end in a zero byte, which c_str() guarantees.
    const std::string chunk(file);
    if (luaL_loadbuffer(m_L, reinterpret_cast<const char*>(data), len, chunk.c_str()) == 0) return true;
    const std::string msg = ErrorText(m_L, -1);
    lua_pop(m_L, 1);
    FWDebugUtil::LogError("LuaToAddonMgr.LoadBuffer : failed load file {0}, err :\n{1}", file, msg);
    return false;
}

// Makes the loaded modules unreachable by name but keeps the state open. GetModule returns null
// until the next Init reloads the list, while records that callers still hold stay alive through
// their shared pointers.
void LuaToAddonMgr::Unload() {
    _isUnload = true;
    if (!mAddons) return;
    if (m_L) {
        for (const auto& [name, m] : *mAddons) {
            // A module whose table was never made has nothing to clear.
            if (m->m_Ref_Module == -2) continue;
            // Only the first part of a name is a global: for "ui.shop" the global `ui` is cleared,
            // and the whole tree below it goes too.
            const std::string first = name.substr(0, name.find(mDotSep[0]));
            lua_pushlstring(m_L, first.data(), first.size());
            lua_pushnil(m_L);
            lua_rawset(m_L, LUA_GLOBALSINDEX);
        }
    }
    mAddons.reset();
}

// ---- Calls into scripts ---------------------------------------------------------------

void LuaToAddonMgr::GuardStack::Dispose() {
    // Acts once, so a later call can't cut off values pushed after the first.
    if (mDisposed) return;
    mDisposed = true;
    if (m_L) lua_settop(m_L, m_index);
}

LuaToAddonMgr::GuardStack LuaToAddonMgr::MakeGuard() { return GuardStack(m_L ? lua_gettop(m_L) : 0); }

// Expects a table and a key on top of the stack. With a function found they become handler,
// function, which is what CallFunction needs below the arguments; otherwise both are popped and
// the stack is as it was before the table. The lookup is raw, so a global of the same name doesn't
// count as a module function.
bool LuaToAddonMgr::CallCheck() {
    lua_State* L = m_L;
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    PushTraceback(L);
    // Puts the handler into the table's slot, under the function.
    lua_replace(L, -3);
    return true;
}

// Says nothing when the function is missing, which suits optional events; the overload taking a
// name logs an error instead. A negative module reference means there is no table to look in.
bool LuaToAddonMgr::CallCheck(const AddonStruct* m, int ref_name) {
    if (!m_L || !m || m->m_Ref_Module < 0) return false;
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m->m_Ref_Module);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, ref_name);
    return CallCheck();
}

bool LuaToAddonMgr::CallCheck(const AddonStruct* m, std::string_view name) {
    if (!m_L || !m || m->m_Ref_Module < 0) return false;
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m->m_Ref_Module);
    lua_pushlstring(m_L, name.data(), name.size());
    if (CallCheck()) return true;
    FWDebugUtil::LogError("Call check : bad function {0} in module {1}", name, m->m_Name);
    return false;
}

// Loads the module if it hasn't been used yet, so this check alone may run script files.
bool LuaToAddonMgr::CallCheck(std::string_view mod, std::string_view name) {
    if (!m_L) return false;
    const std::shared_ptr<AddonStruct> m = GetModule(m_L, mod);
    if (!m) {
        FWDebugUtil::LogError("Call check : failed get module {0}", mod);
        return false;
    }
    return CallCheck(m.get(), name);
}

bool LuaToAddonMgr::CallCheckGlobal(int ref_name) {
    if (!m_L) return false;
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_ref_G_metatable);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, ref_name);
    return CallCheck();
}

// Pushes the arguments in order onto m_L, above the function CallCheck left there, and returns the
// count that CallFunction takes.
int LuaToAddonMgr::ReadyCall(std::span<const VarObject> args) {
    for (const VarObject& v : args) LuaRgsHelper::PutVarObject(v);
    return static_cast<int>(args.size());
}

// Runs the function set up by CallCheck. On success only the `ret` results stay on the stack; on
// failure everything from the handler up is gone, the error is logged and the result is false.
bool LuaToAddonMgr::CallFunction(int arg, int ret) {
    lua_State* L = m_L;
    // The slot below the handler. With one argument and a top of 10 it is 7: handler at 8,
    // function at 9, argument at 10.
    const int base = lua_gettop(L) - (arg + 2);
    try {
        if (lua_pcall(L, arg, ret, base + 1) != 0) {
            FWDebugUtil::LogError("failed call lua function : {0}", ErrorText(L, -1));
            lua_settop(L, base);
            return false;
        }
    } catch (const std::exception& e) {
        // A C++ exception can pass through lua_pcall without its handler running, so the trace is
        // collected here instead.
        const std::string traceback = GetTraceback();
        lua_settop(L, base);
        FWDebugUtil::LogError("failed call lua function with exception : {0}\ntraceback :\n{1}",
                              FWDebugUtil::ExceptionText(e), traceback);
        return false;
    }
    if (ret > 0) {
        // Results lie above the handler, so taking it out moves them down one: two results at 9
        // and 10 end at 8 and 9.
        lua_remove(L, base + 1);
    } else {
        lua_settop(L, base);
    }
    return true;
}

bool LuaToAddonMgr::CallFunction(std::span<const VarObject> args, int ret) {
    return CallFunction(ReadyCall(args), ret);
}

void LuaToAddonMgr::Call(std::string_view mod, std::string_view fn, std::span<const VarObject> args) {
    if (CallCheck(mod, fn)) CallFunction(args, 0);
}

// Calls the function with the value held at `ref_self` as its only argument and drops any results.
// A module without that function is passed over silently.
void LuaToAddonMgr::CallModuleFunction(const AddonStruct* m, int ref_self, int ref_name) {
    if (!m || !CallCheck(m, ref_name)) return;
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, ref_self);
    CallFunction(1, 0);
}

std::string LuaToAddonMgr::GetTraceback() {
    std::string sb;
    sb.reserve(kTracebackCapacity);
    MakeTraceback(sb);
    return sb;
}

// Appends one line per Lua frame, innermost first, such as "    ui/main.bytes(12) : Show method
// Lua". Returns the source of the innermost one, or nothing when no Lua code is running.
std::optional<std::string> LuaToAddonMgr::MakeTraceback(std::string& sb) {
    std::optional<std::string> first;
    lua_State* L = m_L;
    if (!L) return first;
    lua_Debug ar;
    int written = 0;
    for (int level = 0; written < kTracebackLines && lua_getstack(L, level, &ar) != 0; ++level) {
        // C functions have no current line and are skipped. They don't count as written either, so
        // the limit applies to printed lines rather than stack levels.
        if (lua_getinfo(L, "nSl", &ar) == 0 || ar.currentline <= 0) continue;
        if (written > 0) sb += '\n';
        sb += "    ";
        sb += ar.source ? ar.source : "";
        sb += '(';
        sb += std::to_string(ar.currentline);
        sb += ") : ";
        sb += ar.name ? ar.name : "";
        sb += ' ';
        sb += ar.namewhat ? ar.namewhat : "";
        sb += ' ';
        sb += ar.what ? ar.what : "";
        if (!first) first = ar.source ? ar.source : "";
        ++written;
    }
    return first;
}

// ---- Object handles -------------------------------------------------------------------

void LuaToAddonMgr::PushObject(engine::Object* o) { Weak::Push(o); }

void LuaToAddonMgr::PushObject(engine::GameObject* o) { Weak::Push(static_cast<engine::Object*>(o)); }

void LuaToAddonMgr::PushObject(const VarObject& o) { Weak::Push(o); }

const engine::Type* LuaToAddonMgr::GetType(std::string_view name) {
    if (mDummyTypes.empty()) mDummyTypes.reserve(kTypeCacheCapacity);
    std::string key(name);
    if (auto it = mDummyTypes.find(key); it != mDummyTypes.end()) return it->second;
    const engine::Type* type = engine::Type::Find(name);
    // A failed search is stored as null too, so an unknown name isn't searched for again. AddType
    // can overwrite that null later.
    mDummyTypes.emplace(std::move(key), type);
    return type;
}

void LuaToAddonMgr::AddType(const engine::Type& type) { mDummyTypes[GetTypeName(type)] = &type; }

std::string LuaToAddonMgr::GetTypeName(const engine::Type& type) { return type.FullName(); }

// Engine objects go to the other overload, where the rule decides how they are held. Other values
// need an identity to be registered under; without one the script gets nil.
void LuaToAddonMgr::Weak::TypeInfo::Put(const VarObject& v) {
    if (engine::Object* obj = v.EngineObject()) {
        Put(obj);
        return;
    }
    if (v.IsNone() || !v.Identity() || !mTranslator) {
        lua_pushnil(m_L);
        return;
    }
    mTranslator->PushObject(m_L, std::make_unique<ValueObjectKey>(v));
}

void LuaToAddonMgr::Weak::TypeInfo_Object::Put(engine::Object* obj) {
    if (!obj || obj->destroyed() || !mTranslator) {
        lua_pushnil(m_L);
        return;
    }
    mTranslator->PushObject(m_L, std::make_unique<EngineObjectKey>(obj, LuaRgsHelper::MetatableName(obj->GetType())));
}

std::unique_ptr<LuaToAddonMgr::Weak::TypeInfo> LuaToAddonMgr::Weak::TypeInfo_Object::New(const engine::Type& t) {
    return CreateTypeInfo<TypeInfo_Object>(t);
}

void LuaToAddonMgr::Weak::TypeInfo_Weak::Put(engine::Object* obj) {
    if (!obj || obj->destroyed() || !mTranslator) {
        lua_pushnil(m_L);
        return;
    }
    PutWeak(obj);
}

void LuaToAddonMgr::Weak::TypeInfo_Weak::Put(const VarObject& v) { Put(v.EngineObject()); }

// Reuses one handle per live object, kept by instance id in the table at mRefHandles, and leaves
// just that handle on the stack.
void LuaToAddonMgr::Weak::TypeInfo_Weak::PutWeak(engine::Object* obj) {
    // Rules are kept per exact type: `classType` is the object's own.
    assert(&obj->GetType() == classType);
    lua_State* L = m_L;
    const int32_t id = obj->GetInstanceID();
    lua_rawgeti(L, LUA_REGISTRYINDEX, mRefHandles);
    lua_rawgeti(L, -1, id);
    // The slot's handle serves only while its entry still holds this very object: a handle
    // of a destroyed object, or of another that had the id, is replaced.
    const int index = mTranslator->HandleIndex(L, -1);
    const bridge::ObjectKey* key = index < 0 ? nullptr : mTranslator->Get(index);
    // Covers an empty slot, a handle whose registry entry is gone and an id now used by another
    // object.
    if (!key || key->Target() != obj) {
        lua_pop(L, 1);
        PushWeakHandle(obj, *classType, meta);
        // One copy goes into the table and the other is the result; the replace below then moves
        // it over the table.
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, id);
    }
    lua_replace(L, -2);
    ++weakPush;
}

std::unique_ptr<LuaToAddonMgr::Weak::TypeInfo> LuaToAddonMgr::Weak::TypeInfo_Weak::New(const engine::Type& t) {
    return CreateTypeInfo<TypeInfo_Weak>(t);
}

void LuaToAddonMgr::Weak::TypeInfo_MetaObject::Put(engine::Object* obj) { PushMetaObject(obj, meta); }

void LuaToAddonMgr::Weak::TypeInfo_MetaObject::Put(const VarObject& v) { PushMetaObject(v, meta); }

std::unique_ptr<LuaToAddonMgr::Weak::TypeInfo> LuaToAddonMgr::Weak::TypeInfo_MetaObject::New(const engine::Type& t) {
    // Passes on its own `meta`, so types derived from this one share its metatable rather than
    // getting one by their own name.
    return std::make_unique<TypeInfo_MetaObject>(t, meta);
}

void LuaToAddonMgr::Weak::Push(engine::Object* o) {
    if (!o) {
        lua_pushnil(m_L);
        return;
    }
    GetTypeInfo(o->GetType()).Put(o);
}

void LuaToAddonMgr::Weak::Push(const VarObject& o) {
    if (o.IsNone()) {
        lua_pushnil(m_L);
        return;
    }
    if (engine::Object* obj = o.EngineObject()) {
        Push(obj);
        return;
    }
    GetTypeInfo(*o.GetType()).Put(o);
}

LuaToAddonMgr::Weak::TypeInfo& LuaToAddonMgr::Weak::GetTypeInfo(const engine::Type& t) {
    // Remembers the last type, since pushes often repeat it. The rules are held by pointer, so
    // growth of the map doesn't move them.
    if (mLastType == &t) return *mLastRule;
    TypeInfo& rule = FindTypeInfo(t);
    mLastType = &t;
    mLastRule = &rule;
    return rule;
}

// Picks the rule of the nearest registered base. If C derives from B and B from A, and A and B
// both have rules, C gets one made by B's. It is stored under C, so the walk happens once per
// type.
LuaToAddonMgr::Weak::TypeInfo& LuaToAddonMgr::Weak::FindTypeInfo(const engine::Type& t) {
    if (mDictTypeInfos.empty()) mDictTypeInfos.reserve(kCapacity);
    if (auto it = mDictTypeInfos.find(&t); it != mDictTypeInfos.end()) return *it->second;
    for (const engine::Type* base = t.Base(); base; base = base->Base()) {
        auto it = mDictTypeInfos.find(base);
        if (it == mDictTypeInfos.end()) continue;
        std::unique_ptr<TypeInfo> rule = it->second->New(t);
        TypeInfo& ref = *rule;
        mDictTypeInfos[&t] = std::move(rule);
        return ref;
    }
    return AddTypeInfo<TypeInfo_Object>(t);
}

// Each call takes a new registry slot, which isn't recorded in m_ref_ad, so DestroyRefIndex
// doesn't release it.
int LuaToAddonMgr::Weak::GetMetatable(const engine::Type& t) {
    bridge::ScriptObjectRegistry::PushMetatable(m_L, LuaRgsHelper::MetatableName(t));
    return luaL_ref(m_L, LUA_REGISTRYINDEX);
}

LuaObjectKey* LuaToAddonMgr::Weak::GetObject(int idx) { return GetObject(m_L, idx); }

// Turns a script value back into its key, or null when it isn't a handle. A handle whose object is
// gone is cleaned up on the way: its registry entry and its cached slot are both dropped.
LuaObjectKey* LuaToAddonMgr::Weak::GetObject(lua_State* L, int idx) {
    bridge::ScriptObjectRegistry* registry = mTranslator;
    if (!registry || !L) return nullptr;
    const int index = registry->HandleIndex(L, idx);
    if (index < 0) return nullptr;
    auto* key = dynamic_cast<LuaObjectKey*>(registry->Get(index));
    if (!key) return nullptr;
    if (key->IsGone()) {
        const auto* engineKey = dynamic_cast<const EngineObjectKey*>(key);
        // Read before Remove, because the registry owns the key and may free it there.
        const int32_t id = engineKey ? engineKey->InstanceID() : 0;
        registry->Remove(index);
        if (engineKey) ForgetHandle(L, id, idx);
        return nullptr;
    }
    return key;
}

void LuaToAddonMgr::Weak::ForgetHandle(lua_State* L, int32_t id, int idx) {
    if (mRefHandles == -2) return;
    // Made absolute because the pushes below would shift it: with five values on the stack, -1
    // becomes 5. Pseudo-indexes such as the registry are left alone.
    if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, mRefHandles);
    lua_rawgeti(L, -1, id);
    // Cleared only if the slot holds this very handle; a newer object with the same id keeps its
    // own.
    if (lua_rawequal(L, -1, idx)) {
        lua_pushnil(L);
        lua_rawseti(L, -3, id);
    }
    lua_pop(L, 2);
}

// An object already registered keeps its index. If its userdata can still be pushed it is reused;
// otherwise a new one is made for the same index, and only an unknown object gets a new entry.
void LuaToAddonMgr::Weak::PushMetaObject(engine::Object* o, int metaRef) {
    if (!o || o->destroyed() || !mTranslator) {
        lua_pushnil(m_L);
        return;
    }
    int index = mTranslator->IndexOf(o);
    if (index >= 0 && mTranslator->PushCached(m_L, index)) return;
    if (index < 0) {
        index =
            mTranslator->Add(std::make_unique<EngineObjectKey>(o, LuaRgsHelper::MetatableName(o->GetType())), false);
    }
    mTranslator->PushNew(m_L, index, metaRef);
}

void LuaToAddonMgr::Weak::PushMetaObject(const VarObject& o, int metaRef) {
    if (engine::Object* obj = o.EngineObject()) {
        PushMetaObject(obj, metaRef);
        return;
    }
    if (o.IsNone() || !o.Identity() || !mTranslator) {
        lua_pushnil(m_L);
        return;
    }
    // Found by identity rather than by the wrapper, so two VarObjects around the same value share
    // one index.
    int index = mTranslator->IndexOf(o.Identity());
    if (index >= 0 && mTranslator->PushCached(m_L, index)) return;
    if (index < 0) index = mTranslator->Add(std::make_unique<ValueObjectKey>(o), false);
    mTranslator->PushNew(m_L, index, metaRef);
}

void LuaToAddonMgr::Weak::RefObject_Push(engine::Object* obj, int& luaRef) {
    if (luaRef == -2) {
        // Without an object there is no type to ask for a metatable. The -2 isn't used then, as
        // the overload pushes nil first.
        const int meta = obj ? GetTypeInfo(obj->GetType()).meta : -2;
        RefObject_Push(obj, luaRef, meta);
        return;
    }
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, luaRef);
}

void LuaToAddonMgr::Weak::RefObject_Push(engine::Object* obj, int& luaRef, int meta) {
    // Once a reference exists it is pushed as it is, and `obj` isn't looked at.
    if (luaRef != -2) {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, luaRef);
        return;
    }
    if (!obj || obj->destroyed() || !mTranslator) {
        // `luaRef` stays -2, so a later call with a live object can still create the handle.
        lua_pushnil(m_L);
        return;
    }
    PushWeakHandle(obj, obj->GetType(), meta);
    // luaL_ref pops one copy into the registry, which keeps the handle from being collected until
    // RefObject_Unref; the other copy is the result.
    lua_pushvalue(m_L, -1);
    luaRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
}

void LuaToAddonMgr::Weak::RefObject_Unref(int& luaRef) {
    if (GameGlobal::IsAppExit || luaRef == -2 || !m_L) return;
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, luaRef);
    // The index has to be read while the reference still leads to the handle. It stays -1 without
    // a registry, which also keeps the Remove below from using a null one.
    const int index = mTranslator ? mTranslator->HandleIndex(m_L, -1) : -1;
    lua_pop(m_L, 1);
    luaL_unref(m_L, LUA_REGISTRYINDEX, luaRef);
    luaRef = -2;
    if (index >= 0) mTranslator->Remove(index);
}

// Registers a shallow copy of the metatable of `s` under the name of `t`. A metatable already
// registered for `t` is kept, and fields added to the source later don't reach the copy.
void LuaToAddonMgr::Weak::CopyMetatable(const engine::Type& t, const engine::Type& s) {
    lua_State* L = m_L;
    const std::string& target = LuaRgsHelper::MetatableName(t);
    lua_pushlstring(L, target.data(), target.size());
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool exists = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (exists) return;
    const std::string& source = LuaRgsHelper::MetatableName(s);
    lua_pushlstring(L, source.data(), source.size());
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        FWDebugUtil::LogError("failed get type : {0}", source);
        return;
    }
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3) != 0) {
        // lua_next needs its key back for the next round, while lua_rawset pops a key and a value.
        // The key is therefore doubled and one copy moved under the value, giving key, key, value.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushlstring(L, target.data(), target.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 2);
}

}  // namespace quillon
