/*
 * Strong handles add one to the object's mRetainCount and give it back in Free, which the
 * destructor and move assignment call; a move carries the count over and empties the source, so it
 * is given back once.
 */
#include "engine/ObjectHandle.h"

#include <utility>

namespace engine {

ObjectHandle ObjectHandle::Weak(Object* obj) {
    ObjectHandle h;
    h.mRef = obj;
    h.mAllocated = true;
    return h;
}

ObjectHandle ObjectHandle::Strong(Object* obj) {
    ObjectHandle h;
    h.mRef = obj;
    h.mAllocated = true;
    h.mStrong = true;
    if (obj && !obj->destroyed()) ++obj->mRetainCount;
    return h;
}

ObjectHandle::ObjectHandle(ObjectHandle&& other) noexcept
    : mRef(std::move(other.mRef)), mAllocated(other.mAllocated), mStrong(other.mStrong) {
    other.mRef.reset();
    other.mAllocated = false;
    other.mStrong = false;
}

ObjectHandle& ObjectHandle::operator=(ObjectHandle&& other) noexcept {
    if (this != &other) {
        Free();
        mRef = std::move(other.mRef);
        mAllocated = other.mAllocated;
        mStrong = other.mStrong;
        other.mRef.reset();
        other.mAllocated = false;
        other.mStrong = false;
    }
    return *this;
}

void ObjectHandle::Free() {
    if (mStrong) {
        // A destroyed object reads as null through mRef, so there is no count left to lower.
        if (Object* obj = mRef.get()) --obj->mRetainCount;
    }
    mRef.reset();
    mAllocated = false;
    mStrong = false;
}

}  // namespace engine
