// An animator whose state shows which trigger fired last: one state per trigger, each
// entered from any state by its trigger, and a starting state "Idle". Tests read the
// state after a zero step, so a trigger that was reset (or never set) leaves it alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"

namespace uitest {

inline engine::AnimatorController* TriggerController(const std::vector<std::string>& triggers) {
    std::vector<engine::AnimatorParameter> parameters;
    engine::AnimatorLayer layer;
    layer.name = "Base Layer";
    layer.states.push_back({"Idle", nullptr, 1});
    for (const std::string& name : triggers) {
        parameters.push_back({name, engine::AnimatorParameterType::Trigger});
        layer.states.push_back({name, nullptr, 1});
        engine::AnimatorTransition to;
        to.to = static_cast<int>(layer.states.size()) - 1;
        to.conditions.push_back({engine::AnimatorConditionMode::If, static_cast<int>(parameters.size()) - 1});
        layer.transitions.push_back(to);
    }
    return engine::AnimatorController::Create("triggers", parameters, {layer});
}

inline engine::Animator* AddTriggerAnimator(engine::GameObject* go, const std::vector<std::string>& triggers) {
    auto* animator = go->AddComponent<engine::Animator>();
    animator->set_runtimeAnimatorController(TriggerController(triggers));
    return animator;
}

// The state the animator is in once it has taken its transitions.
inline std::string StateOf(engine::Animator* animator) {
    animator->Update(0);
    return std::string(animator->GetCurrentAnimatorStateInfo(0).name);
}

}  // namespace uitest
