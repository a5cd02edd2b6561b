/*
 * Turns JSON bytes into a checked tree of nodes and builds live object trees from it. Parse bounds
 * the nesting, then a Reader fills the nodes and, once the tree is whole, turns reference paths
 * into node indexes. An index is a node's place in a walk that takes a parent before its children;
 * Reader, FindNode and Build must all keep to that walk, or references would reach the wrong
 * objects. Asset references are resolved while reading, which may load further templates, so
 * nested loads share one list of names in progress.
 */
#include "engine/ObjectTemplate.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/AssetPath.h"
#include "engine/ComponentFactory.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonDepth.h"
#include "engine/Resources.h"

namespace engine {
namespace {

using Json = nlohmann::json;
using Node = ObjectTemplate::Node;

// Node object, children array, and below the deepest node: components array, component
// object, array field, a curve in it and a key of the curve; records nested in arrays of
// records add two levels each.
constexpr int kMaxJsonDepth = ObjectTemplate::kMaxDepth * 2 + 5 + 2 * ObjectTemplate::kMaxRecordNesting;

ObjectTemplate::AssetResolver& InstalledResolver() {
    static ObjectTemplate::AssetResolver resolver;
    return resolver;
}

// Names being resolved for the templates that are loading now, outermost first.
std::vector<std::string>& Resolving() {
    static std::vector<std::string> names;
    return names;
}

// Completes the message "is not ..." in ReadValue, so a new text has to read on from those words.
std::string_view KindText(const FieldInfo& f) {
    switch (f.kind) {
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Int:
            return "an integer";
        case FieldKind::Float:
            return "a number";
        case FieldKind::String:
            return "a string";
        case FieldKind::Enum:
            return "a member of ";
        case FieldKind::Vector2:
            return "[x, y]";
        case FieldKind::Vector3:
            return "[x, y, z]";
        case FieldKind::Color:
            return "[r, g, b, a]";
        case FieldKind::Curve:
            return "[[time, value, in, out], ...] or null";
        case FieldKind::ObjectRef:
            return "{\"path\": ...} or null";
        case FieldKind::AssetRef:
            return "{\"asset\": ...} or null";
        case FieldKind::Record:
            return "an object of members";
    }
    return "?";
}

// A JSON number that a float holds (casting a larger one would be undefined).
bool ReadNumber(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    // The bound is checked on the double: 1e39 is finite here but beyond the largest float, about
    // 3.4e38, so it is refused.
    return std::isfinite(out) && std::fabs(out) <= std::numeric_limits<float>::max();
}

bool ReadNumbers(const Json& j, size_t count, std::array<float, 4>& out) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        double v = 0;
        if (!ReadNumber(j[i], v)) return false;
        out[i] = static_cast<float>(v);
    }
    return true;
}

