/*
 * Maps template names to component classes, each with a creation function and its field list.
 * Register builds an entry and passes it to Add, which keeps the first one under a name; Find
 * looks names up. The engine's own classes are registered on the first Find, and a lock guards the
 * map.
 */
#include "engine/ComponentFactory.h"

#include <map>
#include <mutex>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Debug.h"
#include "engine/LineRenderer.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/RawImage.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/SpriteRenderer.h"

namespace engine {
namespace {

struct Registry {
    std::mutex lock;
    // Entries are held by pointer and never removed, so references given out stay valid as the map
    // grows. The transparent comparison lets Find search by view without building a string.
    std::map<std::string, std::unique_ptr<ComponentClass>, std::less<>> byName;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void RegisterEngineClasses() {
    ComponentFactory::Register<Transform>();
    ComponentFactory::Register<MeshFilter>();
    ComponentFactory::Register<Camera>();
    ComponentFactory::Register<BoxCollider>();
    ComponentFactory::Register<BoxCollider2D>();
    ComponentFactory::Register<MeshRenderer>();
    ComponentFactory::Register<SkinnedMeshRenderer>();
    ComponentFactory::Register<SpriteRenderer>();
    ComponentFactory::Register<LineRenderer>();
    ComponentFactory::Register<ParticleSystemRenderer>();
    ComponentFactory::Register<RawImage>();
    ComponentFactory::Register<ParticleSystem>();
    ComponentFactory::Register<Animation>();
    ComponentFactory::Register<Animator>();
}

}  // namespace

std::string ComponentFactory::TemplateName(const Type& type) {
    // A type without a namespace gets the system one, so a class Foo becomes "Quillon.Foo".
    const std::string_view ns = type.Namespace().empty() ? kSystemNamespace : type.Namespace();
    return std::string(ns) + "." + std::string(type.Name());
}

const ComponentClass& ComponentFactory::Add(std::unique_ptr<ComponentClass> cls) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Inserted with a null value first, so `cls` is still whole for the type check when the name
    // is taken.
    auto [it, added] = r.byName.try_emplace(cls->name, nullptr);
    if (added) {
        it->second = std::move(cls);
    } else if (it->second->type != cls->type) {
        // A clash is only logged: the caller receives the earlier class's entry, not its own.
        Debug::LogError("ComponentFactory: " + cls->name + " is registered for another class already");
    }
    return *it->second;
}

const ComponentClass* ComponentFactory::Find(std::string_view name) {
    static std::once_flag engineClasses;
    // Must come before the lock is taken: registration goes through Add, which locks the same
    // non-recursive mutex and would deadlock.
    std::call_once(engineClasses, RegisterEngineClasses);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

}  // namespace engine
