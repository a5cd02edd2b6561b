// The strata record of a script frame: its strata and level and the panels under its
// object with their authored depths, so that a change of either re-layers every panel
// (depth = strata + authored depth + level). Records are pooled last-in first-out.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "toolkit/Panel.h"

namespace quillon {

class FrameStrataInt {
public:
    static constexpr size_t kPoolCapacity = 200;

    int32_t mFrameStrata = 0;
    int32_t mFrameLevel = 0;
    std::vector<engine::Ref<toolkit::Panel>> arrayPanel;
    std::vector<int32_t> SavedFrameLevel;

    // The last pooled record, or a new one.
    static std::unique_ptr<FrameStrataInt> GetStrata();
    // Clears `p` and pools it.
    static void PutStrata(std::unique_ptr<FrameStrataInt> p);
    static std::vector<std::unique_ptr<FrameStrataInt>>& cachedItems();

    // Lists every panel under `go`, inactive ones included, with its depth now.
    void Init(engine::GameObject* go);
    // No panels, strata and level 0.
    void Clear();

    int32_t frameStrata() const { return mFrameStrata; }
    void set_frameStrata(int32_t v);
    int32_t frameLevel() const { return mFrameLevel; }
    void set_frameLevel(int32_t v);
    // Every listed panel that still exists to strata + its authored depth + level.
    void Transition();
};

}  // namespace quillon