// Expects a JSON integer; the callers test that first. The library keeps parsed non-negative
// integers as unsigned, so one above the int64_t maximum, such as 9223372036854775808, would turn
// negative in the cast; the false result tells the caller not to use it.
bool ReadInteger(const Json& j, int64_t& out) {
    if (j.is_number_unsigned()) {
        const uint64_t v = j.get<uint64_t>();
        out = static_cast<int64_t>(v);
        return v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    out = j.get<int64_t>();
    return true;
}

// A reference's single member: {"path": text} or {"asset": text}.
bool ReadReference(const Json& j, const char* key, std::string& out) {
    if (!j.is_object() || j.size() != 1) return false;
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Serves one document only, as the counters, the node order and the error belong to a single tree.
// The first failure ends the read, with its text in error.
class Reader {
public:
    // Two passes, because a path may name an object that comes later in the document. mOrder holds
    // node addresses, so the tree must not be moved or resized until the second pass is over. A
    // tree without paths skips that pass.
    bool ReadTree(const Json& doc, Node& root) {
        if (!ReadNode(doc, 1, "", root)) return false;
        if (!mHasPaths) return true;
        for (size_t i = 0; i < mOrder.size(); ++i) mIndex.emplace(mOrder[i], static_cast<int>(i));
        return ResolvePaths(root, root, root.name);
    }
    std::string error;

private:
    using ComponentEntry = ObjectTemplate::ComponentEntry;

    bool Fail(const std::string& where, const std::string& what) {
        error = "object \"" + where + "\": " + what;
        return false;
    }

    // The root is depth 1, so kMaxDepth levels pass and the next fails. A member has to match by
    // key and kind together: "active": 1 falls through to the last branch and fails like an
    // unknown key. Absent members keep the defaults of Node.
    bool ReadNode(const Json& j, int depth, const std::string& parentPath, Node& node) {
        if (depth > ObjectTemplate::kMaxDepth) {
            error = "more than " + std::to_string(ObjectTemplate::kMaxDepth) + " levels";
            return false;
        }
        if (++mNodes > ObjectTemplate::kMaxNodes) {
            error = "more than " + std::to_string(ObjectTemplate::kMaxNodes) + " objects";
            return false;
        }
        if (!j.is_object()) {
            error = "an object node is not a JSON object";
            return false;
        }
        // Nodes keep their place from here on: children are sized before they are read.
        mOrder.push_back(&node);
        // The name first, so that every later error can say where it is.
        if (const auto it = j.find("name"); it != j.end() && it->is_string()) node.name = it->get<std::string>();
        const std::string where = parentPath.empty() ? node.name : parentPath + "/" + node.name;
        for (const auto& [key, value] : j.items()) {
            if (key == "name" && value.is_string()) {
                // read above
            } else if (key == "active" && value.is_boolean()) {
                node.active = value.get<bool>();
            } else if (key == "layer" && value.is_number_integer() && value.get<int64_t>() >= 0 &&
                       value.get<int64_t>() <= 31) {
                // The range is tested on the 64-bit value before narrowing, so 4294967296 is
                // refused rather than becoming layer 0.
                node.layer = static_cast<int>(value.get<int64_t>());
            } else if (key == "tag" && value.is_string()) {
                node.tag = value.get<std::string>();
            } else if (key == "children" && value.is_array()) {
                node.children.resize(value.size());
                for (size_t i = 0; i < value.size(); ++i) {
                    if (!ReadNode(value[i], depth + 1, where, node.children[i])) return false;
                }
            } else if (key == "components" && value.is_array()) {
                node.components.resize(value.size());
                for (size_t i = 0; i < value.size(); ++i) {
                    if (!ReadComponent(value[i], where, node.components[i])) return false;
                }
            } else {
                return Fail(where, "unknown or mistyped member \"" + key + "\"");
            }
        }
        return true;
    }

    // The type comes first, since the class decides which other members are allowed. One loop over
    // the JSON refuses unknown names; a second over the class's fields reads the values, so
    // entry.fields follows the class's order whatever the document's. A field left out gets no
    // entry, and Instantiate does not write it.
    bool ReadComponent(const Json& j, const std::string& where, ComponentEntry& entry) {
        if (++mComponents > ObjectTemplate::kMaxComponents) {
            error = "more than " + std::to_string(ObjectTemplate::kMaxComponents) + " components";
            return false;
        }
        if (!j.is_object()) return Fail(where, "a component is not a JSON object");
        const auto type = j.find("type");
        if (type == j.end() || !type->is_string()) return Fail(where, "a component without a \"type\"");
        const std::string typeName = type->get<std::string>();
        entry.cls = ComponentFactory::Find(typeName);
        if (!entry.cls) return Fail(where, "unknown component type \"" + typeName + "\"");
        for (const auto& [key, value] : j.items()) {
            if (key != "type" && !entry.cls->fields.Find(key)) {
                return Fail(where, typeName + " has no field \"" + key + "\"");
            }
        }
        for (const FieldInfo& field : entry.cls->fields.fields()) {
            const auto it = j.find(field.name);
            if (it == j.end()) continue;
            FieldValue value;
            std::string why;
            if (!ReadField(*it, field, value, why)) {
                return Fail(where, typeName + " field \"" + field.name + "\" " + why);
            }
            entry.fields.emplace_back(&field, std::move(value));
        }
        return true;
    }

    // An array field puts its values into out.items, read one by one with the same FieldInfo. The
    // message grows from the inside out: "is not a number" becomes "item 2 is not a number", and
    // the caller puts the field's name in front.
    bool ReadField(const Json& j, const FieldInfo& field, FieldValue& out, std::string& why) {
        if (!field.array) return ReadValue(j, field, out, why);
        if (!j.is_array()) {
            why = "is not an array";
            return false;
        }
        if (j.size() > ObjectTemplate::kMaxArrayItems) {
            why = "has more than " + std::to_string(ObjectTemplate::kMaxArrayItems) + " items";
            return false;
        }
        out.items.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!ReadValue(j[i], field, out.items[i], why)) {
                why = "item " + std::to_string(i) + " " + why;
                return false;
            }
        }
        return true;
    }

    // Cases that leave by break share the last message, which names the expected form; those with
    // more to say set why and return by themselves.
    bool ReadValue(const Json& j, const FieldInfo& field, FieldValue& out, std::string& why) {
        bool ok = false;
        switch (field.kind) {
            case FieldKind::Bool:
                ok = j.is_boolean();
                if (ok) out.boolValue = j.get<bool>();
                break;
            case FieldKind::Int:
                // To the library 2.0 is not an integer, so it gets the general message; an integer
                // out of range gets the one with the limits, such as 300 in a field from 0 to 255.
                if (!j.is_number_integer()) break;
                if (ReadInteger(j, out.intValue) && out.intValue >= field.min && out.intValue <= field.max) return true;
                why = "is not an integer from " + std::to_string(field.min) + " to " + std::to_string(field.max);
                return false;
            case FieldKind::Float:
                ok = ReadNumber(j, out.floatValue);
                break;
            case FieldKind::String:
                ok = j.is_string();
                if (ok) out.text = j.get<std::string>();
                break;
            case FieldKind::Enum:
                if (j.is_string()) {
                    long long v = 0;
                    ok = field.type->EnumValue(j.get<std::string>(), v);
                    out.intValue = v;
                } else if (j.is_number_integer()) {
                    ok = ReadInteger(j, out.intValue) && field.type->EnumName(out.intValue);
                }
                if (ok) return true;
                why = "is not a member of " + field.type->FullName();
                return false;
            case FieldKind::Vector2:
                ok = ReadNumbers(j, 2, out.vector);
                break;
            case FieldKind::Vector3:
                ok = ReadNumbers(j, 3, out.vector);
                break;
            case FieldKind::Color:
                ok = ReadNumbers(j, 4, out.vector);
                break;
            case FieldKind::Curve:
                // Null leaves out.curve as it was built, which stands for a curve without keys.
                if (j.is_null()) return true;
                if (j.is_array() && j.size() > ObjectTemplate::kMaxArrayItems) {
                    why = "has more than " + std::to_string(ObjectTemplate::kMaxArrayItems) + " keys";
                    return false;
                }
                if (std::optional<AnimationCurve> curve = AnimationCurve::FromJson(j)) {
                    out.curve = std::move(*curve);
                    return true;
                }
                break;
            case FieldKind::ObjectRef:
                // The path is checked once the whole tree is read; node 0 marks a path until then.
                ok = j.is_null() || ReadReference(j, "path", out.text);
                if (ok && !j.is_null()) {
                    out.node = 0;
                    mHasPaths = true;
                }
                break;
            case FieldKind::AssetRef:
                // An empty asset name is refused, whereas an empty path is valid and means the
                // root.
                ok = j.is_null() || (ReadReference(j, "asset", out.text) && !out.text.empty());
                if (ok && !j.is_null()) return ResolveAsset(field, out, why);
                break;
            case FieldKind::Record:
                if (j.is_object()) return ReadRecord(j, field, out, why);
                break;
        }
        if (!ok) why = "is not " + std::string(KindText(field));
        return ok;
    }

    // Unknown members are refused before any value is read. Each value keeps a pointer to its own
    // FieldInfo, because ResolveValue later has only the value to tell it which member it is
    // looking at.
    bool ReadRecord(const Json& j, const FieldInfo& field, FieldValue& out, std::string& why) {
        // mRecordDepth counts the records already open: with a limit of 4, the fourth nested
        // record arrives at 3 and passes, a fifth arrives at 4 and fails.
        if (mRecordDepth >= ObjectTemplate::kMaxRecordNesting) {
            why = "nests records more than " + std::to_string(ObjectTemplate::kMaxRecordNesting) + " deep";
            return false;
        }
        for (const auto& [key, value] : j.items()) {
            if (!FindMember(field, key)) {
                why = "has no member \"" + key + "\"";
                return false;
            }
        }
        // Lowers the count on early returns too, so that records side by side do not add up as if
        // they were nested.
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } depth{++mRecordDepth};
        for (const FieldInfo& member : *field.record) {
            const auto it = j.find(member.name);
            if (it == j.end()) continue;
            FieldValue value;
            value.member = &member;
            if (!ReadField(*it, member, value, why)) {
                why = "member \"" + member.name + "\" " + why;
                return false;
            }
            out.members.push_back(std::move(value));
        }
        return true;
    }

    static const FieldInfo* FindMember(const FieldInfo& field, std::string_view name) {
        for (const FieldInfo& member : *field.record) {
            if (member.name == name) return &member;
        }
        return nullptr;
    }

    // Resolving a name may load another template, whose reader comes back here with the list one
    // longer. A template parsed directly is not on the list itself, so a cycle through it shows a
    // step later: A refers to B, B to A, and when the second load of A refers to B, the list holds
    // B and A and the name is refused. Case is ignored, so "b" matches "B".
    bool ResolveAsset(const FieldInfo& field, FieldValue& out, std::string& why) {
        std::vector<std::string>& resolving = Resolving();
        for (const std::string& name : resolving) {
            if (AssetPath::EqualsIgnoreCase(name, out.text)) {
                why = "refers to asset \"" + out.text + "\", which is loading it";
                return false;
            }
        }
        if (resolving.size() >= ObjectTemplate::kMaxAssetNesting) {
            why = "refers to asset \"" + out.text + "\" more than " + std::to_string(ObjectTemplate::kMaxAssetNesting) +
                  " templates deep";
            return false;
        }
        // Takes the name off after success and failure alike; one left behind would make later,
        // unrelated loads look like cycles.
        struct Scope {
            std::vector<std::string>& names;
            ~Scope() { names.pop_back(); }
        } scope{resolving};
        resolving.push_back(out.text);
        out.asset = ObjectTemplate::ResolveAsset(out.text, *field.type);
        if (out.asset) return true;
        why = "refers to asset \"" + out.text + "\", which is not found as " + field.type->FullName();
        return false;
    }

    // Turns each object reference's path into the index of its node, now that the tree is whole.
    bool ResolvePaths(const Node& root, Node& node, const std::string& where) {
        for (ComponentEntry& entry : node.components) {
            for (auto& [field, value] : entry.fields) {
                if (!ResolveValue(root, *entry.cls, *field, value, where)) return false;
            }
        }
        for (Node& child : node.children) {
            if (!ResolvePaths(root, child, where + "/" + child.name)) return false;
        }
        return true;
    }

    // The references of one field value: itself, its array items and its record members.
    bool ResolveValue(const Node& root, const ComponentClass& cls, const FieldInfo& field, FieldValue& value,
                      const std::string& where) {
        // For an array of references, the outer value has a negative node and passes ResolvePath
        // untouched; the loop below then handles the items with the same field. Record members
        // bring their own FieldInfo.
        if (field.kind == FieldKind::ObjectRef) {
            if (!ResolvePath(root, cls, field, value, where)) return false;
        } else if (field.kind == FieldKind::Record) {
            for (FieldValue& member : value.members) {
                if (!ResolveValue(root, cls, *member.member, member, where)) return false;
            }
        }
        for (FieldValue& item : value.items) {
            if (!ResolveValue(root, cls, field, item, where)) return false;
        }
        return true;
    }

    // Replaces the marker 0 with the target's index, which is 0 again when the target is the root.
    // A negative node means no reference was given.
    bool ResolvePath(const Node& root, const ComponentClass& cls, const FieldInfo& field, FieldValue& value,
                     const std::string& where) {
        if (value.node < 0) return true;
        const std::string what = cls.name + " field \"" + field.name + "\" refers to ";
        const Node* target = FindPath(root, value.text);
        if (!target) return Fail(where, what + "no object at \"" + value.text + "\"");
        if (!Carries(*target, *field.type)) {
            return Fail(where, what + "\"" + value.text + "\", which has no " + field.type->FullName());
        }
        value.node = mIndex.at(target);
        return true;
    }

    // Takes the first child with a matching name at each level and does not go back to try a
    // sibling: with two children "a", of which only the second has a "b", "a/b" finds nothing. For
    // "a/b" the first round cuts out "a" and sets start to 2; the second finds no slash, takes "b"
    // and returns. Empty parts count, so "a/" looks for a child with an empty name.
    static const Node* FindPath(const Node& root, std::string_view path) {
        const Node* at = &root;
        if (path.empty()) return at;
        size_t start = 0;
        while (true) {
            const size_t slash = path.find('/', start);
            const std::string_view part =
                path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
            const Node* next = nullptr;
            for (const Node& child : at->children) {
                if (child.name == part) {
                    next = &child;
                    break;
                }
            }
            if (!next) return nullptr;
            at = next;
            if (slash == std::string_view::npos) return at;
            start = slash + 1;
        }
    }

    // Every object has a GameObject and a Transform, so a field of either type, or of a base of
    // theirs, fits any node. Otherwise the node needs a component of the type or one derived from
    // it.
    static bool Carries(const Node& node, const Type& type) {
        if (GameObject::StaticType().IsAssignableTo(type) || Transform::StaticType().IsAssignableTo(type)) return true;
        for (const ComponentEntry& entry : node.components) {
            if (entry.cls->type->IsAssignableTo(type)) return true;
        }
        return false;
    }

    int mNodes = 0;
    int mComponents = 0;
    int mRecordDepth = 0;
    bool mHasPaths = false;
    std::vector<const Node*> mOrder;  // every node, in template order
    std::unordered_map<const Node*, int> mIndex;
};

