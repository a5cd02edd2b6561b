// The serialized fields of a component class, listed once by the class itself: object
// templates check their field values against the list when they load and write them
// through it when they are instantiated. A class lists its fields in a static
//   static void DescribeFields(engine::FieldList& fields);
// that calls its base class's DescribeFields first, then adds one line per field:
//   fields.Field("depth", &Widget::mDepth).Field("width", &Widget::set_width, &Widget::width)
//         .Field("pivot", &Widget::mPivot, PivotType());   // an enum needs its Type
// A field is a data member, or a one-argument setter with the getter that reads it back,
// of one of these types:
//   bool; an integer type (range-checked); float or double; std::string; an enum
//   (by member name or number); Vector2, Vector3, Color; an AnimationCurve; Ref<T> of a scene object
//   type (GameObject, Transform or a component: an object reference) or of any other
//   engine object type (an asset reference); a record; a std::vector of any of these.
// A record is a plain struct that lists its members the same way, in a static
//   static void DescribeFields(engine::RecordFields<Record>& fields);
// with data members of the types above (records too); templates write it as a JSON
// object of its members, each optional.
//
// The same list copies a live component onto another (Object::Instantiate of a live
// object): each field is read from the original and written to the copy, and a scene
// object reference into the copied tree turns into one to its copy. A field described by
// a setter without a getter cannot be read back and keeps its default in a copy.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vector2,
    Vector3,
    Color,
    Curve,
    ObjectRef,
    AssetRef,
    Record,
};

struct FieldInfo;

// A field's value as a template holds it, checked against its field when the template loaded.
struct FieldValue {
    bool boolValue = false;
    int64_t intValue = 0;  // Int and Enum
    double floatValue = 0;
    std::array<float, 4> vector{};      // Vector2, Vector3 and Color, in order
    AnimationCurve curve;               // Curve
    std::string text;                   // String; the path or the asset name of a reference
    int node = -1;                      // ObjectRef: the target's index in template order; -1 for none
    mutable Ref<Object> asset;          // AssetRef: the asset as last resolved
    std::vector<FieldValue> items;      // the elements of an array field
    std::vector<FieldValue> members;    // Record: the members the template gives, in the record's order
    const FieldInfo* member = nullptr;  // a record member: which one

    // A record's member by name; null when the template leaves it out.
    const FieldValue* Member(std::string_view name) const;
};

// What copying a field between live components needs: the copies of the objects of the
// copied tree.
struct CopyContext {
    const GameObject* original = nullptr;  // the root of the tree being copied
    std::unordered_map<const Object*, Object*> copies;

    // The copy of `obj` when it belongs to the copied tree (null for a component that was
    // left out of the copy), else `obj` itself.
    Object* Map(Object* obj) const;
};

// What writing a field needs beside its value: the objects of the new instance.
struct FieldContext {
    std::span<GameObject* const> objects;  // by node, in template order

    // The object a reference names, as `type`: the scene object itself or its first
    // component of that type; null for none.
    Object* SceneObject(const FieldValue& value, const Type& type) const;
    // The asset, resolved again by name when the one resolved at load has gone.
    Object* Asset(const FieldValue& value, const Type& type) const;
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool array = false;
    const Type* type = nullptr;                      // the enum's type; the type a reference must have
    int64_t min = 0, max = 0;                        // the range of an integer field
    const std::vector<FieldInfo>* record = nullptr;  // a record's members
    // Writes the value into `target`: the component, or the record a member belongs to.
    std::function<void(void* target, const FieldValue&, const FieldContext&)> write;
    // Copies the field from `source` to `target` (components, or records); none for a
    // field that cannot be read back.
    std::function<void(void* target, const void* source, const CopyContext&)> copy;
};

template <class R>
class RecordFields;

// A struct that lists its members for templates.
template <class R>
concept SerializedRecord = std::is_default_constructible_v<R> && requires(RecordFields<R>& f) {
    R::DescribeFields(f);
};

