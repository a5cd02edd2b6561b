// The preferences store: key to text, persisted in one file under the persistent
// data folder ("prefs.json"), read on first use and written on every change. A file
// that cannot be read (not a regular file of at most 1 MiB holding a JSON object)
// leaves the store empty and is kept as "prefs.json.corrupt" by the next save.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
    // Forgets the loaded values; the next use reads the file again.
    static void Reload();
    static std::string FilePath();
};

}  // namespace engine