// Creates without writing fields. An object is listed before its children, in the order of
// Reader's mOrder, so objects[i] belongs to node i. made points at the template's entries, so the
// node tree has to stay put until they are written.
void Build(const Node& node, GameObject* go, std::vector<GameObject*>& objects,
           std::vector<std::pair<Component*, const ObjectTemplate::ComponentEntry*>>& made) {
    objects.push_back(go);
    go->set_layer(node.layer);
    go->set_tag(node.tag);
    for (const ObjectTemplate::ComponentEntry& entry : node.components)
        made.emplace_back(entry.cls->create(*go), &entry);
    for (const Node& child : node.children) {
        GameObject* c = GameObject::Create(child.name, go);
        // Under the still inactive root, a child marked active does not wake yet.
        c->SetActive(child.active);
        Build(child, c, objects, made);
    }
}

}  // namespace

const FieldValue* ObjectTemplate::ComponentEntry::Value(std::string_view field) const {
    for (const auto& [info, value] : fields) {
        if (info->name == field) return &value;
    }
    return nullptr;
}

namespace {
// Lowers index at each node visited, and the node that meets it at 0 is the one sought. For a root
// with children A and B, and C under A, index 2 reads 2 at the root, 1 at A and 0 at C. The
// reference carries the count from one branch to the next; an index past the last node gives null.
const ObjectTemplate::Node* FindNode(const ObjectTemplate::Node& node, int& index) {
    if (index-- == 0) return &node;
    for (const ObjectTemplate::Node& child : node.children) {
        if (const ObjectTemplate::Node* found = FindNode(child, index)) return found;
    }
    return nullptr;
}
}  // namespace

