/*
 * Keeps preferences as strings in one map in memory, backed by a JSON file that is rewritten whole
 * by each save. Reads and changes go through Loaded, which fills the map on first use, after
 * Reload, or when the file path has changed. Setters and deletions save at once. A file that could
 * not be read is moved aside before the first write.
 */
#include "engine/PlayerPrefs.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"

namespace engine {
namespace {

constexpr size_t kMaxFileSize = 1u << 20;

struct Store {
    bool loaded = false;
    // The file on disk could not be read: the next save keeps it aside first.
    bool unreadable = false;
    std::string path;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::string, std::less<>> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

Store& Loaded() {
    Store& s = TheStore();
    const std::string path = PlayerPrefs::FilePath();
    if (s.loaded && s.path == path) return s;
    // Set before reading, so a file that fails to load is not read again at each access.
    s.loaded = true;
    s.unreadable = false;
    s.path = path;
    s.values.clear();
    std::string error;
    if (auto text = FileUtil::ReadRegular(path, kMaxFileSize, error)) {
        // Exceptions are off: malformed text gives a discarded value, which is not an object and
        // so takes the unreadable branch.
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object()) {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                // SetInt stores numbers as strings as well, so values of other types are passed
                // over.
                if (it.value().is_string()) s.values[it.key()] = it.value().get<std::string>();
            }
        } else {
            s.unreadable = true;
            Debug::LogWarning("PlayerPrefs: unreadable preferences file, starting empty: " + path);
        }
    } else if (!error.empty()) {
        s.unreadable = true;
        Debug::LogError("PlayerPrefs: " + error + "; starting empty");
    }
    return s;
}

}  // namespace

std::string PlayerPrefs::FilePath() {
    const std::string& root = Application::persistentDataPath();
    return root.empty() ? std::string("prefs.json") : root + "/prefs.json";
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string(defaultValue) : it->second;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store& s = Loaded();
    s.values[std::string(key)] = std::string(value);
    // If saving fails, the value stays in memory and the next save tries to write it again.
    Save();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    int v = defaultValue;
    // Text that is no number or does not fit leaves v at the default, while "12abc" gives 12.
    std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    return v;
}

void PlayerPrefs::SetInt(std::string_view key, int value) { SetString(key, std::to_string(value)); }

bool PlayerPrefs::HasKey(std::string_view key) { return Loaded().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    Save();
}

void PlayerPrefs::DeleteAll() {
    Loaded().values.clear();
    Save();
}

bool PlayerPrefs::Save() {
    Store& s = Loaded();
    if (s.unreadable) {
        // Once, so that what could not be read is not lost to the first save.
        const std::string kept = s.path + ".corrupt";
        if (::rename(s.path.c_str(), kept.c_str()) == 0) {
            Debug::LogWarning("PlayerPrefs: kept the unreadable preferences file as " + kept);
        } else if (errno != ENOENT) {
            // A missing file needs no keeping, but any other failure gives up the save, so the
            // unreadable file is not overwritten. The flag stays set and the next save tries
            // again.
            Debug::LogError("PlayerPrefs: cannot keep the unreadable " + s.path + " as " + kept + ": " +
                            std::strerror(errno) + "; not saved");
            return false;
        }
        s.unreadable = false;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : s.values) doc[k] = v;
    // Text that is not UTF-8 is saved with replacement characters rather than refused.
    if (!FileUtil::WriteAtomic(s.path, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace))) {
        Debug::LogError("PlayerPrefs: cannot write " + s.path);
        return false;
    }
    return true;
}

// Only marks the store; the next access reads the file and drops what was in memory.
void PlayerPrefs::Reload() { TheStore().loaded = false; }

}  // namespace engine
