#include "engine/ObjectTemplate.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonDepth.h"

namespace engine {
namespace {

bool ReadNode(const nlohmann::json& j, int depth, int& nodes, ObjectTemplate::Node& node, std::string& error) {
    if (depth > ObjectTemplate::kMaxDepth) {
        error = "more than " + std::to_string(ObjectTemplate::kMaxDepth) + " levels";
        return false;
    }
    if (++nodes > ObjectTemplate::kMaxNodes) {
        error = "more than " + std::to_string(ObjectTemplate::kMaxNodes) + " objects";
        return false;
    }
    if (!j.is_object()) {
        error = "an object node is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        if (key == "name" && value.is_string()) {
            node.name = value.get<std::string>();
        } else if (key == "active" && value.is_boolean()) {
            node.active = value.get<bool>();
        } else if (key == "layer" && value.is_number_integer() && value.get<int64_t>() >= 0 &&
                   value.get<int64_t>() <= 31) {
            node.layer = static_cast<int>(value.get<int64_t>());
        } else if (key == "children" && value.is_array()) {
            node.children.resize(value.size());
            for (size_t i = 0; i < value.size(); ++i) {
                if (!ReadNode(value[i], depth + 1, nodes, node.children[i], error)) return false;
            }
        } else {
            error = "unknown or mistyped member \"" + key + "\"";
            return false;
        }
    }
    return true;
}

GameObject* Build(const ObjectTemplate::Node& node, GameObject* parent) {
    GameObject* go = GameObject::Create(node.name, parent);
    go->set_layer(node.layer);
    for (const ObjectTemplate::Node& child : node.children) Build(child, go);
    go->SetActive(node.active);
    return go;
}

}  // namespace

bool ObjectTemplate::Parse(std::span<const uint8_t> json, Node& root, std::string& error) {
    if (!JsonDepth::Within(json, kMaxDepth * 2 + 2)) {
        error = "nested too deeply";
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return false;
    }
    int nodes = 0;
    root = Node{};
    return ReadNode(doc, 1, nodes, root, error);
}

ObjectTemplate* ObjectTemplate::CreateFromJson(std::string_view name, std::span<const uint8_t> json) {
    Node root;
    std::string error;
    if (!Parse(json, root, error)) {
        Debug::LogError("ObjectTemplate: " + std::string(name) + ": " + error);
        return nullptr;
    }
    return Object::Create<ObjectTemplate>(name, std::move(root));
}

GameObject* ObjectTemplate::Instantiate(GameObject* parent) const { return Build(mRoot, parent); }

}  // namespace engine