const ObjectTemplate::Node* ObjectTemplate::NodeAt(int index) const {
    if (index < 0) return nullptr;
    return FindNode(mRoot, index);
}

// Erasing invalidates the iterator, so the method returns at once and leaves further matches in
// place. Indexes count nodes, not components, so references keep pointing at the same nodes.
bool ObjectTemplate::RemoveRootComponent(const Type& type) {
    auto& components = mRoot.components;
    for (auto it = components.begin(); it != components.end(); ++it) {
        if (it->cls->type->IsAssignableTo(type)) {
            components.erase(it);
            return true;
        }
    }
    return false;
}

void ObjectTemplate::SetAssetResolver(AssetResolver resolver) { InstalledResolver() = std::move(resolver); }

// The result is checked here whichever source gave it, so a destroyed object or one of another
// type counts as not found.
Object* ObjectTemplate::ResolveAsset(std::string_view name, const Type& type) {
    const AssetResolver& resolver = InstalledResolver();
    Object* found = resolver ? resolver(name, type) : Resources::Load(name, type);
    return found && !found->destroyed() && found->GetType().IsAssignableTo(type) ? found : nullptr;
}

bool ObjectTemplate::Parse(std::span<const uint8_t> json, Node& root, std::string& error) {
    // Runs on the raw bytes before a document is built, so the recursive reader meets bounded
    // nesting. The limit works out as 32 * 2 + 5 + 2 * 4 = 77.
    if (!JsonDepth::Within(json, kMaxJsonDepth)) {
        error = "nested too deeply";
        return false;
    }
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return false;
    }
    root = Node{};
    Reader reader;
    if (reader.ReadTree(doc, root)) return true;
    error = std::move(reader.error);
    return false;
}

