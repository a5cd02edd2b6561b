#include "host/PathCheck.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "engine/AssetPath.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Relative to the data folder: the preferences file and the names its writer keeps beside it.
constexpr std::string_view kPrefsFile = "prefs.json";
// Relative to the data folder: the receipts (and their key) and the account files.
constexpr std::array<std::string_view, 2> kKeptFolders = {"bill", "user"};

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// `path` made absolute and canonical, without a trailing separator; false when the file
// system cannot say. ".." goes first, by the text: the part that does not exist is then
// free of it, so the links that exist are all resolved and the result names the very file
// a writer of it reaches (resolving only the part that exists would let "x/../link/y"
// keep a link to elsewhere when "x" does not exist).
bool Canonical(const fs::path& path, std::string& out) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec) return false;
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (ec) return false;
    out = canonical.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return !out.empty();
}

bool IsKept(std::string_view relative) {
    if (relative == kPrefsFile || StartsWith(relative, std::string(kPrefsFile) + ".")) return true;
    for (std::string_view folder : kKeptFolders) {
        if (relative == folder || StartsWith(relative, std::string(folder) + "/")) return true;
    }
    return false;
}

}  // namespace

bool PathCheck::IsSafeRelative(std::string_view name) { return engine::AssetPath::IsSafeRelative(name); }

bool PathCheck::Join(std::string_view base, std::string_view name, std::string& out) {
    if (!IsSafeRelative(name)) return false;
    std::string joined(base);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    out = std::move(joined);
    return true;
}

bool PathCheck::ResolveScriptPath(std::string_view path, std::string_view root, std::string& out) {
    if (path.empty() || root.empty() || path.find('\0') != path.npos || path.find('\\') != path.npos) return false;
    if (root.find('\0') != root.npos) return false;
    std::string canonicalRoot, canonical;
    if (!Canonical(fs::path{std::string(root)}, canonicalRoot)) return false;
    const fs::path given{std::string(path)};
    if (!Canonical(given.is_absolute() ? given : fs::path(canonicalRoot) / given, canonical)) return false;
    if (canonical != canonicalRoot) {
        const std::string prefix = canonicalRoot == "/" ? canonicalRoot : canonicalRoot + "/";
        if (!StartsWith(canonical, prefix)) return false;
        if (IsKept(std::string_view(canonical).substr(prefix.size()))) return false;
    }
    out = std::move(canonical);
    return true;
}

}  // namespace host
