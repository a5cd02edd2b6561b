// Component classes by the name object templates give them, so a template can add a
// component it only knows by name and write its serialized fields (SerializedField.h).
// A class is named after its run-time type, "<Namespace>.<Class>" ("Engine.MeshFilter",
// "Toolkit.Sprite"); a class whose type has no namespace (the system's own) is
// "Quillon.<Class>". The engine registers its own classes; each layer above registers
// its classes once at start (`Register<T>()`), before templates that name them load.
// Main thread only, as template loads are.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/SerializedField.h"

namespace engine {

struct ComponentClass {
    std::string name;  // as templates name it
    const Type* type = nullptr;
    // Adds a new component to `owner`, or gives the one every object has (Transform).
    Component* (*create)(GameObject& owner) = nullptr;
    FieldList fields;
};

class ComponentFactory {
public:
    static constexpr std::string_view kSystemNamespace = "Quillon";

    // Registers T (default-constructible) with the fields its DescribeFields lists, if it
    // has one. Registering a class again gives the first registration.
    template <class T>
    static const ComponentClass& Register() {
        static_assert(std::is_base_of_v<Component, T>);
        auto cls = std::make_unique<ComponentClass>(
            ComponentClass{TemplateName(T::StaticType()), &T::StaticType(), &Create<T>, FieldList(T::StaticType())});
        if constexpr (requires(FieldList & f) { T::DescribeFields(f); }) T::DescribeFields(cls->fields);
        return Add(std::move(cls));
    }
    // The class templates name `name`; null when none is registered under it.
    static const ComponentClass* Find(std::string_view name);
    // The name templates give a component type.
    static std::string TemplateName(const Type& type);

private:
    template <class T>
    static Component* Create(GameObject& owner) {
        if constexpr (std::is_same_v<T, Transform>) {
            return owner.transform();
        } else {
            return owner.AddComponent<T>();
        }
    }
    static const ComponentClass& Add(std::unique_ptr<ComponentClass> cls);
};

}  // namespace engine