// The members of record type R, listed once.
template <class R>
const std::vector<FieldInfo>& RecordLayout();

template <class M>
struct FieldTraits;  // defined for the supported field types only

// A copied value is the value itself; references and the containers of them remap.
template <class M>
struct PlainCopy {
    static M Copy(const M& v, const CopyContext&) { return v; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static void Describe(FieldInfo&) {}
    static bool Read(const FieldValue& v, const FieldContext&) { return v.boolValue; }
};

template <std::integral M>
requires(!std::same_as<M, bool>) struct FieldTraits<M> : PlainCopy<M> {
    static constexpr FieldKind kind = FieldKind::Int;
    static void Describe(FieldInfo& f) {
        // Unsigned 64-bit fields take what a signed 64-bit value can say.
        f.min = static_cast<int64_t>(std::numeric_limits<M>::min());
        f.max = std::numeric_limits<M>::max() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                    ? std::numeric_limits<int64_t>::max()
                    : static_cast<int64_t>(std::numeric_limits<M>::max());
    }
    static M Read(const FieldValue& v, const FieldContext&) { return static_cast<M>(v.intValue); }
};

template <std::floating_point M>
struct FieldTraits<M> : PlainCopy<M> {
    static constexpr FieldKind kind = FieldKind::Float;
    static void Describe(FieldInfo&) {}
    static M Read(const FieldValue& v, const FieldContext&) { return static_cast<M>(v.floatValue); }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static void Describe(FieldInfo&) {}
    static std::string Read(const FieldValue& v, const FieldContext&) { return v.text; }
};

template <class M>
requires std::is_enum_v<M>
struct FieldTraits<M> : PlainCopy<M> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static void Describe(FieldInfo&) {}
    static M Read(const FieldValue& v, const FieldContext&) { return static_cast<M>(v.intValue); }
};

template <>
struct FieldTraits<Vector2> : PlainCopy<Vector2> {
    static constexpr FieldKind kind = FieldKind::Vector2;
    static void Describe(FieldInfo&) {}
    static Vector2 Read(const FieldValue& v, const FieldContext&) { return {v.vector[0], v.vector[1]}; }
};

template <>
struct FieldTraits<Vector3> : PlainCopy<Vector3> {
    static constexpr FieldKind kind = FieldKind::Vector3;
    static void Describe(FieldInfo&) {}
    static Vector3 Read(const FieldValue& v, const FieldContext&) { return {v.vector[0], v.vector[1], v.vector[2]}; }
};

template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static void Describe(FieldInfo&) {}
    static Color Read(const FieldValue& v, const FieldContext&) {
        return {v.vector[0], v.vector[1], v.vector[2], v.vector[3]};
    }
};

template <>
struct FieldTraits<AnimationCurve> : PlainCopy<AnimationCurve> {
    static constexpr FieldKind kind = FieldKind::Curve;
    static void Describe(FieldInfo&) {}
    static AnimationCurve Read(const FieldValue& v, const FieldContext&) { return v.curve; }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr bool kSceneObject = std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>;
    static constexpr FieldKind kind = kSceneObject ? FieldKind::ObjectRef : FieldKind::AssetRef;
    static void Describe(FieldInfo& f) { f.type = &T::StaticType(); }
    static Ref<T> Read(const FieldValue& v, const FieldContext& context) {
        // The context checks the type, so the cast is sound.
        Object* obj = kSceneObject ? context.SceneObject(v, T::StaticType()) : context.Asset(v, T::StaticType());
        return Ref<T>(static_cast<T*>(obj));
    }
    // Assets are shared by the copy; a scene object of the copied tree is its copy.
    static Ref<T> Copy(const Ref<T>& v, const CopyContext& context) {
        if constexpr (kSceneObject) {
            return Ref<T>(dynamic_cast<T*>(context.Map(v.get())));
        } else {
            return v;
        }
    }
};

