// Small POSIX file helpers for the package library, its tools and the game's saves:
// reads that either deliver every byte asked for or fail, and writes that replace a
// file atomically (the engine's one atomic writer: a new temporary file in the same
// folder, made exclusively under a unique name, synced, renamed over the old one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/FileUtil.h"

namespace host {

class FileIo {
public:
    // Opens a regular file for reading (never blocks on a FIFO); -1 with `error` set otherwise.
    static int OpenRegular(const std::string& path, uint64_t& size, std::string& error);
    static void Close(int fd);

    // Reads exactly `size` bytes at `offset`; false on an error or an early end of file.
    static bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset);

    // The whole file, refusing files larger than `maxSize`.
    static bool ReadFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& bytes,
                         std::string& error);

    // Writes to a fresh temporary file beside `path` through `fill`, which gets a
    // writer for successive chunks; syncs it and renames it over `path`. The old file
    // stays untouched on any failure. `mode` applies to a file that did not exist.
    // Creates the folder. See engine::FileUtil::WriteAtomic.
    using ChunkWriter = engine::FileUtil::ChunkWriter;
    static bool WriteAtomic(const std::string& path, const std::function<bool(const ChunkWriter&)>& fill,
                            std::string& error, unsigned mode = 0644);
    static bool WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                            unsigned mode = 0644);
};

}  // namespace host
