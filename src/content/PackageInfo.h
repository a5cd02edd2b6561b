// One open package of the catalogue.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

struct PackageInfo {
    void* handle = nullptr;  // package-library handle
    // The file that holds the package: the package file, or the application package for
    // a package stored inside it ("<package>!assets/<name>" when it is a file of its own there).
    std::string fileUri;
    int32_t offset = 0;  // of the package inside `fileUri`
};

}  // namespace quillon