template <SerializedRecord R>
struct FieldTraits<R> {
    static constexpr FieldKind kind = FieldKind::Record;
    static void Describe(FieldInfo& f) { f.record = &RecordLayout<R>(); }
    static R Read(const FieldValue& v, const FieldContext& context) {
        R out{};
        for (const FieldValue& m : v.members) m.member->write(&out, m, context);
        return out;
    }
    // Members the record does not list come along as they are.
    static R Copy(const R& v, const CopyContext& context) {
        R out = v;
        for (const FieldInfo& m : RecordLayout<R>()) m.copy(&out, &v, context);
        return out;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr FieldKind kind = FieldTraits<E>::kind;
    static void Describe(FieldInfo& f) {
        f.array = true;
        FieldTraits<E>::Describe(f);
    }
    static std::vector<E> Read(const FieldValue& v, const FieldContext& context) {
        std::vector<E> out;
        out.reserve(v.items.size());
        for (const FieldValue& item : v.items) out.push_back(FieldTraits<E>::Read(item, context));
        return out;
    }
    static std::vector<E> Copy(const std::vector<E>& v, const CopyContext& context) {
        std::vector<E> out;
        out.reserve(v.size());
        for (const E& item : v) out.push_back(FieldTraits<E>::Copy(item, context));
        return out;
    }
};

namespace detail {
// Only a mistake in a DescribeFields can call it (engine log); the first member stays.
void ReportSecondMember(std::string_view name);

template <class M>
FieldInfo DescribeField(std::string_view name, const Type* enumType) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldTraits<M>::kind;
    f.type = enumType;
    FieldTraits<M>::Describe(f);
    return f;
}
}  // namespace detail

class FieldList {
public:
    // The list of `owner`, a component type; fields of its base classes may join it.
    explicit FieldList(const Type& owner) : mOwner(&owner) {}

    template <class B, class M>
    requires(!std::is_function_v<M>) FieldList& Field(std::string_view name, M B::*member) {
        static_assert(FieldTraits<M>::kind != FieldKind::Enum, "an enum field needs its Type");
        return Member(detail::DescribeField<M>(name, nullptr), member);
    }
    template <class B, class M>
    requires(!std::is_function_v<M>) FieldList& Field(std::string_view name, M B::*member, const Type& enumType) {
        static_assert(FieldTraits<M>::kind == FieldKind::Enum, "only an enum field takes a Type");
        return Member(detail::DescribeField<M>(name, &enumType), member);
    }
    // A setter alone: such a field cannot be read back, so a copy leaves it at its default.
    template <class B, class V>
    FieldList& Field(std::string_view name, void (B::*setter)(V)) {
        static_assert(FieldTraits<std::remove_cvref_t<V>>::kind != FieldKind::Enum, "an enum field needs its Type");
        return Setter(detail::DescribeField<std::remove_cvref_t<V>>(name, nullptr), setter, nullptr);
    }
    template <class B, class V>
    FieldList& Field(std::string_view name, void (B::*setter)(V), const Type& enumType) {
        static_assert(FieldTraits<std::remove_cvref_t<V>>::kind == FieldKind::Enum, "only an enum field takes a Type");
        return Setter(detail::DescribeField<std::remove_cvref_t<V>>(name, &enumType), setter, nullptr);
    }
    // A setter with the getter that reads the field back.
    template <class B, class V, class G, class C>
    FieldList& Field(std::string_view name, void (B::*setter)(V), G (C::*getter)() const) {
        static_assert(FieldTraits<std::remove_cvref_t<V>>::kind != FieldKind::Enum, "an enum field needs its Type");
        return Setter(detail::DescribeField<std::remove_cvref_t<V>>(name, nullptr), setter, getter);
    }
    template <class B, class V, class G, class C>
    FieldList& Field(std::string_view name, void (B::*setter)(V), G (C::*getter)() const, const Type& enumType) {
        static_assert(FieldTraits<std::remove_cvref_t<V>>::kind == FieldKind::Enum, "only an enum field takes a Type");
        return Setter(detail::DescribeField<std::remove_cvref_t<V>>(name, &enumType), setter, getter);
    }

