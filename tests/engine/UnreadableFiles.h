// Files a store must not read: each case makes one at a path.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../host/PackageFixture.h"

namespace enginetest {

namespace fs = std::filesystem;

using TempFolder = hosttest::TempDir;

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct UnreadableFile {
    const char* what;
    void (*make)(const fs::path& path);
};

// A FIFO would block a plain open until a writer comes; /dev/zero never ends; the
// large file is valid JSON just over the 1 MiB limit.
inline const UnreadableFile kUnreadableFiles[] = {
    {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
    {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"a file over 1 MiB", [](const fs::path& p) { WriteText(p, "{" + std::string(1u << 20, ' ') + "}"); }},
};

}  // namespace enginetest
