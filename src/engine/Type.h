// Run-time type descriptors for engine and game classes: a name, a namespace, the
// base type, and a registry by full name. Script bindings look classes up by name
// and walk base chains; component queries match a type or any type derived from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An enumeration's member names, for conversions that send enum values as text.
struct EnumMember {
    std::string_view name;
    long long value;
};

class Type {
public:
    Type(std::string_view ns, std::string_view name, const Type* base);
    // An enumeration, with its members in declaration order.
    Type(std::string_view ns, std::string_view name, std::vector<EnumMember> members);
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    std::string_view Name() const { return mName; }
    std::string_view Namespace() const { return mNamespace; }
    // Namespace + "." + name, or the bare name without a namespace.
    const std::string& FullName() const { return mFullName; }
    const Type* Base() const { return mBase; }

    // True for this type and every type derived from it.
    bool IsAssignableTo(const Type& other) const;
    bool IsComponent() const;
    bool IsEnum() const { return mIsEnum; }
    // An enumeration's members; empty for every other type.
    const std::vector<EnumMember>& EnumMembers() const { return mMembers; }
    // The name of the member with `value`, or null when no member has it.
    const std::string_view* EnumName(long long value) const;
    // The value of the member named `name` (exact case); false when none has it.
    bool EnumValue(std::string_view name, long long& value) const;

    // Registered types by full name, and by bare name when that is unique.
    static const Type* Find(std::string_view name);
    static std::vector<const Type*> All();

private:
    std::string mNamespace;
    std::string mName;
    std::string mFullName;
    const Type* mBase;
    bool mIsEnum = false;
    std::vector<EnumMember> mMembers;
};

}  // namespace engine

// Declares the run-time type of a class derived from engine::Object.
#define ENGINE_TYPE(Class, BaseClass, NamespaceText)                                                  \
public:                                                                                               \
    static const ::engine::Type& StaticType() {                                                       \
        static const ::engine::Type type(NamespaceText, #Class, &BaseClass::StaticType());            \
        return type;                                                                                  \
    }                                                                                                 \
    const ::engine::Type& GetType() const override { return StaticType(); }                           \
                                                                                                      \
private:                                                                                              \
    static inline const ::engine::Type& sRegisteredType_ = StaticType();                              \
                                                                                                      \
public:
