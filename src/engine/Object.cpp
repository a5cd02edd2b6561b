#include "engine/Object.h"

#include "engine/ComponentFactory.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct ObjectTable {
    std::unordered_map<int32_t, Object*> live;
    // Ids, not pointers: a queued object may be deleted with its parent first.
    std::vector<int32_t> destroyQueue;
    std::vector<int32_t> draining;  // reused between frames
    int32_t nextId = 1;
};

ObjectTable& Table() {
    // Never destroyed: objects still alive at exit stay reachable, and no static
    // destructor runs engine callbacks after the rest of the program has gone.
    static ObjectTable* table = new ObjectTable();
    return *table;
}

}  // namespace

Object::Object(std::string_view name) : mName(name), mLife(std::make_shared<detail::Life>()) {
    ObjectTable& t = Table();
    // Ids alternate in sign as an engine's do; only uniqueness matters.
    const int32_t n = t.nextId++;
    mInstanceId = (n % 2 == 0) ? n : -n;
}

Object::~Object() { mLife->alive = false; }

std::string Object::ToString() const { return mName + " (" + GetType().FullName() + ")"; }

void Object::Adopt(Object* obj) { Table().live.emplace(obj->mInstanceId, obj); }

namespace {

// One object of a tree being copied and where its parent sits in the list.
struct CopyItem {
    const GameObject* original;
    size_t parent;
};

// Depth first, parents before children, children in order.
void Collect(const GameObject* go, size_t parent, std::vector<CopyItem>& out) {
    const size_t self = out.size();
    out.push_back({go, parent});
    for (const Transform* child : go->transform()->children()) Collect(child->gameObject(), self, out);
}

struct MadeComponent {
    Component* copy;
    const Component* original;
    const ComponentClass* cls;
};

}  // namespace

GameObject* Object::Instantiate(const GameObject* original, GameObject* parent) {
    if (!original || original->destroyed()) return nullptr;
    // The whole tree is listed before anything is made, so a parent inside it never sees
    // the copy among the children to copy.
    std::vector<CopyItem> tree;
    Collect(original, 0, tree);
    CopyContext context{original, {}};
    std::vector<GameObject*> objects;
    objects.reserve(tree.size());
    std::vector<MadeComponent> made;
    for (size_t i = 0; i < tree.size(); ++i) {
        const GameObject* from = tree[i].original;
        GameObject* go = GameObject::Create(from->name(), i == 0 ? parent : objects[tree[i].parent]);
        // Nothing wakes before every field of the copy is written.
        go->SetActive(i == 0 ? false : from->activeSelf());
        go->set_layer(from->layer());
        go->set_tag(from->tag());
        const Transform* t = from->transform();
        Transform* copyTransform = go->transform();
        copyTransform->set_localPosition(t->localPosition());
        copyTransform->set_localRotation(t->localRotation());
        copyTransform->set_localScale(t->localScale());
        objects.push_back(go);
        context.copies.emplace(from, go);
        context.copies.emplace(t, copyTransform);
        for (const Component* c : from->components()) {
            if (c == t || c->destroyed()) continue;
            const std::string className = ComponentFactory::TemplateName(c->GetType());
            const ComponentClass* cls = ComponentFactory::Find(className);
            if (!cls || cls->type != &c->GetType()) {
                Debug::LogWarning("Instantiate: " + from->name() + ": " + className +
                                  " is left out of the copy, its class is not known to the component factory");
                continue;
            }
            Component* copy = cls->create(*go);
            context.copies.emplace(c, copy);
            made.push_back({copy, c, cls});
        }
    }
    for (const MadeComponent& m : made) {
        for (const FieldInfo& field : m.cls->fields.fields()) {
            if (field.copy) field.copy(m.copy, m.original, context);
        }
    }
    objects.front()->SetActive(original->activeSelf());
    return objects.front();
}

void Object::Destroy(Object* obj) {
    if (!obj || obj->destroyed() || obj->mDestroyPending) return;
    obj->mDestroyPending = true;
    Table().destroyQueue.push_back(obj->mInstanceId);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || obj->destroyed() || obj->mDestroying) return;
    obj->mDestroying = true;
    obj->OnBeforeDestroy();
    obj->mLife->alive = false;
    ObjectTable& t = Table();
    auto it = t.live.find(obj->mInstanceId);
    if (it != t.live.end() && it->second == obj) {
        t.live.erase(it);
        delete obj;
    }
}

void Object::ProcessDestroyQueue() {
    ObjectTable& t = Table();
    // Destroying may queue more (OnDestroy callbacks): drain until empty.
    while (!t.destroyQueue.empty()) {
        t.draining.swap(t.destroyQueue);
        for (int32_t id : t.draining) {
            auto it = t.live.find(id);
            if (it != t.live.end()) DestroyImmediate(it->second);
        }
        t.draining.clear();
    }
}

void Object::DestroyAll() {
    ObjectTable& t = Table();
    t.destroyQueue.clear();
    // Scene objects first, so components and transforms go with their object; then the rest.
    for (const bool sceneObjects : {true, false}) {
        std::vector<int32_t> ids;
        ids.reserve(t.live.size());
        for (auto& [id, obj] : t.live) {
            if (!sceneObjects || obj->GetType().IsAssignableTo(GameObject::StaticType())) ids.push_back(id);
        }
        for (int32_t id : ids) {
            auto it = t.live.find(id);
            if (it != t.live.end()) DestroyImmediate(it->second);
        }
    }
}

size_t Object::LiveCount() { return Table().live.size(); }

Object* Object::FindByInstanceID(int32_t id) {
    ObjectTable& t = Table();
    auto it = t.live.find(id);
    return it == t.live.end() ? nullptr : it->second;
}

}  // namespace engine
