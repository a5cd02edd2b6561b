/*
 * Runs the Lua functions that open, move and close the developer-tool link and keep its settings.
 * A real loopback listener stands at the other end, so connecting needs both stepped frames, which
 * advance the host's time, and real time, in which the socket thread works. TcpClient keeps its
 * port, instance and configuration in static members shared by test and host, so the port has to
 * be set before a link is asked for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/TcpClient.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "engine/Settings.h"
#include "script/runtime/ScriptCases.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using quillon::GM_TOOL::TcpClient;
using testsupport::LoopbackListener;

constexpr float kFrame = 1.0f / 60;

// A started host whose data folder is `data`, with no developer-tool link: the root
// object's own first attempt went to a closed port and its link was removed.
class LuaToGMConfigTest : public ScriptCaseTest {
protected:
    // The closed port is set before the base SetUp starts the host, because the root object tries
    // to connect during that start. DisconnectServer then drops that link, and the step lets the
    // component leave the root.
    void SetUp() override {
        TcpClient::connectPort = testsupport::ClosedLoopbackPort();
        TcpClient::GMConfigData.reset();
        engine::Settings::Clear();
        ScriptCaseTest::SetUp();
        previous = engine::Application::persistentDataPath();
        data = dir / "data";
        fs::create_directories(data);
        engine::Application::set_persistentDataPath(data.string());
        quillon::AssetBundleUri::Reset();
        TcpClient::DisconnectServer();
        player->Step(kFrame);
    }
    // These values are static and outlive the fixture, so they are put back for the tests that
    // follow.
    void TearDown() override {
        ScriptCaseTest::TearDown();
        TcpClient::connectPort = TcpClient::port;
        TcpClient::GMConfigData.reset();
        engine::Settings::Clear();
        engine::Application::set_persistentDataPath(previous);
        quillon::AssetBundleUri::Reset();
    }

    // Steps frames until `done` holds; the socket thread works in real time meanwhile.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kNetworkWaitMs);
        // The condition is asked before the clock, so one that already holds returns true without
        // stepping a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            player->Step(kFrame);
            std::this_thread::yield();
        }
        return true;
    }
    // Counting the components on the root, instead of looking at TcpClient::instance, shows a
    // second link left behind by a repeated start.
    size_t Links() {
        std::vector<TcpClient*> links;
        root->GetComponents(links);
        return links.size();
    }

    std::string previous;
    fs::path data;
};

TEST_F(LuaToGMConfigTest, TheLinkStartsOnceMovesAfterFiveSecondsAndCloses) {
    LoopbackListener first;
    TcpClient::connectPort = first.port();
    ASSERT_EQ(Run("Quillon.GMLoad() Quillon.GMLoad()"), "");
    EXPECT_EQ(Links(), 1u);
    ASSERT_TRUE(first.Accept());
    ASSERT_TRUE(StepUntil([] { return TcpClient::Connected(); }));
    EXPECT_EQ(Eval("Quillon.GetGMConnected()"), "true");

    ASSERT_EQ(Run("Quillon.GMReconnect(false, 'not-ip') Quillon.GMReconnect(false, '')"), "");
    TcpClient* link = TcpClient::instance;
    player->Step(kFrame);
    EXPECT_EQ(TcpClient::instance, link) << "no address, no change";
    EXPECT_EQ(Eval("Quillon.GetGMConnected()"), "true");

    LoopbackListener second;
    TcpClient::connectPort = second.port();
    ASSERT_EQ(Run("Quillon.GMReconnect(false, '127.0.0.1')"), "");
    EXPECT_NE(TcpClient::instance, link);
    EXPECT_EQ(Eval("Quillon.GetGMConnected()"), "false");
    // 49 steps of 0.1 s make 4.9 s, still under the wait of 5 s. Two more steps follow, since 0.1f
    // is not exact and fifty of them may add up to slightly less than 5.
    for (int i = 0; i < 49; ++i) player->Step(0.1f);
    EXPECT_EQ(TcpClient::instance->m_connection, nullptr) << "not before 5 s";
    player->Step(0.1f);
    player->Step(0.1f);
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(StepUntil([] { return TcpClient::Connected(); }));
    EXPECT_EQ(Links(), 1u);

    ASSERT_EQ(Run("Quillon.GMReconnect(true)"), "");
    EXPECT_EQ(TcpClient::instance, nullptr);
    EXPECT_EQ(Eval("Quillon.GetGMConnected()"), "false");
    ASSERT_EQ(Run("Quillon.GMReconnect(true)"), "") << "nothing to close";
    player->Step(kFrame);
    EXPECT_EQ(Links(), 0u);
}

TEST_F(LuaToGMConfigTest, OtherAddressesAreRefusedWhoeverNamesThem) {
    testsupport::LogCapture log;
    const std::string refused =
        "GMTool link: 10.1.2.3 is neither a loopback address nor gmtool_server_ip, not connected "
        "(dev_gm_any_address is off)";
    // With no link one is made at once, and refuses the address.
    ASSERT_EQ(Run("Quillon.GMReconnect(false, '10.1.2.3')"), "");
    ASSERT_NE(TcpClient::instance, nullptr);
    EXPECT_EQ(TcpClient::instance->m_connection, nullptr);
    EXPECT_EQ(log.Count(refused), 1) << log.Dump();
    // A link exists by now, so the new address has to wait; 60 steps of 0.1 s are 6 s, enough for
    // the attempt to come and be refused.
    ASSERT_EQ(Run("Quillon.GMReconnect(false, '::1')"), "");
    for (int i = 0; i < 60; ++i) player->Step(0.1f);
    EXPECT_EQ(TcpClient::instance->m_connection, nullptr);
    EXPECT_TRUE(log.Has("GMTool link: ::1 is an IPv6 address, not connected")) << log.Dump();

    // The configured address of the file, through GMLoad.
    TcpClient::DisconnectServer();
    player->Step(kFrame);
    // The member server_ip reaches ServerIP through GMLoad, yet it is not the gmtool_server_ip the
    // message speaks of, so the same refusal is logged a second time.
    ASSERT_EQ(Run("Quillon.SetGMConfig('server_ip', '10.1.2.3') Quillon.GMLoad()"), "");
    EXPECT_EQ(TcpClient::instance->ServerIP, "10.1.2.3");
    EXPECT_EQ(TcpClient::instance->m_connection, nullptr);
    EXPECT_EQ(log.Count(refused), 2);
}

TEST_F(LuaToGMConfigTest, ConfigurationMembersAndAddressTexts) {
    // Storing nil removes a member, while an empty string keeps it although it also reads back as
    // nil; the file checked below shows the difference. StrIsIP accepts IPv6 texts such as ::1
    // that the link itself refuses, and rejects 256 because a part of an IPv4 address ends at 255.
    ExpectCases({
        {"Quillon.GetGMConfig('k')", "nil"},
        {"J(Quillon.SetGMConfig('k', 'v'))", "0:"},
        {"J(Quillon.SetGMConfig('n', 12))", "0:"},
        {"Quillon.GetGMConfig('k')", "v"},
        {"Quillon.GetGMConfig('n')", "12"},
        {"J(Quillon.SetGMConfig('k', nil))", "0:"},
        {"Quillon.GetGMConfig('k')", "nil"},
        {"J(Quillon.SetGMConfig('e', ''))", "0:"},
        {"Quillon.GetGMConfig('e')", "nil"},
        {"Quillon.StrIsIP('')", "false"},
        {"Quillon.StrIsIP(nil)", "false"},
        {"Quillon.StrIsIP()", "false"},
        {"Quillon.StrIsIP('::1')", "true"},
        {"Quillon.StrIsIP('fe80::1:2')", "true"},
        {"Quillon.StrIsIP('127.0.0.1')", "true"},
        {"Quillon.StrIsIP('1.2.3')", "false"},
        {"Quillon.StrIsIP('256.1.1.1')", "false"},
        {"Quillon.StrIsIP('localhost')", "false"},
    });
    // `e` comes before `n` though it was set later, so the members do not stand in the order of
    // writing; the number 12 is stored as text.
    std::ifstream in(data / "gh" / "GMTool.json");
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file, R"({"e":"","n":"12"})") << "rewritten whole, without the removed member";
}

}  // namespace
}  // namespace hosttest
