/*
 * Works out the device paths and the content version, and makes folders on request. The path
 * accessors go through Mutable, which runs SetUp under a lock on first use and then returns the
 * same Paths object. Reset just clears the ready flag and notes the external folder, so the next
 * access fills that object again. The content version lives apart from this, in the player
 * preferences, and is written when none is stored.
 */
#include "content/AssetBundleUri.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "host/HostActivity.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The preference key of the content version (shared with the version check).
constexpr std::string_view kPrefsClientVer = "korvenalClientVer";

// The external folder is kept here rather than in Paths, because set-up replaces the Paths and
// must still find the folder that Reset chose.
struct State {
    std::mutex lock;
    std::atomic<bool> ready{false};
    std::string externalUpdateFolder{AssetBundleUri::kExternalUpdateFolder};
};

State& S() {
    static State state;
    return state;
}

// The error-code form makes a missing or unreadable path count as no folder instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Whole text as a 32-bit signed integer, surrounding blanks and a sign allowed.
bool ParseInt32(std::string_view text, int32_t& value) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing text such as "12b"; a number out of range fails through the
    // error code.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

// The acquire load pairs with the release store, so a thread that sees `ready` also sees the
// filled paths. The second test catches a thread that waited while another did the set-up.
AssetBundleUri::Paths& AssetBundleUri::Mutable() {
    static Paths paths;
    State& s = S();
    if (!s.ready.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.ready.load(std::memory_order_relaxed)) {
            // Starting from an empty Paths removes earlier changes, such as a sign set by
            // set_app_sign.
            paths = Paths{};
            // SetUp must not use the public accessors: `ready` is still false and the lock is
            // held, so they would try to lock it again.
            SetUp(paths);
            s.ready.store(true, std::memory_order_release);
        }
    }
    return paths;
}

void AssetBundleUri::SetUp(Paths& p) {
    p.appDataPath = fs::path(engine::Application::dataPath()).parent_path().string() + "/base.apk";
    p.platform = "Android";
    p.sign = "Pro";
    p.maker = "Noname";
    p.persistentDataPath = engine::Application::persistentDataPath();
    p.root = p.persistentDataPath;
    // The empty test comes first because back() needs a character. An empty persistent path gives
    // the root "/".
    if (p.root.empty() || p.root.back() != '/') p.root += '/';
    p.update = p.root + "update/";
    p.vers = p.root + "vers/";
    p.res = p.root + "res/";
    p.cache = p.root + "CACHE/";
    p.cfg = p.root + "cfg/";
    p.existsRes = IsFolder(p.res);
    const std::string& external = S().externalUpdateFolder;
    if (engine::Settings::GetBool(kDevExternalUpdateSetting, false) && IsFolder(external)) {
        p.update = external;
        if (p.update.back() != '/') p.update += '/';
    }
}

void AssetBundleUri::RefreshExistsRes() {
    Paths& p = Mutable();
    p.existsRes = IsFolder(p.res);
}

// References handed out earlier keep pointing at the same Paths, whose strings change at the next
// set-up.
void AssetBundleUri::Reset(std::string_view externalUpdateFolder) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.ready.store(false, std::memory_order_release);
    s.externalUpdateFolder = externalUpdateFolder;
    mIsWarnEnable = false;
}

std::string AssetBundleUri::GetPersistentDataPath() { return engine::Application::persistentDataPath(); }

std::string AssetBundleUri::MakeRootPath() {
    std::string root = Get().persistentDataPath;
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

std::string AssetBundleUri::appVersion() { return engine::Application::version(); }

std::string AssetBundleUri::currentVersion() {
    // Any stored text wins, even after the application version has changed.
    std::string stored = engine::PlayerPrefs::GetString(kPrefsClientVer);
    if (!stored.empty()) return stored;

    const std::string app = appVersion();
    std::vector<std::string_view> parts;
    // Empty parts are kept, so "1..2" counts as three. The parts are views into `app`, which must
    // outlive them.
    for (size_t start = 0;;) {
        const size_t dot = app.find('.', start);
        parts.push_back(
            std::string_view(app).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    std::string version = app;
    int32_t third = 0;
    // A third part at the top of the range stays as it is rather than wrapping.
    if (parts.size() == 4 && ParseInt32(parts[2], third) && third < std::numeric_limits<int32_t>::max()) {
        version = std::string(parts[0]) + "." + std::string(parts[1]) + "." + std::to_string(third + 1) + "." +
                  std::string(parts[3]);
    }
    engine::PlayerPrefs::SetString(kPrefsClientVer, version);
    FWDebugUtil::Log("初始化版本号, {0}", version);
    return version;
}

void AssetBundleUri::SaveImg2Gallery(std::string_view file) {
    host::HostActivity::Call("save_into_gallery", {std::string(file)});
}

bool AssetBundleUri::VerifyDir(std::string_view dir) {
    // Trailing slashes go first, because the parent of "/a/b/" is "/a/b" and not "/a".
    std::string folder(dir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || fs::is_directory(folder)) return true;
    const fs::path parent = fs::path(folder).parent_path();
    // create_directory makes one level, so the parent must exist first: with only "/a" there,
    // "/a/b/c" makes "/a/b" and then "c". The comparison with `folder` ends the recursion at "/",
    // which is its own parent.
    if (!parent.empty() && parent.string() != folder) VerifyDir(parent.string());
    fs::create_directory(folder);
    return true;
}

// A bare file name has an empty parent, which counts as present.
bool AssetBundleUri::VerifyFileDir(std::string_view file) {
    return VerifyDir(fs::path(std::string(file)).parent_path().string());
}

}  // namespace quillon
