// File helpers shared by the engine's stores and the game's saves.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class FileUtil {
public:
    // Writes to a temp file in the same folder, flushes and syncs it, then renames it
    // over `path` and syncs the folder, so a crash leaves either the old or the new
    // content. Creates the folder.
    static bool WriteAtomic(const std::string& path, std::span<const unsigned char> bytes);
    static bool WriteAtomic(const std::string& path, std::string_view text);
    // A regular file whole, or nothing (also for a FIFO, a device or a folder).
    static std::optional<std::string> ReadAll(const std::string& path);
    // A regular file of at most `maxSize` bytes, whole. Nothing with `error` empty for a
    // missing file; nothing with `error` saying why for anything else that is not such a
    // file (a FIFO, which is never waited on, a device, a folder, a larger file) or
    // cannot be read.
    static std::optional<std::string> ReadRegular(const std::string& path, size_t maxSize, std::string& error);

    // Test hook, called with the target of every atomic write: answering true kills
    // that write half way through the temp file, as when the process dies mid-write
    // (the temp file stays, the target is untouched, the call fails).
    static inline std::function<bool(const std::string& path)> mBeforeWrite;
};

}  // namespace engine
