// A script frame: a screen or dialog whose behaviour lives in a script module. On
// creation it binds its module (publishing its "u_" widgets into self), takes a strata
// record that lists the panels under it and calls the module's OnLoad. Its panels stack
// by strata and level; the frame goes to the front or to the background by moving along
// the UI camera's axis, never by deactivation, so a hidden frame keeps running and keeps
// receiving events. The frame registry and the event bus of OrlUI2DParent hold frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "app/FWArg.h"
#include "script/runtime/LuaToVariables.h"
#include "ui/FrameStrataInt.h"

namespace quillon {

class LuaCSFrame : public LuaToVariables {
    ENGINE_TYPE(LuaCSFrame, LuaToVariables, "")
public:
    // The fade time of a frame in front.
    static constexpr int32_t kInFront = 2147483647;
    // The active height used when there is no UI root.
    static constexpr float kDefaultActiveHeight = 640;

    LuaCSFrame() = default;
    // The binding's module and variables.

    int32_t mDepthInBackground = 0;
    int32_t FadeOutTime = kInFront;
    std::unique_ptr<FrameStrataInt> mStrata;
    // Set by the registry when it has just made the frame, cleared when it hands it out again.
    bool BeCreate = false;

    // Without a strata record the setters do nothing and the getters give 1 and 0.
    void SetFrameStrata(int32_t frameStrata);
    int32_t GetFrameStrata() const;
    void SetFrameLevel(int32_t depth);
    int32_t GetFrameLevel() const;

    // In front at `val` world units along the camera's axis (0: the plane the UI camera draws).
    void BringToFront(float val);
    // One unit beyond the UI camera's far clip plane; the fade time becomes now.
    void BringToBack();
    bool BACKGROUND() const { return mDepthInBackground == 1; }
    int32_t GetFadeTime() const { return FadeOutTime; }
    // The strata record goes back to the pool; the strata operations act as without one.
    void DOFadeInDestroy();

    using LuaToVariables::CallOnEvent;
    // "OnEvent"(self, EventName, args...), the event bus's form: no value is boxed.
    void CallOnEvent(std::string_view EventName, std::span<const FWArg> args);

protected:
    // The creation step: binding, strata record, OnLoad.
    void Awake() override;
    void OnDestroy() override;

private:
    void MoveToDepth(float val);
};

}  // namespace quillon
