#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "script/runtime/LuaToAddon.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::LuaToAddon;

class LuaToAddonTest : public HostTest {};

std::vector<std::string> Names(const std::vector<LuaToAddon::AddonMetaData>& modules) {
    std::vector<std::string> out;
    for (const auto& m : modules) out.push_back(m.m_Name);
    return out;
}

TEST_F(LuaToAddonTest, ArrayListsAreReadInOrderAndStopAtTheFirstThatFails) {
    Write("lua/src/module.bytes", R"(["lua/src/one", "lua/src/two"])");
    Write("lua/src/one.bytes", R"({"b": {"files": ["f1", "f2"], "visible": true}, "a": {}})");
    Write("lua/src/two.bytes", R"({"c": {"files": []}})");
    const auto modules = LuaToAddon::LoadModules();
    EXPECT_EQ(Names(modules), (std::vector<std::string>{"b", "a", "c"})) << "member order is kept";
    EXPECT_EQ(modules[0].m_Files, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_TRUE(modules[0].m_IsVisible);
    EXPECT_TRUE(modules[1].m_Files.empty());
    EXPECT_FALSE(modules[1].m_IsVisible);

    // Content is read once per name: each case below has a root list of its own.
    Write("lua/src/first-missing.bytes", R"(["lua/src/missing", "lua/src/two"])");
    std::vector<LuaToAddon::AddonMetaData> read;
    EXPECT_FALSE(LuaToAddon::LoadModule(read, nullptr, "lua/src/first-missing"));
    EXPECT_TRUE(read.empty()) << "a missing first list stops the reading";

    // A bad list fails after what was read before it; the reason is logged.
    Write("lua/src/with-bad.bytes", R"(["lua/src/two", "lua/src/bad", "lua/src/one"])");
    Write("lua/src/bad.bytes", "{not json");
    testsupport::LogCapture log;
    EXPECT_FALSE(LuaToAddon::LoadModule(read, nullptr, "lua/src/with-bad"));
    EXPECT_EQ(Names(read), (std::vector<std::string>{"c"}));
    EXPECT_EQ(log.Count("bad addon json file lua/src/bad : "), 1) << log.Dump();
}

// A device whose loose-file folder exists at start.
class LuaToAddonLooseTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        engine::Application::set_persistentDataPath((dir / "data").string());
        std::filesystem::create_directories(dir / "data" / "res" / "lua" / "src");
        quillon::AssetBundleUri::Reset((dir / "no-sdcard").string());
    }
    void TearDown() override {
        HostTest::TearDown();
        engine::Application::Reset();
        quillon::AssetBundleUri::Reset();
    }
    void Loose(const std::string& name, const std::string& text) {
        std::ofstream(dir / "data" / "res" / name, std::ios::binary) << text;
    }
};

TEST_F(LuaToAddonLooseTest, ALooseJsonListWinsOverALooseBytesOneWhichWinsOverTheShippedList) {
    Write("lua/src/module.bytes", R"({"shipped": {}})");
    EXPECT_EQ(Names(LuaToAddon::LoadModules()), (std::vector<std::string>{"shipped"}));
    Loose("lua/src/module.bytes", R"({"bytes": {}})");
    EXPECT_EQ(Names(LuaToAddon::LoadModules()), (std::vector<std::string>{"bytes"}));
    // Read as text: a UTF-16 copy, as editors save one, reads the same.
    Loose("lua/src/module.json", std::string("\xFE\xFF\0{\0\"\0j\0\"\0:\0{\0}\0}", 18));
    EXPECT_EQ(Names(LuaToAddon::LoadModules()), (std::vector<std::string>{"j"}));
    // A list named by a list is looked for the same way.
    Loose("lua/src/module.json", R"(["lua/src/more"])");
    Write("lua/src/more.bytes", R"({"shipped-more": {}})");
    Loose("lua/src/more.json", R"({"more": {}})");
    EXPECT_EQ(Names(LuaToAddon::LoadModules()), (std::vector<std::string>{"more"}));
}

}  // namespace
}  // namespace hosttest
