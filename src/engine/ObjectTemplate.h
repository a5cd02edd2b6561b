// An object template: a tree of scene objects kept out of the scene, instantiated on
// demand. Stored in content as JSON, one object per node:
//   {"name": text, "active": bool, "layer": 0..31, "children": [node, ...]}
// every member optional (name "GameObject", active, layer 0, no children); at most
// kMaxDepth levels and kMaxNodes nodes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;

class ObjectTemplate final : public Object {
    ENGINE_TYPE(ObjectTemplate, Object, "Engine")
public:
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxNodes = 4096;

    struct Node {
        std::string name = "GameObject";
        bool active = true;
        int layer = 0;
        std::vector<Node> children;
    };

    // A template from its JSON form; null (engine log) when it does not check out.
    static ObjectTemplate* CreateFromJson(std::string_view name, std::span<const uint8_t> json);
    static bool Parse(std::span<const uint8_t> json, Node& root, std::string& error);

    const Node& root() const { return mRoot; }
    // A new scene object tree under `parent` (or at the scene root).
    GameObject* Instantiate(GameObject* parent = nullptr) const;

private:
    ObjectTemplate(std::string_view name, Node root) : Object(name), mRoot(std::move(root)) {}
    friend class Object;

    Node mRoot;
};

}  // namespace engine
