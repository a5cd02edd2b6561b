// A built-in resource folder of this process for a benchmark, the player and the content
// catalogue over it. Write the files first, then Start; everything goes with the object.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "content/AssetBundleManager.h"
#include "engine/Application.h"
#include "engine/Player.h"

namespace benchcatalogue {

class BenchCatalogue {
public:
    explicit BenchCatalogue(std::string_view tag)
        : dir(std::filesystem::temp_directory_path() /
              ("quillon-bench-" + std::string(tag) + "-" + std::to_string(::getpid()))) {}
    BenchCatalogue(const BenchCatalogue&) = delete;
    BenchCatalogue& operator=(const BenchCatalogue&) = delete;
    ~BenchCatalogue() {
        player.reset();
        quillon::AssetBundleManager::Free();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A file under the folder, its folders made as needed.
    void Write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path path = dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Points the engine at the folder and starts the player and the catalogue.
    void Start() {
        engine::Application::set_resourcesPath(dir.string());
        player = std::make_unique<engine::Player>();
        quillon::AssetBundleManager::Init();
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::Player> player;
};

}  // namespace benchcatalogue
