/*
 * Enters type descriptors into one shared registry as they are constructed, and answers lookups by
 * name, enum member and base chain. The registry is read and written under its lock. It holds
 * plain pointers and drops none, so a descriptor must live as long as lookups may run.
 */
#include "engine/Type.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/Component.h"

namespace engine {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, const Type*, std::less<>> byFullName;
    std::map<std::string, std::vector<const Type*>, std::less<>> byName;
    std::vector<const Type*> all;
};

Registry& TheRegistry() {
    // Built on first use, because ENGINE_TYPE registers types during static initialization, when a
    // global here might not be constructed yet.
    static Registry registry;
    return registry;
}

}  // namespace

Type::Type(std::string_view ns, std::string_view name, const Type* base)
    : mNamespace(ns), mName(name), mBase(base) {
    mFullName = mNamespace.empty() ? mName : mNamespace + "." + mName;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The first type keeps a repeated full name, while byName collects both, which makes the bare
    // name ambiguous for Find.
    r.byFullName.emplace(mFullName, this);
    r.byName[mName].push_back(this);
    r.all.push_back(this);
}

Type::Type(std::string_view ns, std::string_view name, std::vector<EnumMember> members)
    : Type(ns, name, nullptr) {
    mIsEnum = true;
    mMembers = std::move(members);
}

const std::string_view* Type::EnumName(long long value) const {
    for (const EnumMember& m : mMembers) {
        if (m.value == value) return &m.name;
    }
    return nullptr;
}

bool Type::EnumValue(std::string_view name, long long& value) const {
    for (const EnumMember& m : mMembers) {
        if (m.name == name) {
            value = m.value;
            return true;
        }
    }
    return false;
}

bool Type::IsAssignableTo(const Type& other) const {
    for (const Type* t = this; t; t = t->mBase) {
        if (t == &other) return true;
    }
    return false;
}

bool Type::IsComponent() const { return IsAssignableTo(Component::StaticType()); }

const Type* Type::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Full names go first, so a type without a namespace is found even when namespaced types share
    // its name.
    if (auto it = r.byFullName.find(name); it != r.byFullName.end()) return it->second;
    if (auto it = r.byName.find(name); it != r.byName.end() && it->second.size() == 1) return it->second.front();
    return nullptr;
}

std::vector<const Type*> Type::All() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.all;
}

}  // namespace engine
