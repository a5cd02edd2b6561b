/*
 * Keeps settings as text in two maps, one filled from the settings file and one by overrides, and
 * converts that text at each read. Every getter goes through Lookup, which asks the overrides
 * first, so the order of Load and Override calls does not matter. A name found in neither map
 * gives the caller's default.
 */
#include "engine/Settings.h"

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/FileUtil.h"

namespace engine {
namespace {

constexpr size_t kMaxFileSize = 1u << 20;

struct Values {
    // std::less<> lets Lookup search with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> file;
    std::map<std::string, std::string, std::less<>> overrides;
};

Values& The() {
    static Values v;
    return v;
}

const std::string* Lookup(std::string_view name) {
    Values& v = The();
    if (auto it = v.overrides.find(name); it != v.overrides.end()) return &it->second;
    if (auto it = v.file.find(name); it != v.file.end()) return &it->second;
    return nullptr;
}

}  // namespace

bool Settings::Load(const std::string& applicationPackage) {
    Values& v = The();
    // Cleared before reading, so a failed load leaves no values of an earlier file; overrides
    // stay.
    v.file.clear();
    const std::string path = applicationPackage + "/assets/settings.json";
    std::string error;
    auto text = FileUtil::ReadRegular(path, kMaxFileSize, error);
    if (!text) {
        if (!error.empty()) Debug::LogError("Settings: " + error + "; using built-in defaults");
        return false;
    }
    // With exceptions off, a parse failure gives a discarded value, which the object test below
    // also catches.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        Debug::LogError("Settings: " + path + " is not a JSON object; using built-in defaults");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& value = it.value();
        if (value.is_string()) {
            v.file[it.key()] = value.get<std::string>();
        } else if (value.is_boolean()) {
            v.file[it.key()] = value.get<bool>() ? "true" : "false";
        } else if (value.is_number() || value.is_null()) {
            // The number 8080 is kept as "8080"; arrays and objects match no branch and are
            // skipped, so Has denies them.
            v.file[it.key()] = value.dump();
        }
    }
    return true;
}

void Settings::Override(std::string_view name, std::string_view value) { The().overrides[std::string(name)] = value; }

void Settings::Clear() {
    The().file.clear();
    The().overrides.clear();
}

bool Settings::Has(std::string_view name) { return Lookup(name) != nullptr; }

std::string Settings::GetString(std::string_view name, std::string_view defaultValue) {
    const std::string* v = Lookup(name);
    return v ? *v : std::string(defaultValue);
}

// The spellings are matched exactly: "True" is none of them and gives the default.
bool Settings::GetBool(std::string_view name, bool defaultValue) {
    const std::string* v = Lookup(name);
    if (!v) return defaultValue;
    if (*v == "true" || *v == "1" || *v == "on" || *v == "yes") return true;
    if (*v == "false" || *v == "0" || *v == "off" || *v == "no") return false;
    return defaultValue;
}

int Settings::GetInt(std::string_view name, int defaultValue) {
    const std::string* v = Lookup(name);
    if (!v) return defaultValue;
    int out = defaultValue;
    auto r = std::from_chars(v->data(), v->data() + v->size(), out);
    // Leading digits are enough: "12px" gives 12, while "px" or a number too large for int gives
    // the default.
    return r.ec == std::errc() ? out : defaultValue;
}

}  // namespace engine
