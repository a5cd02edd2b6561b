// What an object handle of the script host stands for: one entry of the bridge's object
// registry. Engine objects are held through weak handles (a destroyed one reads as gone
// and its entry is dropped on the next read); every other object is held by value until
// the script collects its handle. Managed arrays answer the host's array index handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/ObjectKey.h"
#include "engine/Object.h"
#include "script/runtime/VarObject.h"

namespace quillon {

// A managed array as scripts index it: a length and 0-based elements.
class IManagedArray {
public:
    static const engine::Type& StaticType() { return ArrayType(); }
    virtual ~IManagedArray() = default;
    virtual int Length() const = 0;
    // Pushes element `index` (0 .. Length() - 1) on the host's current state.
    virtual void PushElement(int index) const = 0;
};

class LuaObjectKey : public bridge::ObjectKey {
public:
    // True once the object is gone: the registry entry should be dropped.
    virtual bool IsGone() const = 0;
    // The engine object, when the entry holds a live one.
    virtual engine::Object* EngineObject() const { return nullptr; }
    // The object's exact run-time type; null once gone.
    virtual const engine::Type* ObjectType() const = 0;
    // The object as a general value; none once gone.
    virtual VarObject Value() const = 0;
    // The array behind the entry, when it holds a managed array.
    virtual const IManagedArray* AsArray() const { return nullptr; }
};

// An engine object. A weak entry is never found through the registry's map of objects (the
// host finds the handle a script still holds by the object's instance id); a plain entry
// is, and keeps the engine object's own lifetime.
class EngineObjectKey final : public LuaObjectKey {
public:
    // `typeName`: registry name of the handles' metatable; must outlive the entry.
    EngineObjectKey(engine::Object* obj, std::string_view typeName)
        : mObj(obj), mTypeName(typeName), mId(obj ? obj->GetInstanceID() : 0) {}

    // Every new handle of an engine object makes an entry and every collected one drops one:
    // their blocks are kept for the next push instead of going back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    void* Target() const override { return mObj.get(); }
    std::string_view TypeName() const override { return mTypeName; }
    std::string ToString() const override;
    bool IsGone() const override { return !mObj; }
    engine::Object* EngineObject() const override { return mObj.get(); }
    const engine::Type* ObjectType() const override;
    VarObject Value() const override;
    // The object's instance id, kept after the object is gone.
    int32_t InstanceID() const { return mId; }

private:
    engine::Ref<engine::Object> mObj;
    std::string_view mTypeName;
    int32_t mId;
};

// Any other object, held by value: class objects by shared pointer, type objects by
// descriptor. The box must hold an object (not none) whose identity stays fixed. A
// managed array (boxed `std::shared_ptr<IManagedArray>`) is registered under
// "System.Array", the name of the bridge's array metatable.
class ValueObjectKey final : public LuaObjectKey {
public:
    explicit ValueObjectKey(VarObject value) : mValue(std::move(value)) {}

    void* Target() const override { return const_cast<void*>(mValue.Identity()); }
    std::string_view TypeName() const override;
    std::string ToString() const override { return mValue.ToString(); }
    bool IsGone() const override { return false; }
    const engine::Type* ObjectType() const override { return mValue.GetType(); }
    VarObject Value() const override { return mValue; }
    const IManagedArray* AsArray() const override;

private:
    VarObject mValue;
};

}  // namespace quillon
