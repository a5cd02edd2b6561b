#include "engine/Object.h"

#include "engine/GameObject.h"

#include <unordered_map>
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
