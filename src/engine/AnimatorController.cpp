/*
 * Builds animator controllers from JSON or from ready-made parts and answers lookups on them.
 * FromJson limits the nesting, parses, reads the parameters and then each layer, turning the names
 * in transitions and conditions into indices. Both FromJson and Create pass the result through
 * Check before any object exists, so a controller made by them holds indices that are in range.
 * The readers share one error string: the innermost problem fills it, and each caller above only
 * passes the failure on. Queries go through the virtual graph(), which lets a subclass answer with
 * the states of another controller.
 */
#include "engine/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/JsonDepth.h"
#include "engine/JsonNumber.h"

namespace engine {
namespace {

// Root, layers, a layer, its transitions, a transition, its conditions, a condition.
constexpr int kMaxDepth = 7;

using Json = nlohmann::json;

// Looks the string up in a table of exact, case-sensitive spellings, so "float" does not match
// "Float". `out` is written on a match alone; otherwise it keeps what it held.
template <class E, size_t N>
bool Named(const Json& value, const std::pair<std::string_view, E> (&names)[N], E& out) {
    // Needed before get_ref, which throws when the value is not a string.
    if (!value.is_string()) return false;
    for (const auto& [name, e] : names) {
        if (value.get_ref<const std::string&>() == name) {
            out = e;
            return true;
        }
    }
    return false;
}

constexpr std::pair<std::string_view, AnimatorParameterType> kTypes[] = {
    {"Float", AnimatorParameterType::Float},
    {"Int", AnimatorParameterType::Int},
    {"Bool", AnimatorParameterType::Bool},
    {"Trigger", AnimatorParameterType::Trigger},
};

constexpr std::pair<std::string_view, AnimatorConditionMode> kModes[] = {
    {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
    {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
    {"Equals", AnimatorConditionMode::Equals},
};

bool Text(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

// Reads an object's members through `member`, which answers false for a bad one.
template <class F>
bool Members(const Json& value, const std::string& what, std::string& error, F&& member) {
    // Also catches text that failed to parse, since a discarded JSON value is not an object.
    if (!value.is_object()) {
        error = what + " is not a JSON object";
        return false;
    }
    // The JSON library keeps members sorted by key, not in the order they were written. A reader
    // must therefore not count on one member coming before another: "default" arrives ahead of
    // "type", and "layers" ahead of "parameters".
    for (const auto& [key, item] : value.items()) {
        if (!member(key, item)) {
            // A message set further in is more exact, so it stays; the general one only fills an
            // empty string. This needs `error` to be empty when reading starts.
            if (error.empty()) error = what + " has an unknown or mistyped member \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// Reads one parameter in two steps: the members first, then the default, whose reading depends on
// the type. Without a "default" the parameter keeps the initial 0 or false.
bool ReadParameter(const Json& value, AnimatorParameter& p, std::string& error) {
    const Json* fallback = nullptr;
    bool typed = false;
    if (!Members(value, "controller parameter", error, [&](const std::string& key, const Json& item) {
            if (key == "name") return Text(item, p.name);
            if (key == "type") {
                typed = Named(item, kTypes, p.type);
                return typed;
            }
            if (key != "default") return false;
            // Only remembered here, because the type is not known yet. The pointer stays good as
            // long as the parsed document does.
            fallback = &item;
            return true;
        })) {
        return false;
    }
    // AnimatorParameter starts out as Float, so a missing "type" would pass for one unless it were
    // tracked apart.
    if (!typed) {
        error = "controller parameter " + p.name + " needs a \"type\" of Float, Int, Bool or Trigger";
        return false;
    }
    if (!fallback) return true;
    bool ok = false;
    switch (p.type) {
        case AnimatorParameterType::Float:
            ok = JsonFloat(*fallback, p.defaultFloat);
            break;
        case AnimatorParameterType::Int:
            // A number written with a fraction or exponent is refused even when whole, such as
            // 1.0, and so is one outside 32 bits, such as 3000000000.
            ok = fallback->is_number_integer() && fallback->get<int64_t>() >= INT32_MIN &&
                 fallback->get<int64_t>() <= INT32_MAX;
            if (ok) p.defaultInt = static_cast<int>(fallback->get<int64_t>());
            break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            ok = fallback->is_boolean();
            if (ok) p.defaultBool = fallback->get<bool>();
            break;
    }
    if (!ok) error = "controller parameter " + p.name + " has a mistyped \"default\"";
    return ok;
}

// A transition as written: state and parameter names, resolved once the layer is read.
struct Written {
    // A missing "to" stays empty and fails later, when it is looked up as a state.
    std::string from, to;
    bool fromAny = true;
    std::vector<std::pair<std::string, AnimatorCondition>> conditions;
};

// Reads a condition with its parameter still as a name, since this function has no parameter list
// to look in. "mode" and "parameter" are required; a missing "threshold" stays 0.
bool ReadCondition(const Json& value, std::pair<std::string, AnimatorCondition>& c, std::string& error) {
    bool moded = false, named = false;
    const bool read = Members(value, "controller condition", error, [&](const std::string& key, const Json& item) {
        if (key == "mode") {
            moded = Named(item, kModes, c.second.mode);
            return moded;
        }
        if (key == "parameter") {
            named = Text(item, c.first);
            return named;
        }
        return key == "threshold" && JsonFloat(item, c.second.threshold);
    });
    // Set only when the members themselves read well, so that it does not replace the message of a
    // bad member.
    if (read && !(moded && named)) error = "controller condition needs a \"mode\" and a \"parameter\"";
    return read && moded && named;
}

bool ReadTransition(const Json& value, Written& t, std::string& error) {
    return Members(value, "controller transition", error, [&](const std::string& key, const Json& item) {
        if (key == "from") {
            // The presence of the member is recorded apart from its text: a transition with
            // "from": "" is looked up as a state of that name and is not taken as leaving any
            // state.
            t.fromAny = false;
            return Text(item, t.from);
        }
        if (key == "to") return Text(item, t.to);
        if (key != "conditions" || !item.is_array() || item.size() > AnimatorController::kMaxConditions) return false;
        for (const Json& c : item) {
            // The new entry is filled in place. On failure it stays half read, which does not
            // matter because the whole load is given up.
            if (!ReadCondition(c, t.conditions.emplace_back(), error)) return false;
        }
        return true;
    });
}

bool ReadState(const Json& value, AnimatorState& s, const AnimatorController::Resolver& resolve, std::string& error) {
    return Members(value, "controller state", error, [&](const std::string& key, const Json& item) {
        if (key == "name") return Text(item, s.name);
        if (key == "speed") return JsonFloat(item, s.speed);
        if (key != "clip" || !item.is_string()) return false;
        const std::string clip = item.get<std::string>();
        // Without a resolver, a state that names a clip fails to load, while states without one
        // still read.
        Object* found = resolve ? resolve(clip, AnimationClip::StaticType()) : nullptr;
        // The type is tested here as well as passed to the resolver, because the static_cast below
        // relies on it.
        if (!found || !found->GetType().IsAssignableTo(AnimationClip::StaticType())) {
            error = "controller clip " + clip + " not found";
            return false;
        }
        s.clip = static_cast<AnimationClip*>(found);
        return true;
    });
}

// Reads a layer in two passes, as its transitions refer to states by name: first all members, with
// the names kept as text, then the lookups. `parameters` must be complete by then, since a
// condition stores its parameter's position in that list.
bool ReadLayer(const Json& value, const std::vector<AnimatorParameter>& parameters, AnimatorLayer& layer,
               const AnimatorController::Resolver& resolve, std::string& error) {
    std::string defaultState;
    std::vector<Written> written;
    if (!Members(value, "controller layer", error, [&](const std::string& key, const Json& item) {
            if (key == "name") return Text(item, layer.name);
            if (key == "defaultState") return Text(item, defaultState);
            if (key == "states" && item.is_array() && item.size() <= AnimatorController::kMaxStates) {
                for (const Json& s : item) {
                    if (!ReadState(s, layer.states.emplace_back(), resolve, error)) return false;
                }
                return true;
            }
            if (key == "transitions" && item.is_array() && item.size() <= AnimatorController::kMaxTransitions) {
                for (const Json& t : item) {
                    if (!ReadTransition(t, written.emplace_back(), error)) return false;
                }
                return true;
            }
            return false;
        })) {
        return false;
    }
    // Turns a state name into its index, or sets the error that ends the load. For a missing name
    // the index is left at -1, which in a transition's `from` would mean any state, so callers
    // must stop on false.
    auto state = [&](const std::string& name, int& index) {
        index = layer.FindState(name);
        if (index < 0) error = "controller layer " + layer.name + " has no state \"" + name + "\"";
        return index >= 0;
    };
    // An absent or empty "defaultState" leaves the index at 0, the first state.
    if (!defaultState.empty() && !state(defaultState, layer.defaultState)) return false;
    // Keeps the written order, because transitions are tried in that order and the first that
    // holds wins.
    for (Written& w : written) {
        AnimatorTransition& t = layer.transitions.emplace_back();
        // Skipped for a transition from any state, whose `from` keeps its initial -1.
        if (!w.fromAny && !state(w.from, t.from)) return false;
        if (!state(w.to, t.to)) return false;
        for (auto& [named, condition] : w.conditions) {
            const std::string& parameter = named;
            const auto it = std::find_if(parameters.begin(), parameters.end(),
                                         [&](const AnimatorParameter& p) { return p.name == parameter; });
            if (it == parameters.end()) {
                error = "controller condition on no parameter \"" + parameter + "\"";
                return false;
            }
            // The position in the list becomes the index: with parameters Open and speed, a
            // condition on speed stores 1.
            condition.parameter = static_cast<int>(it - parameters.begin());
            t.conditions.push_back(condition);
        }
    }
    return true;
}

// Says which modes can test which types. Equals takes Int alone, so a Float can be tested only
// with Greater or Less.
bool Fits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case AnimatorConditionMode::Equals:
            return type == AnimatorParameterType::Int;
    }
    return false;
}

// The length counts bytes, so a character outside ASCII uses up more than one in UTF-8.
bool NameFits(const std::string& name) { return !name.empty() && name.size() <= AnimatorController::kMaxNameLength; }

}  // namespace

// Compares exactly and gives the first match. Check relies on that to find duplicates.
int AnimatorLayer::FindState(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == state) return static_cast<int>(i);
    }
    return -1;
}

// Goes from the outside in and stops at the first problem. The order matters: each later test uses
// indices and counts that the earlier ones have bounded.
std::string AnimatorController::Check(const std::vector<AnimatorParameter>& parameters,
                                      const std::vector<AnimatorLayer>& layers) {
    if (parameters.size() > kMaxParameters || layers.empty() || layers.size() > kMaxLayers) {
        // The limits are spelled out in the messages here and below, so a change to the constants
        // must be carried over to the text.
        return "controller needs 1 to 16 layers and at most 256 parameters";
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (!NameFits(parameters[i].name)) return "controller parameter name of 1 to 256 bytes needed";
        for (size_t j = 0; j < i; ++j) {
            if (parameters[j].name == parameters[i].name)
                return "controller parameter " + parameters[i].name + " twice";
        }
    }
    for (const AnimatorLayer& layer : layers) {
        if (layer.states.empty() || layer.states.size() > kMaxStates || layer.transitions.size() > kMaxTransitions) {
            return "controller layer " + layer.name + " needs 1 to 256 states and at most 1024 transitions";
        }
        const int count = static_cast<int>(layer.states.size());
        if (layer.defaultState < 0 || layer.defaultState >= count)
            return "controller layer " + layer.name + ": bad default state";
        for (size_t i = 0; i < layer.states.size(); ++i) {
            if (!NameFits(layer.states[i].name)) return "controller state name of 1 to 256 bytes needed";
            // The search returns the first state of that name, so a different index means an
            // earlier one has it: with Idle at 0 and 2, the test at 2 gets 0.
            if (layer.FindState(layer.states[i].name) != static_cast<int>(i)) {
                return "controller layer " + layer.name + " has state " + layer.states[i].name + " twice";
            }
        }
        for (const AnimatorTransition& t : layer.transitions) {
            // -1 is allowed for `from` alone, where it means any state; a transition must always
            // lead to a real one.
            if (t.from < -1 || t.from >= count || t.to < 0 || t.to >= count) {
                return "controller transition between states the layer does not have";
            }
            // A transition without conditions would hold at every step, as there would be nothing
            // to fail.
            if (t.conditions.empty() || t.conditions.size() > kMaxConditions) {
                return "controller transition needs 1 to 16 conditions";
            }
            for (const AnimatorCondition& c : t.conditions) {
                // The range test must come first, as the mode test indexes the parameter list with
                // this value.
                if (c.parameter < 0 || c.parameter >= static_cast<int>(parameters.size()) ||
                    !Fits(c.mode, parameters[static_cast<size_t>(c.parameter)].type)) {
                    return "controller condition whose mode does not fit its parameter";
                }
            }
        }
    }
    return {};
}

// Takes both lists by value and moves them in only after they pass, so a rejected controller is
// never created. Callers must handle null.
AnimatorController* AnimatorController::Create(std::string_view name, std::vector<AnimatorParameter> parameters,
                                               std::vector<AnimatorLayer> layers) {
    const std::string problem = Check(parameters, layers);
    if (!problem.empty()) {
        Debug::LogError("AnimatorController: " + std::string(name) + ": " + problem);
        return nullptr;
    }
    AnimatorController* c = Object::Create<AnimatorController>(name);
    c->mParameters = std::move(parameters);
    c->mLayers = std::move(layers);
    return c;
}

AnimatorController* AnimatorController::FromJson(std::string_view name, std::span<const uint8_t> bytes,
                                                 const Resolver& resolve, std::string& error) {
    // Done before parsing, so text nested too deeply is refused without a document being built
    // from it.
    if (!JsonDepth::Within(bytes, kMaxDepth)) {
        error = "controller nested too deeply";
        return nullptr;
    }
    // The last argument turns exceptions off: bad text gives a discarded value, which Members then
    // reports as not being an object.
    const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    const Json* layerList = nullptr;
    if (!Members(doc, "controller", error, [&](const std::string& key, const Json& item) {
            if (key == "parameters" && item.is_array() && item.size() <= kMaxParameters) {
                for (const Json& p : item) {
                    if (!ReadParameter(p, parameters.emplace_back(), error)) return false;
                }
                return true;
            }
            if (key != "layers" || !item.is_array() || item.size() > kMaxLayers) return false;
            // Put off until all members are visited, since the conditions in the layers need the
            // parameters, which come later in key order.
            layerList = &item;
            return true;
        })) {
        return nullptr;
    }
    if (layerList) {
        for (const Json& l : *layerList) {
            if (!ReadLayer(l, parameters, layers.emplace_back(), resolve, error)) return nullptr;
        }
    }
    // Catches what the readers let through, such as missing layers, empty or repeated names and
    // modes that do not fit. On success this also leaves `error` empty.
    error = Check(parameters, layers);
    if (!error.empty()) return nullptr;
    AnimatorController* c = Object::Create<AnimatorController>(name);
    c->mParameters = std::move(parameters);
    c->mLayers = std::move(layers);
    return c;
}

AnimatorController* AnimatorController::CreateSpriteAnim() {
    AnimatorLayer layer;
    layer.name = "Base Layer";
    AnimatorState& state = layer.states.emplace_back();
    state.name = kSpriteAnimState;
    state.clip = AnimationClip::Create(kSpriteAnimState, 1);
    std::vector<AnimatorLayer> layers;
    layers.push_back(std::move(layer));
    return Create(kSpriteAnimName, {}, std::move(layers));
}

// Reads the lists of graph(), not of this object, so an override shows its base's parameters. The
// static empty list gives the returned reference something to refer to when there is no graph.
const std::vector<AnimatorParameter>& AnimatorController::parameters() const {
    static const std::vector<AnimatorParameter> none;
    const AnimatorController* g = graph();
    return g ? g->mParameters : none;
}

const std::vector<AnimatorLayer>& AnimatorController::layers() const {
    static const std::vector<AnimatorLayer> none;
    const AnimatorController* g = graph();
    return g ? g->mLayers : none;
}

// An index out of range, -1 included, gives null, as does a state without a clip, so callers
// cannot tell the two apart.
AnimationClip* AnimatorController::Clip(int layer, int state) const {
    const std::vector<AnimatorLayer>& all = layers();
    if (layer < 0 || layer >= static_cast<int>(all.size())) return nullptr;
    const std::vector<AnimatorState>& states = all[static_cast<size_t>(layer)].states;
    if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
    return states[static_cast<size_t>(state)].clip.get();
}

int AnimatorController::FindParameter(std::string_view name) const {
    const std::vector<AnimatorParameter>& all = parameters();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// States without a clip are skipped. The override controller uses this list to decide which clips
// may be replaced.
std::vector<AnimationClip*> AnimatorController::animationClips() const {
    std::vector<AnimationClip*> clips;
    for (const AnimatorLayer& layer : layers()) {
        for (const AnimatorState& state : layer.states) {
            AnimationClip* clip = state.clip.get();
            if (clip && std::find(clips.begin(), clips.end(), clip) == clips.end()) clips.push_back(clip);
        }
    }
    return clips;
}

}  // namespace engine
