// The menu root: the component on the menu scene's root object. On creation it makes its
// object the UI root of the frame registry (forgetting the previous screen's frames and
// bindings), adapts the board's measures to the screen when the object carries a UI
// root, finds the UI camera and, in the first-start mode, opens the start frame
// "Backstage.glue" and raises "SCENE_ACCOUNT_LOGIN". On destruction it clears all of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

namespace quillon {

class GlueScreen : public engine::Behaviour {
    ENGINE_TYPE(GlueScreen, engine::Behaviour, "")
public:
    // Start modes of a menu root.
    static constexpr int32_t k_0 = 0;
    static constexpr int32_t k_acct_app1st = 11000;
    static constexpr int32_t k_l10n_change = 2;
    static constexpr std::string_view GxPREFAB = "addons/glue/GlueScreen";
    static constexpr std::string_view kStartFrame = "Backstage.glue";
    static constexpr std::string_view kAccountEvent = "SCENE_ACCOUNT_LOGIN";

    // The mode of the next menu root, and of the current one.
    static inline int32_t glue_conf_s = k_acct_app1st;
    static inline int32_t glue_conf = 1;
    static inline engine::Ref<engine::Transform> STrans;

    GlueScreen() = default;

    // Opens the start frame a frame later; raises the event only in the first-start mode.
    engine::Routine GlueScreenStartGame();
    // GlueScreenStartGame whatever the mode (for a control to call).
    void GlueScreenToACCOUNT();

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace quillon
