/*
 * Maps the JSON text of a table description onto plain structs, strictly by type. `FromJson`
 * parses the whole text first, then passes objects to the small readers, which look a member up
 * through `Member` and write their target just when it is present, so the struct defaults survive
 * an absent member. A wrong type ends the call with an exception, so no half-filled description
 * reaches the caller.
 */
#include "data/RawConfig.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace quillon::Zuzud::Sheet {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void WrongType(std::string_view member, std::string_view expected) {
    throw std::runtime_error("member \"" + std::string(member) + "\" must be " + std::string(expected));
}

// Strings and arrays may be null, as references may; numbers and flags may not.
const Json* Member(const Json& object, std::string_view name, bool nullable) {
    // The result points into the parsed document and is valid while `object` lives. With
    // `nullable` false, a JSON null comes back as a value and then fails the caller's type check:
    // a null "index" throws, while a null "name" leaves the name empty.
    const auto it = object.find(name);
    if (it == object.end() || (nullable && it->is_null())) return nullptr;
    return &*it;
}

void ReadString(const Json& object, std::string_view name, std::string& out) {
    if (const Json* v = Member(object, name, true)) {
        if (!v->is_string()) WrongType(name, "a string");
        out = v->get<std::string>();
    }
}

void ReadInt(const Json& object, std::string_view name, int32_t& out) {
    if (const Json* v = Member(object, name, false)) {
        if (!v->is_number_integer()) WrongType(name, "an integer");
        // The parser stores non-negative integers as unsigned, so they are compared as such: read
        // as int64_t, 18446744073709551615 would become -1 and pass. 2147483648 is refused,
        // -2147483648 accepted.
        const bool fits = v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                                                  : v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                                        v->get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) WrongType(name, "a 32-bit integer");
        out = v->get<int32_t>();
    }
}

void ReadBool(const Json& object, std::string_view name, bool& out) {
    if (const Json* v = Member(object, name, false)) {
        if (!v->is_boolean()) WrongType(name, "true or false");
        out = v->get<bool>();
    }
}

}  // namespace

std::optional<RawConfig> RawConfig::FromJson(std::string_view text) {
    const Json doc = Json::parse(text.begin(), text.end());
    if (doc.is_null()) return std::nullopt;
    if (!doc.is_object()) throw std::runtime_error("a table description must be a JSON object");
    RawConfig cfg;
    if (const Json* fields = Member(doc, "fields", true)) {
        if (!fields->is_array()) WrongType("fields", "an array");
        cfg.fields.reserve(fields->size());
        for (const Json& item : *fields) {
            if (!item.is_object()) WrongType("fields", "an array of objects");
            RawField& f = cfg.fields.emplace_back();
            ReadString(item, "name", f.name);
            ReadString(item, "type", f.type);
            ReadInt(item, "index", f.index);
            ReadBool(item, "ignore", f.ignore);
        }
    }
    if (const Json* files = Member(doc, "files", true)) {
        if (!files->is_array()) WrongType("files", "an array");
        cfg.files.reserve(files->size());
        for (const Json& item : *files) {
            if (!item.is_string()) WrongType("files", "an array of strings");
            cfg.files.push_back(item.get<std::string>());
        }
    }
    ReadInt(doc, "ignoreTitle", cfg.ignoreTitle);
    return cfg;
}

}  // namespace quillon::Zuzud::Sheet
