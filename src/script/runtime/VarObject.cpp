/*
 * Gives boxed values their text, hash code and identity by looking at which alternative the
 * variant holds. Numbers were widened when boxed, so the run-time type is consulted where the
 * stored value alone is not enough, as for enumeration names and handles. The hash code also
 * serves std::hash, so values that are used as keys must hash in step with operator==.
 */
#include "script/runtime/VarObject.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace quillon {

engine::Object* VarObject::EngineObject() const {
    const auto* ref = std::get_if<engine::Ref<engine::Object>>(&mValue);
    return ref ? ref->get() : nullptr;
}

const std::shared_ptr<void>& VarObject::Pointer() const {
    // The method returns a reference, so a box holding something else needs an empty pointer that
    // outlives the call.
    static const std::shared_ptr<void> kNone;
    const auto* p = std::get_if<std::shared_ptr<void>>(&mValue);
    return p ? *p : kNone;
}

// Numbers, text and an empty box have no identity and end up as null through EngineObject, as does
// an engine object that is gone.
const void* VarObject::Identity() const {
    if (const auto* p = std::get_if<std::shared_ptr<void>>(&mValue)) return p->get();
    if (const auto* t = std::get_if<const engine::Type*>(&mValue)) return *t;
    return EngineObject();
}

std::string VarObject::ToString() const {
    struct Visitor {
        const VarObject& self;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t i) const {
            // An enumeration value that names no member falls through to its number, so a value of
            // 7 without a name reads "7".
            if (self.mType && self.mType->IsEnum()) {
                if (const std::string_view* name = self.mType->EnumName(i)) return std::string(*name);
            }
            return std::to_string(i);
        }
        std::string operator()(uint64_t u) const { return std::to_string(u); }
        std::string operator()(double d) const {
            char text[32];
            // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3". The
            // longest result, with sign, point and exponent, fits well within 32 characters.
            std::snprintf(text, sizeof text, "%.15g", d);
            return text;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const engine::Ref<engine::Object>& ref) const {
            return ref ? ref->ToString() : std::string("null");
        }
        std::string operator()(const std::shared_ptr<void>&) const { return self.mType->FullName(); }
        std::string operator()(const engine::Type* t) const { return t->FullName(); }
    };
    return std::visit(Visitor{*this}, mValue);
}

int32_t VarObject::GetHashCode() const {
    struct Visitor {
        int32_t operator()(std::monostate) const { return 0; }
        int32_t operator()(bool b) const { return b ? 1 : 0; }
        // Folds the upper half into the lower: 7 stays 7, while 4294967301 (1 above, 5 below)
        // gives 5 ^ 1 = 4.
        int32_t operator()(int64_t i) const { return static_cast<int32_t>(i ^ (i >> 32)); }
        int32_t operator()(uint64_t u) const { return static_cast<int32_t>(u ^ (u >> 32)); }
        int32_t operator()(double d) const {
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            return static_cast<int32_t>(bits ^ (bits >> 32));
        }
        int32_t operator()(const std::string& s) const { return static_cast<int32_t>(std::hash<std::string>{}(s)); }
        // An engine object's hash code is its instance id.
        int32_t operator()(const engine::Ref<engine::Object>& ref) const { return ref ? ref->GetInstanceID() : 0; }
        int32_t operator()(const std::shared_ptr<void>& p) const {
            // Hashes the address and not the content, matching equality, which compares class
            // objects by identity.
            return static_cast<int32_t>(std::hash<const void*>{}(p.get()));
        }
        int32_t operator()(const engine::Type* t) const { return static_cast<int32_t>(std::hash<const void*>{}(t)); }
    };
    return std::visit(Visitor{}, mValue);
}

}  // namespace quillon
