// A persistent data folder of its own for each test of the saved objects, fresh
// instances of them, and a record of the atomic writes made (optionally killed).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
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

// Runs `read` with no file descriptor to spare, as when the process has run out of them.
template <class F>
void WithoutDescriptors(F&& read) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    read();
    ::setrlimit(RLIMIT_NOFILE, &old);
}

// A sparse file of `size` bytes: takes no room, and no time to make.
inline void WriteSparse(const fs::path& path, uintmax_t size) {
    WriteBytes(path, "{");
    fs::resize_file(path, size);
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
