/*
 * Runs animator state machines: parameters set by callers decide which transitions fire, and each
 * layer keeps a current state and the time spent in it. Rebind lays out mValues and mLayers in
 * parallel with the parameters and layers of the controller's graph, and the other methods reach
 * that graph through Graph, which checks that it is still the bound one. Enabled animators sit in
 * a shared list that a frame hook on the current player steps through; enabling one makes sure the
 * hook exists.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Animators that step by themselves, in the order they were enabled.
std::vector<Animator*>& Running() {
    static std::vector<Animator*> running;
    return running;
}

void StepRunning() {
    const float dt = Time::deltaTime();
    // Update must not enable or disable an animator: OnEnable and OnDisable change this list,
    // which would invalidate the loop.
    for (Animator* a : Running()) {
        if (a->isActiveAndEnabled()) a->Update(dt);
    }
}

// One hook per player; the token dies with the hook, so a new player gets its own.
void EnsureHook() {
    static std::weak_ptr<int> token;
    static Player* player = nullptr;
    Player* current = Player::Current();
    // The token is tested along with the pointer because a new player may be allocated at the
    // address of the old one. Without a player nothing is hooked, and the next OnEnable tries
    // again.
    if (!current || (!token.expired() && player == current)) return;
    auto made = std::make_shared<int>(0);
    token = made;
    player = current;
    // The lambda holds the only lasting reference to the token, which ties the token's life to the
    // hook.
    current->AddFrameHook(FramePoint::Animation, [made] { StepRunning(); });
}

}  // namespace

void Animator::set_runtimeAnimatorController(RuntimeAnimatorController* controller) {
    mController = controller;
    Rebind();
}

const AnimatorController* Animator::Graph() const {
    const RuntimeAnimatorController* c = mController.get();
    const AnimatorController* g = c ? c->graph() : nullptr;
    // A controller whose graph has changed since Rebind counts as having none, because mValues and
    // mLayers still have the size and order of the old graph.
    return g && g == mBound ? g : nullptr;
}

const std::vector<AnimatorParameter>& Animator::parameters() const {
    static const std::vector<AnimatorParameter> none;
    const AnimatorController* g = Graph();
    return g ? g->parameters() : none;
}

// Discards all parameter values and layer states and starts again from the graph's defaults; with
// no graph both lists stay empty.
void Animator::Rebind() {
    const RuntimeAnimatorController* c = mController.get();
    mBound = c ? c->graph() : nullptr;
    mValues.clear();
    mLayers.clear();
    if (!mBound) return;
    for (const AnimatorParameter& p : mBound->parameters()) {
        // A trigger starts unset even if its defaultBool is true.
        mValues.push_back({p.defaultFloat, p.defaultInt, p.defaultBool && p.type == AnimatorParameterType::Bool});
        // Integers are mirrored in `number`, so that Greater and Less can read one field for both
        // kinds; SetInteger keeps the two in step.
        if (p.type == AnimatorParameterType::Int) mValues.back().number = static_cast<float>(p.defaultInt);
    }
    for (const AnimatorLayer& layer : mBound->layers()) mLayers.push_back({layer.defaultState, 0});
}

Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type) {
    return const_cast<Value*>(static_cast<const Animator*>(this)->Find(name, type));
}

const Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type) const {
    const AnimatorController* g = Graph();
    if (!g) return nullptr;
    const std::vector<AnimatorParameter>& all = g->parameters();
    for (size_t i = 0; i < all.size(); ++i) {
        // The first parameter of that name decides; with another type the result is null and the
        // search does not go on.
        if (all[i].name == name) return all[i].type == type ? &mValues[i] : nullptr;
    }
    return nullptr;
}

float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Float);
    return v ? v->number : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Find(name, AnimatorParameterType::Float)) v->number = value;
}

int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Int);
    return v ? v->integer : 0;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, AnimatorParameterType::Int)) {
        v->integer = value;
        v->number = static_cast<float>(value);
    }
}

bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Bool);
    // Triggers can be read as bools, but SetBool does not reach them; they change through
    // SetTrigger, ResetTrigger and the transition that uses them.
    if (!v) v = Find(name, AnimatorParameterType::Trigger);
    return v && v->flag;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(name, AnimatorParameterType::Bool)) v->flag = value;
}

void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorParameterType::Trigger)) v->flag = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorParameterType::Trigger)) v->flag = false;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    // Unchecked: the condition has to come from the bound graph, whose parameter order mValues
    // follows.
    const Value& v = mValues[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return v.flag;
        case AnimatorConditionMode::IfNot:
            return !v.flag;
        case AnimatorConditionMode::Greater:
            return v.number > c.threshold;
        case AnimatorConditionMode::Less:
            return v.number < c.threshold;
        case AnimatorConditionMode::Equals:
            return static_cast<float>(v.integer) == c.threshold;
    }
    return false;
}

float Animator::Length(int layer, int state) const {
    const AnimationClip* clip = mController ? mController->Clip(layer, state) : nullptr;
    return clip ? clip->length() : 0;
}

// Each layer takes at most one transition per call, the first in the graph's order whose
// conditions all hold, and then advances its time.
void Animator::Update(float deltaTime) {
    const AnimatorController* g = Graph();
    if (!g) return;
    const std::vector<AnimatorParameter>& parameters = g->parameters();
    const std::vector<AnimatorLayer>& layers = g->layers();
    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimatorLayer& layer = layers[l];
        LayerState& at = mLayers[l];
        for (const AnimatorTransition& t : layer.transitions) {
            // A negative `from` matches whatever state is current, the target included.
            if (t.from >= 0 && t.from != at.state) continue;
            // A transition without conditions passes at once. Triggers are cleared only after the
            // whole set has held, so a partly met transition uses none up.
            if (!std::all_of(t.conditions.begin(), t.conditions.end(), [this](const auto& c) { return Holds(c); })) {
                continue;
            }
            for (const AnimatorCondition& c : t.conditions) {
                if (parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger) {
                    // Layers share the parameters, so a trigger spent here is already unset for
                    // the layers after this one.
                    mValues[static_cast<size_t>(c.parameter)].flag = false;
                }
            }
            at.state = t.to;
            at.time = 0;
            break;
        }
        // Runs after a transition as well, so a state entered now starts one step in: 0.02 seconds
        // at speeds of 1 and a deltaTime of 0.02.
        at.time += static_cast<double>(deltaTime) * mSpeed * layer.states[static_cast<size_t>(at.state)].speed;
    }
}

void Animator::LogOnce(std::string_view state, std::string_view why) {
    // Keyed by the state name alone: after a "no controller" warning, the same state is not
    // reported again for another reason.
    if (std::find(mLogged.begin(), mLogged.end(), state) != mLogged.end()) return;
    mLogged.emplace_back(state);
    Debug::LogWarning("Animator: cannot play \"" + std::string(state) + "\" on " + ToString() + ": " +
                      std::string(why));
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    const AnimatorController* g = Graph();
    if (!g) {
        LogOnce(state, "no controller");
        return;
    }
    const std::vector<AnimatorLayer>& layers = g->layers();
    int found = -1;
    for (int l = 0; l < static_cast<int>(layers.size()); ++l) {
        // A negative layer means the first one that has the state; otherwise only the given layer
        // is looked at.
        if ((layer < 0 || l == layer) && layers[static_cast<size_t>(l)].FindState(state) >= 0) {
            found = l;
            break;
        }
    }
    if (found < 0) {
        LogOnce(state, "no such state");
        return;
    }
    LayerState& at = mLayers[static_cast<size_t>(found)];
    const int s = layers[static_cast<size_t>(found)].FindState(state);
    // Keeping the time applies only when the state is already playing; a different state starts
    // from 0.
    if (std::isnan(normalizedTime) || normalizedTime == kKeepTime) {
        if (at.state != s) at.time = 0;
    } else {
        // The fraction is turned into seconds: 0.5 of a 4 second clip is 2. Without a clip the
        // length, and so the time, is 0.
        at.time = static_cast<double>(normalizedTime) * Length(found, s);
    }
    // Assigned last, since the comparison above needs the previous state.
    at.state = s;
}

int Animator::layerCount() const {
    const AnimatorController* g = Graph();
    return g ? static_cast<int>(g->layers().size()) : 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const AnimatorController* g = Graph();
    if (!g) return {};
    // A layer out of range reads layer 0.
    if (layer < 0 || layer >= static_cast<int>(mLayers.size())) layer = 0;
    const LayerState& at = mLayers[static_cast<size_t>(layer)];
    const AnimatorState& state = g->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(at.state)];
    const AnimationClip* clip = mController->Clip(layer, at.state);
    AnimatorStateInfo info;
    info.name = state.name;
    info.length = clip ? clip->length() : 0;
    // Three seconds into a 2 second clip gives 1.5, so the value runs past 1 as a clip repeats. A
    // state without length reports 1, which also avoids dividing by zero.
    const double normalized = info.length > 0 ? at.time / info.length : 1;
    // The clamp keeps the double inside the float range before the cast.
    info.normalizedTime = static_cast<float>(std::clamp(normalized, -1e30, 1e30));
    info.speed = state.speed;
    info.loop = clip && clip->isLooping();
    return info;
}

void Animator::Awake() {
    // A graph that is already bound is left alone, because binding again would wipe parameters set
    // before Awake.
    if (!mBound && mController) Rebind();
}

void Animator::OnEnable() {
    // Asked for on each enable, since the current player may have changed since the last one.
    EnsureHook();
    Running().push_back(this);
}

void Animator::OnDisable() { std::erase(Running(), this); }

}  // namespace engine
