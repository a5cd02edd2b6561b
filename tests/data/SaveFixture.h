// A persistent data folder of its own for each test of the saved objects, fresh
// instances of them, and a record of the atomic writes made (optionally killed).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/AssetBundleUri.h"
#include "data/JsonGamePrefs.h"
#include "data/LocalSave.h"
#include "data/PalderSave.h"
#include "engine/Application.h"
#include "engine/FileUtil.h"

namespace savetest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The folder and the write record; `Open` before the test, `Close` after it.
class SaveFolder {
public:
    void Open() {
        static std::atomic<int> serial{0};
        dir =
            fs::temp_directory_path() / ("quillon-save-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = engine::Application::persistentDataPath();
        engine::Application::set_persistentDataPath(dir.string());
        quillon::AssetBundleUri::Reset();
        Fresh();
        engine::FileUtil::mBeforeWrite = [this](const std::string& path) {
            writes.push_back(fs::path(path).filename().string());
            return fs::path(path).filename().string() == kill;
        };
    }
    void Close() {
        engine::FileUtil::mBeforeWrite = nullptr;
        Fresh();
        engine::Application::set_persistentDataPath(previous);
        quillon::AssetBundleUri::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void Fresh() {
        quillon::JsonGamePrefs::set_instance(nullptr);
        quillon::PalderSave::set_instance(nullptr);
        quillon::LocalSave::Reset();
    }
    fs::path cfg() const { return dir / "cfg"; }

    fs::path dir;
    std::string previous;
    std::vector<std::string> writes;  // file names of the atomic writes, in order
    std::string kill;                 // the file name whose writes die half way
};

class SaveFixture : public ::testing::Test, public SaveFolder {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
};

}  // namespace savetest
