#include "script/runtime/GlobalTimer.h"

#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

GlobalTimer::GlobalTimer() { instance = this; }

void GlobalTimer::Unload() {
    if (GlobalTimer* timer = instance.get()) timer->unloaded = true;
}

void GlobalTimer::Update() {
    if (unloaded) return;
    ++tickUpdate;
    if (!LuaToAddonMgr::mScriptMgr) return;
    LuaToAddonMgr::mScriptMgr->Update();
}

void GlobalTimer::LateUpdate() {
    if (unloaded) return;
    ++tickLateUpdate;
}

void GlobalTimer::FixedUpdate() {
    if (unloaded) return;
    ++tickFixedUpdate;
}

void GlobalTimer::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

}  // namespace quillon
