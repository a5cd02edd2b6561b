// File helpers shared by the engine's stores and the game's saves. `WriteAtomic` is the
// one atomic writer of the whole program: the host layer's writer and every save go
// through it.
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
    // Replaces `path` so that a crash leaves either the old or the new content: the bytes
    // go to a new temporary file in the same folder, made exclusively under a name no one
    // can guess (a link planted in the folder never redirects the write), which is synced
    // and renamed over `path`; then the folder is synced. Creates the folder. `fill` gets
    // a writer for successive chunks and answers false to give up. `mode` applies to a
    // file that did not exist; an existing file keeps its mode. False with `error` saying
    // why, the old file untouched.
    using ChunkWriter = std::function<bool(const void* data, size_t size)>;
    static bool WriteAtomic(const std::string& path, const std::function<bool(const ChunkWriter&)>& fill,
                            std::string& error, unsigned mode = 0644);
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
    // that write half way through each chunk, as when the process dies mid-write (the
    // temporary file stays, the target is untouched, the call fails).
    static inline std::function<bool(const std::string& path)> mBeforeWrite;
};

}  // namespace engine
