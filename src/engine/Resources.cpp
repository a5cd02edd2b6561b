/*
 * Turns resource paths into loaded objects. Load has FindFile walk the path folder by folder
 * through Match, falls back to Builtin when no file fits, and otherwise checks the kind against
 * the wanted type before it looks in the Loaded map or reads the file. Decoding may call Load
 * again for the assets a file names. LoadAsync only queues a request, whose Advance makes the same
 * Load call later.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Application.h"
#include "engine/AssetDecoder.h"
#include "engine/AssetPath.h"
#include "engine/Debug.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Larger files are refused rather than read whole into memory.
constexpr uintmax_t kMaxResourceSize = 256u << 20;

// Loaded resources by file, so a second load gives the same object.
std::unordered_map<std::string, Ref<Object>>& Loaded() {
    static std::unordered_map<std::string, Ref<Object>> loaded;
    return loaded;
}

// Cuts at the last dot, so "a.b.txt" gives "a.b"; a name whose only dot comes first, such as
// ".cfg", stays whole.
std::string_view Stem(std::string_view fileName) {
    const size_t dot = fileName.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The entry of `folder` that `part` names: an exact match first, else one that differs
// only in ASCII case; the first such in name order. `stemOnly` matches files by name
// without extension, folders otherwise.
fs::path Match(const fs::path& folder, std::string_view part, bool stemOnly) {
    std::vector<fs::path> exact, folded;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (stemOnly) {
            // Without the ".meta" test, "icon.png.meta" would have the stem "icon.png" and answer
            // to that path.
            if (!it->is_regular_file(ec) || EndsWith(name, ".meta")) continue;
        } else if (!it->is_directory(ec)) {
            continue;
        }
        const std::string_view key = stemOnly ? Stem(name) : std::string_view(name);
        if (key == part)
            exact.push_back(it->path());
        else if (AssetPath::EqualsIgnoreCase(key, part))
            folded.push_back(it->path());
    }
    std::vector<fs::path>& found = exact.empty() ? folded : exact;
    if (found.empty()) return {};
    // Directory order is unspecified, so the smallest path is taken to keep the choice stable: of
    // "icon.png" and "icon.txt", "icon" gives the first.
    return *std::min_element(found.begin(), found.end());
}

// What the engine itself holds under a resource name when no file gives one.
Object* Builtin(std::string_view path, const Type& type) {
    if (!AssetPath::EqualsIgnoreCase(path, AnimatorController::kSpriteAnimName)) return nullptr;
    static Ref<Object> made;
    // Made on first request and shared afterwards; made again if the earlier object is gone.
    if (!made) made = AnimatorController::CreateSpriteAnim();
    return made && made->GetType().IsAssignableTo(type) ? made.get() : nullptr;
}

}  // namespace

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    ++sUnloads;
    auto op = std::make_shared<AsyncOperation>();
    AsyncOperation::Track(op);
    return op;
}

std::string Resources::FindFile(std::string_view path) {
    const std::string& root = Application::resourcesPath();
    if (root.empty() || !AssetPath::IsSafeRelative(path) || path.back() == '/') return {};
    fs::path at(root);
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        const bool last = slash == std::string_view::npos;
        // Empty and "." segments are stepped over, so "ui//./icon" reads as "ui/icon"; as the last
        // segment they name no file.
        if (part.empty() || part == ".") {
            if (last) return {};
            start = slash + 1;
            continue;
        }
        at = Match(at, part, last);
        if (at.empty()) return {};
        // The result carries the names as they stand on disk, so "UI/Icon" and "ui/icon" that
        // reach one file share one key in Loaded.
        if (last) return at.string();
        start = slash + 1;
    }
}

Object* Resources::Load(std::string_view path, const Type& type) {
    if (!AssetPath::IsSafeRelative(path)) {
        if (!path.empty()) Debug::LogError("Resources: refused unsafe path \"" + std::string(path) + "\"");
        return nullptr;
    }
    const std::string file = FindFile(path);
    if (file.empty()) return Builtin(path, type);
    const AssetKind kind = AssetDecoder::KindForFile(file);
    // The kind comes from the file name alone, so a request for the wrong type gives null without
    // reading the file or logging.
    if (!AssetDecoder::TypeOf(kind).IsAssignableTo(type)) return nullptr;
    auto& loaded = Loaded();
    if (auto it = loaded.find(file); it != loaded.end()) {
        if (Object* obj = it->second.get()) return obj;
        // The object died since it was loaded: its stale entry is dropped and the file is read
        // afresh below.
        loaded.erase(it);
    }
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxResourceSize) {
        Debug::LogError("Resources: cannot read " + file + (ec ? ": " + ec.message() : ": too large"));
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // A short read also fails here, so a file that shrank after its size was taken is not decoded
    // half-filled.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Debug::LogError("Resources: cannot read " + file);
        return nullptr;
    }
    std::string error;
    // Assets named inside the file go through Load too, so they share the same map. That nested
    // call may add entries, which is why the result is stored by key afterwards, not through an
    // iterator found earlier.
    Object* obj = AssetDecoder::Decode(
        kind, fs::path(file).filename().string(), bytes,
        [](std::string_view name, const Type& t) { return Resources::Load(name, t); }, error);
    if (!obj) {
        Debug::LogError("Resources: cannot load " + std::string(path) + ": " + error);
        return nullptr;
    }
    loaded[file] = obj;
    return obj;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, const Type& type) {
    auto op = std::make_shared<ResourceRequest>(path, type);
    AsyncOperation::Track(op);
    return op;
}

bool ResourceRequest::Advance() {
    // The whole load runs within this one call. The request counts as done even when Load gave
    // null, so asset() needs a null check.
    mAsset = Resources::Load(mPath, *mType);
    return true;
}

}  // namespace engine
