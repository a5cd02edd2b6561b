// Base of every engine object: scene objects, components and assets. The engine
// owns every object; game code holds `Ref<T>` weak handles that read null once the
// object is destroyed. `Destroy` is deferred to the end of the frame, as scene code
// expects; `DestroyImmediate` exists for assets and for shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/Type.h"

namespace engine {

class GameObject;

namespace detail {
// Shared by an object and every Ref to it; outlives the object.
struct Life {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    static const Type& StaticType() {
        static const Type type("Engine", "Object", nullptr);
        return type;
    }
    virtual const Type& GetType() const { return StaticType(); }

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return mName; }
    void set_name(std::string_view name) { mName = name; }
    int32_t GetInstanceID() const { return mInstanceId; }
    // Set once the object is gone from the engine; a pending Destroy does not set it yet.
    bool destroyed() const { return !mLife->alive; }
    bool destroyPending() const { return mDestroyPending; }
    virtual std::string ToString() const;

    // Creates an engine-owned object (assets and other free objects).
    template <class T, class... A>
    static T* Create(A&&... args) {
        static_assert(std::is_base_of_v<Object, T>);
        T* obj = new T(std::forward<A>(args)...);
        Adopt(obj);
        return obj;
    }

    // A copy of the live tree `original` under `parent` (null: at the scene root): the
    // original's name, active flags, layers, tags, local transforms and children in
    // order, and on each object its components with their serialized fields, through
    // the ComponentFactory class of each (SerializedField.h). Every object and component
    // is new. A reference to an object or component of the tree points to its copy, one
    // outside keeps its target. The copy is built inactive, then activated as the
    // original says, so that components wake with their fields set. A component whose
    // class the factory does not know (the ones scripts add at run time) is left out,
    // with an engine log line naming it; a reference to it reads null in the copy.
    // Null for a missing or destroyed original.
    static GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);

    static void Destroy(Object* obj);
    static void DestroyImmediate(Object* obj);
    // Destroys every object queued by Destroy; the player calls it at the end of each frame.
    static void ProcessDestroyQueue();
    // Destroys every object still alive (player shutdown).
    static void DestroyAll();
    static size_t LiveCount();
    static Object* FindByInstanceID(int32_t id);

    const std::shared_ptr<detail::Life>& life() const { return mLife; }
    // Strong handles (ObjectHandle) on the object: an asset someone holds on to.
    int32_t retainCount() const { return mRetainCount; }

protected:
    explicit Object(std::string_view name = {});
    // Runs once, before the object is deleted: scene objects take children and components with them.
    virtual void OnBeforeDestroy() {}

private:
    static void Adopt(Object* obj);
    friend class GameObject;
    friend class ObjectHandle;

    std::string mName;
    int32_t mInstanceId;
    bool mDestroyPending = false;
    bool mDestroying = false;
    int32_t mRetainCount = 0;
    std::shared_ptr<detail::Life> mLife;
};

// Weak handle on an engine object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : mObj(obj), mLife(obj ? obj->life() : nullptr) {}
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return mLife && mLife->alive ? mObj : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() {
        mObj = nullptr;
        mLife.reset();
    }
    // True when the handle was set and its object has been destroyed since.
    bool expired() const { return mLife && !mLife->alive; }

private:
    T* mObj = nullptr;
    std::shared_ptr<detail::Life> mLife;
};

}  // namespace engine
