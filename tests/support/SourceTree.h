// Where the source tree is, for tests that read its fixtures. CTest names it in
// QUILLON_SOURCE_DIR; a test program run by hand sits in <source>/build/<preset>/tests.
// Compiled paths are not used: a compiler cache may make them relative to the build.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace testsupport {

inline std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("QUILLON_SOURCE_DIR"); dir && *dir) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path().parent_path();
}

}  // namespace testsupport
