// File helpers shared by the engine's stores.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class FileUtil {
public:
    // Writes to a temp file in the same folder, flushes and syncs it, then renames it
    // over `path`, so a crash leaves either the old or the new content. Creates the folder.
    static bool WriteAtomic(const std::string& path, std::span<const unsigned char> bytes);
    static bool WriteAtomic(const std::string& path, std::string_view text);
    static std::optional<std::string> ReadAll(const std::string& path);
};

}  // namespace engine
