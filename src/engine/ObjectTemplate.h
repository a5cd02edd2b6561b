// An object template: a tree of scene objects kept out of the scene, instantiated on
// demand. Stored in content as JSON, one object per node:
//   {"name": text, "active": bool, "layer": 0..31, "tag": text, "children": [node, ...],
//    "components": [{"type": "<Namespace>.<Class>", <field>: value, ...}, ...]}
// every member optional (name "GameObject", active, layer 0, "Untagged", no children and no
// components beyond the transform); at most kMaxDepth levels, kMaxNodes nodes and
// kMaxComponents components. A component's type is "<Namespace>.<Class>" after the
// class's run-time type, as the ComponentFactory registers it: "Engine.MeshFilter",
// "Toolkit.Sprite"; a class declared without a namespace (the system's own) goes by
// "Quillon.<Class>". "Engine.Transform" sets the transform every object has. The
// component's other members are serialized fields of its class (SerializedField.h):
//   bool           true / false
//   integer        a JSON integer within the field's range
//   float          a JSON number
//   string         a JSON string
//   enum           a member's name (exact case) or its number
//   Vector2/3      [x, y] / [x, y, z]
//   Color          [r, g, b, a]
//   curve          [[time, value, in, out], ...] (AnimationCurve.h), at most kMaxArrayItems
//                  keys, or null: a curve without keys
//   object         {"path": "a/b"}: child names from the template's root ("" is the
//                  root; the first child of a name wins), or null; a component field
//                  needs that object to carry a component of the field's type
//   asset          {"asset": logical name}, or null; found through the asset resolver
//                  when the template loads
//   array          [value, ...], at most kMaxArrayItems
//   record         {<member>: value, ...}, every member optional; records inside
//                  records at most kMaxRecordNesting deep
// A template naming an unknown type or field, a value of the wrong kind, a path to no
// object or an asset that is not found does not load; the error names the object, the
// type and the field. Assets found by templates may themselves be templates, at most
// kMaxAssetNesting deep and never in a cycle.
//
// Instantiation builds the whole tree inactive, in the template's order of children
// and components, then writes every field (references meet objects of the new
// instance), then activates the root as the template says, so that components wake
// with their fields set.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/SerializedField.h"

namespace engine {

class GameObject;
struct ComponentClass;

class ObjectTemplate final : public Object {
    ENGINE_TYPE(ObjectTemplate, Object, "Engine")
public:
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxNodes = 4096;
    static constexpr int kMaxComponents = 8192;
    static constexpr size_t kMaxArrayItems = 4096;
    static constexpr size_t kMaxAssetNesting = 8;
    static constexpr int kMaxRecordNesting = 4;

    struct ComponentEntry {
        const ComponentClass* cls = nullptr;
        std::vector<std::pair<const FieldInfo*, FieldValue>> fields;  // in the class's field order

        // The value the template gives the field; null when it leaves the field out.
        const FieldValue* Value(std::string_view field) const;
    };
    struct Node {
        std::string name = "GameObject";
        bool active = true;
        int layer = 0;
        std::string tag = "Untagged";
        std::vector<ComponentEntry> components;
        std::vector<Node> children;
    };

    // Finds an asset by logical name for a template's asset references. The content
    // layer installs its catalogue here; an empty resolver restores the default, the
    // engine's built-in resources (Resources::Load). Main thread only.
    using AssetResolver = std::function<Object*(std::string_view name, const Type& type)>;
    static void SetAssetResolver(AssetResolver resolver);
    // The asset through the installed resolver when it is of `type`; null otherwise.
    static Object* ResolveAsset(std::string_view name, const Type& type);

    // A template from its JSON form; null (engine log) when it does not check out.
    static ObjectTemplate* CreateFromJson(std::string_view name, std::span<const uint8_t> json);
    static bool Parse(std::span<const uint8_t> json, Node& root, std::string& error);

    const Node& root() const { return mRoot; }
    // The node an object reference's index names (template order, the root is 0); null
    // when there is none.
    const Node* NodeAt(int index) const;
    // Takes the root's first component of `type` (or derived) out of the template, so
    // later instances do without it; false when the root has none.
    bool RemoveRootComponent(const Type& type);

    // Runs on every new instance once its fields are written, before it wakes; `objects`
    // are the instance's objects by node index. One binder per template; an empty one
    // removes it.
    using Binder = std::function<void(std::span<GameObject* const> objects)>;
    void SetBinder(Binder binder) { mBinder = std::move(binder); }

    // A new scene object tree under `parent` (or at the scene root).
    GameObject* Instantiate(GameObject* parent = nullptr) const;

private:
    ObjectTemplate(std::string_view name, Node root) : Object(name), mRoot(std::move(root)) {}
    friend class Object;

    Node mRoot;
    Binder mBinder;
};

}  // namespace engine
