/*
 * Resolves stored references to live objects, remaps references while a live tree is copied, and
 * looks up or collects field descriptions by name. The write functions in a field list reach
 * SceneObject and Asset through a FieldContext, and the copy functions reach Map through a
 * CopyContext. Lookups that find nothing give null, while mistakes in a field list are logged and
 * the entry dropped.
 */
#include "engine/SerializedField.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"

namespace engine {

Object* FieldContext::SceneObject(const FieldValue& value, const Type& type) const {
    if (value.node < 0 || static_cast<size_t>(value.node) >= objects.size()) return nullptr;
    GameObject* go = objects[static_cast<size_t>(value.node)];
    if (!go) return nullptr;
    // Tested before the components, so a reference typed as plain Object yields the game object
    // itself.
    if (GameObject::StaticType().IsAssignableTo(type)) return go;
    return go->GetComponent(type);
}

Object* FieldContext::Asset(const FieldValue& value, const Type& type) const {
    if (value.text.empty()) return nullptr;
    // The cached asset serves while it is alive and fits the type; otherwise the name is resolved
    // again and the cache, mutable for this, replaced.
    if (Object* obj = value.asset.get(); obj && obj->GetType().IsAssignableTo(type)) return obj;
    value.asset = ObjectTemplate::ResolveAsset(value.text, type);
    return value.asset.get();
}

Object* CopyContext::Map(Object* obj) const {
    if (!obj || !original) return obj;
    if (const auto it = copies.find(obj); it != copies.end()) return it->second;
    // An object that is neither a game object nor a component leaves `go` null, counts as outside
    // the tree and is returned unchanged, so assets stay shared.
    const GameObject* go = dynamic_cast<const GameObject*>(obj);
    if (!go) {
        const auto* c = dynamic_cast<const Component*>(obj);
        go = c ? c->gameObject() : nullptr;
    }
    // A component of the copied tree that is not in the map was left out of the copy.
    const bool inTree = go && go->transform() && go->transform()->IsChildOf(original->transform());
    return inTree ? nullptr : obj;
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

FieldList& FieldList::Add(FieldInfo info, const Type& declaring) {
    // Only a mistake in a DescribeFields can trip these; the field is left out.
    if (!mOwner->IsAssignableTo(declaring)) {
        Debug::LogError("FieldList: " + mOwner->FullName() + " is not a " + declaring.FullName() + " (field \"" +
                        info.name + "\")");
        // Returning the list even on refusal keeps a chain of Field calls going.
        return *this;
    }
    if (Find(info.name)) {
        Debug::LogError("FieldList: " + mOwner->FullName() + " lists the field \"" + info.name + "\" twice");
        return *this;
    }
    mFields.push_back(std::move(info));
    return *this;
}

}  // namespace engine
