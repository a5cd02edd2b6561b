#include "script/runtime/LuaObjectKey.h"

namespace quillon {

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
