// A handle on an engine object that is either weak (reads null once the object is gone,
// and does not keep it) or strong (counts on the object as held, so an unload of unused
// assets leaves it alone). Main thread only, like every engine object.
#pragma once

#include "engine/Object.h"

namespace engine {

class ObjectHandle {
public:
    ObjectHandle() = default;
    static ObjectHandle Weak(Object* obj);
    static ObjectHandle Strong(Object* obj);

    ObjectHandle(const ObjectHandle&) = delete;
    ObjectHandle& operator=(const ObjectHandle&) = delete;
    ObjectHandle(ObjectHandle&& other) noexcept;
    ObjectHandle& operator=(ObjectHandle&& other) noexcept;
    ~ObjectHandle() { Free(); }

    // The object, or null when the handle is empty or its object is gone.
    Object* Target() const { return mRef.get(); }
    // True once set, until `Free`, even after the object is gone.
    bool IsAllocated() const { return mAllocated; }
    bool IsStrong() const { return mStrong; }
    void Free();

private:
    Ref<Object> mRef;
    bool mAllocated = false;
    bool mStrong = false;
};

}  // namespace engine
