// Names of content files as the engine receives them. A name that comes from content
// (an index line, a logical name) is checked before it becomes part of a path, and the
// application package's way of naming its own files ("<package>!assets/<name>") is
// turned into the file it means on this platform, where the package is a folder.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class AssetPath {
public:
    static constexpr std::string_view kAssetsMarker = "!assets/";

    // True for a non-empty relative name with "/" separators only: no NUL, no
    // backslash, no leading "/" and no ".." segment.
    static bool IsSafeRelative(std::string_view name);

    // The file `path` names: "<package>!assets/<name>" becomes "<package>/assets/<name>";
    // any other path is returned unchanged. False when the name after the marker is unsafe.
    static bool ResolveFile(std::string_view path, std::string& file);

    // ASCII case-insensitive equality and prefix test, as content names compare.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    static bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
    // `text` with ASCII letters lowered: the key under which names compare.
    static std::string Folded(std::string_view text);
};

}  // namespace engine
