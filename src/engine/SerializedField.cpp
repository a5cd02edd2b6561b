#include "engine/SerializedField.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"

namespace engine {

Object* FieldContext::SceneObject(const FieldValue& value, const Type& type) const {
    if (value.node < 0 || static_cast<size_t>(value.node) >= objects.size()) return nullptr;
    GameObject* go = objects[static_cast<size_t>(value.node)];
    if (!go) return nullptr;
    if (GameObject::StaticType().IsAssignableTo(type)) return go;
    return go->GetComponent(type);
}

Object* FieldContext::Asset(const FieldValue& value, const Type& type) const {
    if (value.text.empty()) return nullptr;
    if (Object* obj = value.asset.get(); obj && obj->GetType().IsAssignableTo(type)) return obj;
    value.asset = ObjectTemplate::ResolveAsset(value.text, type);
    return value.asset.get();
}

const FieldValue* FieldValue::Member(std::string_view name) const {
    for (const FieldValue& m : members) {
        if (m.member && m.member->name == name) return &m;
    }
    return nullptr;
}

void detail::ReportSecondMember(std::string_view name) {
    Debug::LogError("RecordFields: a record lists the member \"" + std::string(name) + "\" twice");
}

const FieldInfo* FieldList::Find(std::string_view name) const {
    for (const FieldInfo& f : mFields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

FieldList& FieldList::Add(FieldInfo info, const Type& declaring,
                          std::function<void(void*, const FieldValue&, const FieldContext&)> write) {
    // Only a mistake in a DescribeFields can trip these; the field is left out.
    if (!mOwner->IsAssignableTo(declaring)) {
        Debug::LogError("FieldList: " + mOwner->FullName() + " is not a " + declaring.FullName() + " (field \"" +
                        info.name + "\")");
        return *this;
    }
    if (Find(info.name)) {
        Debug::LogError("FieldList: " + mOwner->FullName() + " lists the field \"" + info.name + "\" twice");
        return *this;
    }
    info.write = std::move(write);
    mFields.push_back(std::move(info));
    return *this;
}

}  // namespace engine
