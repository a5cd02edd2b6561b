// The state machine an animator plays: parameters with their defaults, and layers of
// states (each a clip and a speed) joined by transitions whose conditions test the
// parameters. A transition from no state leaves any state. Stored in content as JSON
// (".controller"):
//   {"parameters": [{"name": "Open", "type": "Trigger"}, {"name": "speed", "type": "Float", "default": 1}],
//    "layers": [{"name": "Base Layer", "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "anim/idle.anim", "speed": 1}, {"name": "Open"}],
//                "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"mode": "If", "parameter": "Open"}]},
//                                {"to": "Idle", "conditions": [{"mode": "Less", "parameter": "speed",
//                                                               "threshold": 0.5}]}]}]}
// Parameter types Float, Int, Bool, Trigger ("default" a number or a bool); condition
// modes If and IfNot (Bool, Trigger), Greater and Less (Float, Int), Equals (Int);
// every transition has at least one condition. A layer without "defaultState" starts in
// its first state; a state without "clip" has none (length 0). Clips are looked up in
// the same bundle (or among the built-in resources) when the controller loads.
//
// Subclasses may play the same states with other clips (AnimatorOverrideController):
// an animator reads the states from `graph()` and each state's clip through `Clip`.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/RuntimeAnimatorController.h"

namespace engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = 0;  // index into the controller's parameters
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // a state of the layer; -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    Ref<AnimationClip> clip;
    float speed = 1;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // tried in this order

    // The state of that name; -1 for none.
    int FindState(std::string_view state) const;
};

class AnimatorController : public RuntimeAnimatorController {
    ENGINE_TYPE(AnimatorController, RuntimeAnimatorController, "Engine")
public:
    static constexpr size_t kMaxParameters = 256;
    static constexpr size_t kMaxLayers = 16;
    static constexpr size_t kMaxStates = 256;
    static constexpr size_t kMaxTransitions = 1024;
    static constexpr size_t kMaxConditions = 16;
    static constexpr size_t kMaxNameLength = 256;
    // The state machine the built-in resource "SpriteAnimController" gives: one layer
    // whose one state "a" plays a placeholder clip, for a clip override to replace.
    static constexpr std::string_view kSpriteAnimName = "SpriteAnimController";
    static constexpr std::string_view kSpriteAnimState = "a";

    using Resolver = std::function<Object*(std::string_view name, const Type& type)>;

    // A controller of these parameters and layers, checked as content is; null (engine
    // log) when they do not check out.
    static AnimatorController* Create(std::string_view name, std::vector<AnimatorParameter> parameters,
                                      std::vector<AnimatorLayer> layers);
    static AnimatorController* FromJson(std::string_view name, std::span<const uint8_t> bytes, const Resolver& resolve,
                                        std::string& error);
    static AnimatorController* CreateSpriteAnim();

    // The controller that holds the states: this one, or the one an override is based on;
    // null for an override whose base has gone.
    const AnimatorController* graph() const override { return this; }
    AnimationClip* Clip(int layer, int state) const override;

    // Empty when there is no graph.
    const std::vector<AnimatorParameter>& parameters() const;
    const std::vector<AnimatorLayer>& layers() const;
    int FindParameter(std::string_view name) const;
    // Every clip the states play (as their own, before overrides), each once, in state order.
    std::vector<AnimationClip*> animationClips() const;

    // The first problem with these parameters and layers; "" when they are sound.
    static std::string Check(const std::vector<AnimatorParameter>& parameters,
                             const std::vector<AnimatorLayer>& layers);

protected:
    explicit AnimatorController(std::string_view name) : RuntimeAnimatorController(name) {}
    friend class Object;

private:
    std::vector<AnimatorParameter> mParameters;
    std::vector<AnimatorLayer> mLayers;
};

}  // namespace engine
