// A persistent data folder of its own for each toolkit test, a player for the scene
// objects a test makes, and the settings and device clock put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Messages.h"
#include "engine/Player.h"
#include "engine/Settings.h"
#include "engine/SystemClock.h"
#include "platform/qv_gameware.h"

namespace platformtest {

namespace fs = std::filesystem;

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = std::make_unique<engine::Player>();
        static std::atomic<int> serial{0};
        root = fs::temp_directory_path() /
               ("quillon-toolkit-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        dir = root / "data";
        fs::create_directories(dir);
        previous = engine::Application::persistentDataPath();
        engine::Application::set_persistentDataPath(dir.string());
    }
    void TearDown() override {
        engine::Settings::Clear();
        engine::SystemClock::Reset();
        engine::Messages::Reset();
        quillon::qv_gameware::nLocalTimeDiff = 0;
        player.reset();
        engine::Application::set_persistentDataPath(previous);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::unique_ptr<engine::Player> player;
    fs::path root;  // holds the data folder and a neighbour outside it
    fs::path dir;   // the persistent data folder
    std::string previous;
};

}  // namespace platformtest
