#include "script/runtime/LuaObjectKey.h"

#include <vector>

namespace quillon {
namespace {

// Blocks kept for reuse, at most this many (main thread only, like the registry). Under
// AddressSanitizer every block goes back to the heap, so that a use after free shows.
constexpr size_t kMaxSpareKeys = 4096;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepSpareKeys = false;
#else
constexpr bool kKeepSpareKeys = true;
#endif

// Never destroyed: entries may still go when the statics that own the state do.
std::vector<void*>& SpareKeys() {
    static auto* const spare = new std::vector<void*>();
    return *spare;
}

}  // namespace

void* EngineObjectKey::operator new(size_t size) {
    std::vector<void*>& spare = SpareKeys();
    if (kKeepSpareKeys && size == sizeof(EngineObjectKey) && !spare.empty()) {
        void* block = spare.back();
        spare.pop_back();
        return block;
    }
    return ::operator new(size);
}

void EngineObjectKey::operator delete(void* block, size_t size) {
    std::vector<void*>& spare = SpareKeys();
    if (kKeepSpareKeys && size == sizeof(EngineObjectKey) && spare.size() < kMaxSpareKeys) {
        if (spare.capacity() == 0) spare.reserve(kMaxSpareKeys);
        spare.push_back(block);
        return;
    }
    ::operator delete(block);
}

std::string EngineObjectKey::ToString() const {
    engine::Object* obj = mObj.get();
    return obj ? obj->ToString() : std::string("null");
}

const engine::Type* EngineObjectKey::ObjectType() const {
    engine::Object* obj = mObj.get();
    return obj ? &obj->GetType() : nullptr;
}

VarObject EngineObjectKey::Value() const { return VarObject::Box(mObj.get()); }

std::string_view ValueObjectKey::TypeName() const {
    const engine::Type* type = mValue.GetType();
    return type ? std::string_view(type->FullName()) : std::string_view("System.Object");
}

const IManagedArray* ValueObjectKey::AsArray() const {
    if (mValue.GetType() != &ArrayType()) return nullptr;
    return static_cast<const IManagedArray*>(mValue.Pointer().get());
}

}  // namespace quillon