ObjectTemplate* ObjectTemplate::CreateFromJson(std::string_view name, std::span<const uint8_t> json) {
    Node root;
    std::string error;
    if (!Parse(json, root, error)) {
        Debug::LogError("ObjectTemplate: " + std::string(name) + ": " + error);
        return nullptr;
    }
    // References hold indexes rather than addresses by now, so moving the tree does not upset
    // them.
    return Object::Create<ObjectTemplate>(name, std::move(root));
}

GameObject* ObjectTemplate::Instantiate(GameObject* parent) const {
    std::vector<GameObject*> objects;
    std::vector<std::pair<Component*, const ComponentEntry*>> made;
    GameObject* root = GameObject::Create(mRoot.name, parent);
    // Nothing wakes before every field of the instance is written.
    root->SetActive(false);
    Build(mRoot, root, objects, made);
    // A reference's index picks its object from this list, so the list has to be complete before
    // the first write: a field on the first node may refer to the last.
    const FieldContext context{objects};
    for (const auto& [component, entry] : made) {
        for (const auto& [field, value] : entry->fields) field->write(component, value, context);
    }
    // After the writes, so template values do not overwrite what the binder sets, and before the
    // root is activated, so components wake with it.
    if (mBinder) mBinder(objects);
    root->SetActive(mRoot.active);
    return root;
}

}  // namespace engine
