#include "engine/PlayerPrefs.h"

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"

namespace engine {
namespace {

struct Store {
    bool loaded = false;
    std::string path;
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
    s.loaded = true;
    s.path = path;
    s.values.clear();
    if (auto text = FileUtil::ReadAll(path)) {
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object()) {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it.value().is_string()) s.values[it.key()] = it.value().get<std::string>();
            }
        } else {
            Debug::LogWarning("PlayerPrefs: unreadable preferences file, starting empty: " + path);
        }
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
    Save();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    int v = defaultValue;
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
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : s.values) doc[k] = v;
    if (!FileUtil::WriteAtomic(s.path, doc.dump(1))) {
        Debug::LogError("PlayerPrefs: cannot write " + s.path);
        return false;
    }
    return true;
}

void PlayerPrefs::Reload() { TheStore().loaded = false; }

}  // namespace engine
