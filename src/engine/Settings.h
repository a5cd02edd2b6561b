// Deployment settings: addresses, keys and developer switches. They live in one JSON
// file of the application package ("assets/settings.json"), read once at start;
// `Override` (the executable's --set name=value) wins over the file, and every
// reader names its own built-in default.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    // Reads "<package>/assets/settings.json"; a missing file leaves every default in
    // force, and so does one that is not a regular file of at most 1 MiB holding a JSON
    // object, after an error line.
    static bool Load(const std::string& applicationPackage);
    static void Override(std::string_view name, std::string_view value);
    static void Clear();

    static std::string GetString(std::string_view name, std::string_view defaultValue);
    static bool GetBool(std::string_view name, bool defaultValue);
    static int GetInt(std::string_view name, int defaultValue);
    static bool Has(std::string_view name);
};

}  // namespace engine
