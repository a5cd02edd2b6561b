// A popup's opening effect: a sound, a short scale pop of the popup's body with a
// fade-in of its panel, then a call back to whoever opened it; and the "Open", "Close"
// or any other trigger on the popup's animators. A new opening kills a running one and
// starts again from the body's position and scale saved at creation. Scripts reach it
// through the library `UIPopup` (ShowPopup, PopupState).
#pragma once

#include <functional>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "toolkit/Panel.h"

namespace quillon {

class PopupAnimation : public engine::Behaviour {
    ENGINE_TYPE(PopupAnimation, engine::Behaviour, "")
public:
    static constexpr std::string_view kDefaultOpenStateName = "Open";
    static constexpr std::string_view kDefaultCloseStateName = "Close";
    static constexpr const char* libName = "UIPopup";
    static constexpr int32_t kDefaultSoundId = 661;
    // Scale of the body along the pop: start, overshoot, undershoot, then the saved scale.
    static constexpr float kStartScale = 0.92f;
    static constexpr float kOvershootScale = 1.08f;
    static constexpr float kUndershootScale = 0.96f;

    PopupAnimation() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The popup's body that is scaled and faded; set in the scene.
    engine::Ref<engine::GameObject> mTarget;
    engine::Vector3 originalPos;
    engine::Vector3 originalScale = engine::Vector3::one();
    engine::Ref<toolkit::Panel> originalCanvasGroup;
    std::vector<engine::Ref<engine::Animator>> animatorsList;
    std::string GameObjectUniqueIDStr;

    // `callback` may be empty.
    void ShowPopup(std::function<void()> callback, int32_t efxSoundId);
    void PopupAnimatorState(std::string_view triggername);

    // Opens the script library `UIPopup`.
    static void Register(lua_State* state);

    void Awake() override;
};

}  // namespace quillon
