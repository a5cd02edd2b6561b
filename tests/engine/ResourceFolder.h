// A temporary folder that serves as the engine's built-in resources for one test and
// is removed after it, with the resources path set back as it was.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/Application.h"

namespace testsupport {

class ResourceFolder {
public:
    ResourceFolder() : mSaved(engine::Application::resourcesPath()) {
        static std::atomic<int> counter{0};
        mDir = std::filesystem::temp_directory_path() /
               ("quillon-res-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(mDir);
        engine::Application::set_resourcesPath(mDir.string());
    }
    ~ResourceFolder() {
        engine::Application::set_resourcesPath(mSaved);
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    const std::filesystem::path& path() const { return mDir; }
    // Writes `bytes` to the file `name` (with its extension) below the folder.
    void Write(const std::string& name, std::string_view bytes) const {
        std::filesystem::create_directories((mDir / name).parent_path());
        std::ofstream(mDir / name, std::ios::binary) << bytes;
    }

private:
    std::string mSaved;
    std::filesystem::path mDir;
};

}  // namespace testsupport