    const Type& owner() const { return *mOwner; }
    const std::vector<FieldInfo>& fields() const { return mFields; }
    const FieldInfo* Find(std::string_view name) const;

private:
    // The declaring class of a field, from the component the template writes.
    template <class B>
    static B& Self(void* component) {
        return static_cast<B&>(*static_cast<Component*>(component));
    }
    template <class B>
    static const B& Self(const void* component) {
        return static_cast<const B&>(*static_cast<const Component*>(component));
    }
    template <class B, class M>
    FieldList& Member(FieldInfo info, M B::*member) {
        info.write = [member](void* c, const FieldValue& v, const FieldContext& context) {
            Self<B>(c).*member = FieldTraits<M>::Read(v, context);
        };
        info.copy = [member](void* c, const void* from, const CopyContext& context) {
            Self<B>(c).*member = FieldTraits<M>::Copy(Self<B>(from).*member, context);
        };
        return Add(std::move(info), B::StaticType());
    }
    template <class B, class V, class Getter>
    FieldList& Setter(FieldInfo info, void (B::*setter)(V), Getter getter) {
        using M = std::remove_cvref_t<V>;
        info.write = [setter](void* c, const FieldValue& v, const FieldContext& context) {
            (Self<B>(c).*setter)(FieldTraits<M>::Read(v, context));
        };
        if constexpr (!std::is_null_pointer_v<Getter>) {
            info.copy = [setter, getter](void* c, const void* from, const CopyContext& context) {
                const M value = (Self<B>(from).*getter)();
                (Self<B>(c).*setter)(FieldTraits<M>::Copy(value, context));
            };
        }
        return Add(std::move(info), B::StaticType());
    }
    // Refuses (engine log) a field of a class the owner does not derive from, or a second field of one name.
    FieldList& Add(FieldInfo info, const Type& declaring);

    const Type* mOwner;
    std::vector<FieldInfo> mFields;
};

// The member list of record type R, which its DescribeFields fills.
template <class R>
class RecordFields {
public:
    template <class M>
    requires(!std::is_function_v<M>) RecordFields& Field(std::string_view name, M R::*member) {
        static_assert(FieldTraits<M>::kind != FieldKind::Enum, "an enum field needs its Type");
        return Add(detail::DescribeField<M>(name, nullptr), member);
    }
    template <class M>
    requires(!std::is_function_v<M>) RecordFields& Field(std::string_view name, M R::*member, const Type& enumType) {
        static_assert(FieldTraits<M>::kind == FieldKind::Enum, "only an enum field takes a Type");
        return Add(detail::DescribeField<M>(name, &enumType), member);
    }
    std::vector<FieldInfo> fields;

private:
    template <class M>
    RecordFields& Add(FieldInfo info, M R::*member) {
        for (const FieldInfo& f : fields) {
            if (f.name == info.name) {
                detail::ReportSecondMember(info.name);
                return *this;
            }
        }
        info.write = [member](void* r, const FieldValue& v, const FieldContext& context) {
            static_cast<R*>(r)->*member = FieldTraits<M>::Read(v, context);
        };
        info.copy = [member](void* r, const void* from, const CopyContext& context) {
            static_cast<R*>(r)->*member = FieldTraits<M>::Copy(static_cast<const R*>(from)->*member, context);
        };
        fields.push_back(std::move(info));
        return *this;
    }
};

template <class R>
const std::vector<FieldInfo>& RecordLayout() {
    static const std::vector<FieldInfo> layout = [] {
        RecordFields<R> f;
        R::DescribeFields(f);
        return std::move(f.fields);
    }();
    return layout;
}

}  // namespace engine
