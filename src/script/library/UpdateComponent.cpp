#include "script/library/UpdateComponent.h"

#include <exception>
#include <string>
#include <utility>

#include "app/GameGlobal.h"
#include "bridge/ScriptFunction.h"
#include "engine/Debug.h"
#include "script/library/ScriptComponentArg.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

UpdateComponent* UpdateComponent::CheckArg(engine::GameObject* object) {
    return CheckComponentArg<UpdateComponent>(object);
}

void UpdateComponent::SetUpdate(ScriptFunctionPtr fn) {
    Release();
    fnUpdate = std::move(fn);
}

void UpdateComponent::Release() {
    if (fnUpdate) fnUpdate->Dispose();
    fnUpdate.reset();
}

void UpdateComponent::Update() {
    if (!fnUpdate) return;
    // The function stays: a script error this frame is logged and the call made again
    // the next, as for any failing frame callback.
    try {
        LuaRgsHelper::VCall(fnUpdate);
    } catch (const std::exception& e) {
        engine::Debug::LogException(std::string("UpdateComponent : ") + e.what());
    }
}

void UpdateComponent::OnDestroy() {
    // While the application quits the script state goes as a whole.
    if (GameGlobal::IsAppExit) return;
    Release();
}

}  // namespace quillon
