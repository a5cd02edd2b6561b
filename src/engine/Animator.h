// The animation player of a scene object: plays the states of a controller (or of a
// clip override of one), one current state per layer, without blending. Each step
// first takes the first transition of the layer (from its current state or from any
// state) whose conditions all hold, switching at once and using up the triggers it
// tested, then advances the state's time by the step times the animator's and the
// state's speed. Normalized time is the time in the state over its clip's length,
// unwrapped (a looping clip reads 1.25 a quarter into its second cycle); a state of
// length 0 reads 1.
//
// Enabled animators on active objects step once a frame after the tweens, before
// routines resume, on scaled time; a disabled one holds where it is.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Behaviour.h"

namespace engine {

struct AnimatorStateInfo {
    std::string_view name;  // "" without a controller
    float normalizedTime = 0;
    float length = 0;  // seconds of the state's clip; 0 without one
    float speed = 1;   // the state's own
    bool loop = false;
    bool IsName(std::string_view state) const { return name == state; }
};

class Animator final : public Behaviour {
    ENGINE_TYPE(Animator, Behaviour, "Engine")
public:
    // Play without a time: the state keeps its time when it is the current one, else starts at 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    static void DescribeFields(FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("runtimeAnimatorController", &Animator::BindField).Field("speed", &Animator::mSpeed);
    }

    RuntimeAnimatorController* runtimeAnimatorController() const { return mController.get(); }
    // Binds the controller: every layer in its default state at time 0, parameters at their
    // defaults. One without states (a bare RuntimeAnimatorController) plays nothing.
    void set_runtimeAnimatorController(RuntimeAnimatorController* controller);
    float speed() const { return mSpeed; }
    void set_speed(float speed) { mSpeed = speed; }
    // A controller with states is bound.
    bool hasBoundPlayables() const { return Graph() != nullptr; }

    // The controller's parameters; empty without one.
    const std::vector<AnimatorParameter>& parameters() const;
    int parameterCount() const { return static_cast<int>(parameters().size()); }
    // By name; a name the controller has no parameter of that type for reads 0 or false
    // and is not written.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Back to the start: default states at time 0, parameters at their defaults, triggers off.
    void Rebind();
    // Plays `state` on `layer` (-1: the first layer that has it) from `normalizedTime`.
    // A state the controller does not have is logged once and changes nothing.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    // Steps the state machine by `deltaTime` seconds.
    void Update(float deltaTime);
    using Behaviour::Update;  // the frame callback, which an animator does not use

    int layerCount() const;
    // Layer 0 when `layer` is out of range; an empty state without a controller.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float number = 0;  // Float, and Int held exactly up to 2^24
        int integer = 0;
        bool flag = false;  // Bool and Trigger
    };
    struct LayerState {
        int state = 0;
        double time = 0;
    };

    void BindField(Ref<RuntimeAnimatorController> controller) { set_runtimeAnimatorController(controller.get()); }
    // The graph the animator is bound to; null when unbound or when its controller has gone.
    const AnimatorController* Graph() const;
    Value* Find(std::string_view name, AnimatorParameterType type);
    const Value* Find(std::string_view name, AnimatorParameterType type) const;
    bool Holds(const AnimatorCondition& condition) const;
    float Length(int layer, int state) const;
    void LogOnce(std::string_view state, std::string_view why);

    Ref<RuntimeAnimatorController> mController;
    const AnimatorController* mBound = nullptr;  // the graph the values below are laid out for
    float mSpeed = 1;
    std::vector<Value> mValues;  // one per parameter
    std::vector<LayerState> mLayers;
    std::vector<std::string> mLogged;  // states logged as unknown already
};

}  // namespace engine
