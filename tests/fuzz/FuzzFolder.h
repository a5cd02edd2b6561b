// The fuzz program's own temporary folder: made once, with a name no other program can
// take (mkdtemp), under the system's temporary folder, and removed with all it holds
// when the program exits.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzzfolder {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "quillon-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        mPath = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

inline const fs::path& Path() {
    static const Folder folder;
    return folder.path();
}

// A file of that name in the folder.
inline std::string File(std::string_view name) { return (Path() / name).string(); }

}  // namespace fuzzfolder
