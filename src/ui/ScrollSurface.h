// One page slot of an endless pager: a scene object bound to a script module that draws
// the page whose index the slot carries. The pager sets the page index and the nearest
// mark; after each frame the slot turns what changed into at most one "OnScrollChanged"
// and one "OnScrollNearest" call, so a slot recycled several times in one frame redraws
// once. Inactive slots keep their marks until they are active again.
#pragma once

#include <cstdint>

#include "script/runtime/LuaToVariables.h"

namespace quillon {

class ScrollSurface : public LuaToVariables {
    ENGINE_TYPE(ScrollSurface, LuaToVariables, "")
public:
    ScrollSurface() = default;

    int32_t index = 0;
    bool mIsNearest = false;

    int32_t gid() const { return index; }
    // A different index marks the slot changed; the current one clears a pending change.
    void set_gid(int32_t value);
    bool GetIsNearest() const { return mIsNearest; }
    void set_GetIsNearest(bool value);
    // The script redraws the same page after the frame.
    void ResetItem() { mChanged = true; }
    // No redraw for the index just given.
    void WaitForCompletion() { mChanged = false; }
    bool changed() const { return mChanged; }
    void set_changed(bool value) { mChanged = value; }
    bool nearestChanged() const { return mNearestChanged; }
    void set_nearestChanged(bool value) { mNearestChanged = value; }

    void Awake() override;
    void LateUpdate() override;

private:
    bool mChanged = false;
    bool mNearestChanged = false;
};

}  // namespace quillon
