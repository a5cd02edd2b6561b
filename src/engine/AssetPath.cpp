/*
 * Checks content names, turns package paths into file paths and compares names without regard to
 * ASCII case.
 */
#include "engine/AssetPath.h"

namespace engine {
namespace {

// Changes only A to Z, so bytes of multi-byte UTF-8 characters pass unchanged and the result does
// not depend on the locale.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool AssetPath::IsSafeRelative(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // Tests whole segments, so "a/../b" is refused and "a..b" passes. The bound includes the size
    // because a trailing slash leaves a last, empty segment there.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool AssetPath::ResolveFile(std::string_view path, std::string& file) {
    const size_t marker = path.find(kAssetsMarker);
    if (marker == std::string_view::npos) {
        file.assign(path);
        return true;
    }
    const std::string_view name = path.substr(marker + kAssetsMarker.size());
    if (!IsSafeRelative(name)) return false;
    std::string_view package = path.substr(0, marker);
    while (package.size() > 1 && package.back() == '/') package.remove_suffix(1);
    // Slashes before the marker were trimmed to avoid doubling: "game/!assets/ui/a.tex" becomes
    // "game/assets/ui/a.tex". A package of just "/" keeps its slash.
    file.assign(package);
    file += "/assets/";
    file += name;
    return true;
}

bool AssetPath::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

bool AssetPath::StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string AssetPath::Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Fold(c);
    return out;
}

}  // namespace engine
