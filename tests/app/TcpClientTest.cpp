/*
 * Exercises the debug link to an external tool over real loopback sockets, with the test playing
 * the tool. Load adds a TcpClient to the root object, a socket thread connects and moves bytes,
 * and the game side handles received messages as the player steps; log lines go out as JSON frames
 * once the connection stands. Because the two sides run at different speeds, the tests step frames
 * until a condition holds or a real-time deadline passes. The last part feeds a GMTcpStream by
 * hand, without any socket, to test how frames are taken apart.
 */
#include "app/TcpClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/FWDebugUtil.h"
#include "app/GMTcpStream.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Settings.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"

namespace {

namespace fs = std::filesystem;
using quillon::FWDebugUtil;
using quillon::GM_TOOL::GMTcpStream;
using quillon::GM_TOOL::TcpClient;
using testsupport::LoopbackListener;

constexpr float kFrame = 1.0f / 60.0f;

// Steps frames until `done` holds; the socket thread works in real time meanwhile.
bool StepUntil(engine::Player& player, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kNetworkWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        player.Step(kFrame);
        std::this_thread::yield();
    }
    return true;
}

std::string LogEvent(std::string_view type, std::string_view text) {
    // The ordered variant keeps the members as inserted. Frames are compared as exact text, so the
    // order event, type, text matters.
    nlohmann::ordered_json e;
    e["event"] = "log";
    e["type"] = type;
    e["text"] = text;
    return e.dump();
}

class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        // The process id keeps test processes running side by side apart, and the serial number
        // does the same for tests within one process, so no test reads another's configuration
        // file.
        dir = fs::temp_directory_path() / ("quillon-gmtool-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(dir);
        engine::Application::set_persistentDataPath(dir.string());
        quillon::AssetBundleUri::Reset();
        engine::Settings::Clear();
        // The configuration is cached in a static after it is read. Dropping it makes each test
        // read from its own directory.
        TcpClient::GMConfigData.reset();
        // The listener picks its own port, so the link has to be pointed at it before Load runs.
        TcpClient::connectPort = tool.port();
        root = engine::GameObject::Create("GameApp");
    }
    void TearDown() override {
        // The engine quits first, while the port, the settings and the directory are still those
        // of the test. Only then are the shared statics put back and the files deleted.
        player.Quit();
        TcpClient::connectPort = TcpClient::port;
        TcpClient::GMConfigData.reset();
        engine::Settings::Clear();
        quillon::AssetBundleUri::Reset();
        // With an error code remove_all reports a failure there instead of throwing, so leftovers
        // do not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Loads the link and waits until the tool has it connected.
    void Connect() {
        TcpClient::Load(root);
        ASSERT_TRUE(tool.Accept());
        ASSERT_TRUE(StepUntil(player, [] { return TcpClient::Connected(); }));
    }
    // Connects and reads the two frames every connection begins with.
    void ConnectPastTheGreeting() {
        Connect();
        std::string text;
        ASSERT_TRUE(tool.ReadFrame(text));
        ASSERT_TRUE(tool.ReadFrame(text));
    }

    LoopbackListener tool;
    engine::Player player;
    engine::GameObject* root = nullptr;
    fs::path dir;
};

TEST_F(TcpClientTest, ConnectsAnnouncesTheDeviceAndSendsOnlyLaterLines) {
    FWDebugUtil::LogNote("before the link");
    TcpClient::Load(root);
    // Lines logged before the connection stands are dropped, not queued. If either of these two
    // were kept, it would turn up among the frames compared further down.
    FWDebugUtil::LogNote("while connecting");
    ASSERT_TRUE(tool.Accept());
    ASSERT_TRUE(StepUntil(player, [] { return TcpClient::Connected(); }));

    std::string text;
    ASSERT_TRUE(tool.ReadFrame(text));
    EXPECT_EQ(text, R"({"event":"log","type":"Warning","text":"GMTool client connected"})");

    ASSERT_TRUE(tool.ReadFrame(text));
    const nlohmann::ordered_json info = nlohmann::ordered_json::parse(text);
    const std::vector<std::string> names = {"deviceModel", "deviceName", "deviceType", "deviceUniqueIdentifier",
                                            "graphicsDeviceName", "graphicsDeviceVendor", "graphicsDeviceVersion",
                                            "graphicsMemorySize", "graphicsShaderLevel", "operatingSystem",
                                            "processorCount", "processorType", "systemMemorySize"};
    // One event member and 13 names make 14. The loop then walks them in order, so a missing,
    // extra or moved member fails.
    ASSERT_EQ(info.size(), 1 + names.size());
    auto it = info.begin();
    EXPECT_EQ(it.key(), "event");
    EXPECT_EQ(*it, "SystemInfo");
    for (const std::string& name : names) {
        ++it;
        EXPECT_EQ(it.key(), "Engine.SystemInfo." + name);
        EXPECT_TRUE(it->is_string()) << name;
    }
    EXPECT_EQ(info["Engine.SystemInfo.deviceType"], "Handheld");
    // Numbers travel as text too, so the count arrives as "8" in quotes.
    EXPECT_EQ(info["Engine.SystemInfo.processorCount"], "8");

    // The next frame is the next line: nothing logged before the connection follows.
    FWDebugUtil::LogWarning("after {0}", 5);
    // The game's own log call fills in placeholders, but an engine message is passed on unchanged,
    // with {0} still in it. The Verbose prefix on the type tells the tool which of the two it came
    // from.
    engine::Debug::LogWarning("engine {0}");
    engine::Debug::Write(engine::LogType::Exception, "bad", "at here");
    const std::vector<std::string> expected = {
        LogEvent("Warning", "after 5"),
        LogEvent("VerboseWarning", "engine {0}"),
        LogEvent("VerboseError", "<UncaughtException>: bad\nStackTrack:\nat here"),
    };
    for (const std::string& e : expected) {
        ASSERT_TRUE(tool.ReadFrame(text));
        EXPECT_EQ(text, e);
    }

    // Frames from the tool are read and dropped.
    const std::vector<uint8_t> frame = testsupport::Frame(R"({"event":"cmd"})");
    ASSERT_TRUE(tool.Write(frame));
    // Gives the socket thread and the game a few frames to take the message in; an unknown command
    // must leave the link up.
    for (int i = 0; i < 10; ++i) player.Step(kFrame);
    EXPECT_TRUE(TcpClient::Connected());
}

TEST_F(TcpClientTest, ALineTooLongForAFrameIsDroppedWithOneEngineErrorLine) {
    ConnectPastTheGreeting();
    std::string text;

    testsupport::LogCapture engineLog(false);
    // One character more than the limit allows when each is counted with kBytesPerUnit bytes, so
    // the line is the shortest that must be refused.
    const std::string huge(GMTcpStream::k_pkg_data_max / GMTcpStream::kBytesPerUnit + 1, 'x');
    EXPECT_NO_THROW(FWDebugUtil::LogNote(huge));
    FWDebugUtil::LogNote("still here");

    // Exactly one line also shows that reporting the refusal does not set off a further refusal.
    ASSERT_EQ(engineLog.lines().size(), 1u) << engineLog.Dump();
    EXPECT_EQ(engineLog.lines()[0].type, engine::LogType::Error);
    EXPECT_NE(engineLog.lines()[0].text.find("TCPStream data_max : "), std::string::npos);
    // The engine's error line reaches the tool as an engine message; the long line never does.
    ASSERT_TRUE(tool.ReadFrame(text));
    EXPECT_NE(text.find("VerboseError"), std::string::npos);
    ASSERT_TRUE(tool.ReadFrame(text));
    EXPECT_EQ(text, LogEvent("Note", "still here"));
}

TEST_F(TcpClientTest, APartOverTheLimitFromTheToolClosesTheStreamWithALogLine) {
    Connect();
    testsupport::LogCapture log;
    std::vector<uint8_t> head = testsupport::Frame("");
    // The length is stored with its lowest byte first: 0x20 in byte 2 is 32 * 65536 = 2097152, the
    // largest part permitted, and the 1 in byte 0 puts it one over. The header alone is enough to
    // trigger the refusal, since no such body is ever sent.
    head[2] = 0x20;  // T = 2097152
    head[0] = 0x01;  // + 1
    ASSERT_TRUE(tool.Write(head));
    EXPECT_TRUE(StepUntil(player, [] { return !TcpClient::Connected(); }));
    EXPECT_TRUE(tool.PeerClosed());
    // The log line may only be written in a frame after the link already reads as closed, so one
    // more frame runs before it is counted.
    player.Step(kFrame);
    EXPECT_EQ(log.Count("GMTool link closed: the tool sent a frame part of 2097153 bytes, more than 2097152"), 1)
        << log.Dump();
    // Lines are dropped from now on, and no reconnect follows by itself.
    FWDebugUtil::LogNote("dropped");
    for (int i = 0; i < 10; ++i) player.Step(kFrame);
    EXPECT_FALSE(TcpClient::Connected());
}

TEST_F(TcpClientTest, AFloodFromTheToolWaitsInTheSocketWhileTheGameHoldsWhatItMayTake) {
    Connect();
    // 24 MiB of empty frames: three million messages, some 200 MB if all were taken at once.
    const std::vector<uint8_t> empty = testsupport::Frame("");
    std::vector<uint8_t> flood;
    // The capacity is the target of the fill loop below, so this must come first; without it the
    // loop would have nothing to fill.
    flood.reserve(24 << 20);
    while (flood.size() < flood.capacity()) flood.insert(flood.end(), empty.begin(), empty.end());
    size_t sent = tool.WriteSome(flood, 300);
    // No frame has been stepped since the flood began, so nothing was drained. The link must stop
    // reading at its own limit, which fills the socket buffers and leaves the tool unable to send
    // the rest.
    EXPECT_LT(sent, flood.size()) << "the link read it all while the game took nothing";
    // Each frame drains what waits, and the link reads on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(6 * testsupport::kNetworkWaitMs);
    while (sent < flood.size() && std::chrono::steady_clock::now() < deadline) {
        player.Step(kFrame);
        // Continues from the first byte not yet accepted, so frames are never cut or repeated even
        // when a write ends in the middle of one.
        sent += tool.WriteSome(std::span(flood).subspan(sent), 2);
    }
    EXPECT_EQ(sent, flood.size());
    player.Step(kFrame);
    EXPECT_TRUE(TcpClient::Connected());
}

TEST_F(TcpClientTest, AToolThatDoesNotReadCostsTheOldestLinesAndIsToldHowMany) {
    ConnectPastTheGreeting();
    // 20 MB of lines, more than the sockets and the link hold together.
    constexpr int kLines = 20000;
    const std::string pad(1000, 'p');
    // No frame is read during this loop, so the queue has to overflow. Logging must not block the
    // game while that happens.
    for (int i = 0; i < kLines; ++i) FWDebugUtil::LogNote("line {0} {1}", i, pad);

    std::string text;
    int received = 0, dropped = 0, last = -1;
    int gap = 0;  // lines the notes since the last line said were dropped
    // Ends at the last line logged, which therefore has to survive: it is the old lines that make
    // way for new ones.
    while (last < kLines - 1) {
        ASSERT_TRUE(tool.ReadFrame(text)) << "after line " << last;
        const nlohmann::json e = nlohmann::json::parse(text);
        const std::string line = e["text"];
        if (line.starts_with("GMTool link: ")) {
            EXPECT_EQ(e["type"], "Warning");
            // The prefix "GMTool link: " is 13 characters long, and stoul stops at the first
            // character that is not a digit. The comparison after it then checks the whole
            // wording.
            const size_t n = std::stoul(line.substr(13));
            EXPECT_EQ(line, "GMTool link: " + std::to_string(n) + " log lines dropped while the tool did not read");
            dropped += static_cast<int>(n);
            gap += static_cast<int>(n);
            continue;
        }
        const int i = std::stoi(line.substr(5));
        ASSERT_EQ(i, last + 1 + gap) << "in the order logged, a note in the place of each gap";
        gap = 0;
        last = i;
        ++received;
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(received + dropped, kLines) << "every line arrived or was counted";
}

TEST_F(TcpClientTest, AFailedFirstAttemptIsSilentAndAReconnectRetriesEveryFiveSeconds) {
    // Nothing listens on this port, so the attempt is refused quickly instead of waiting for a
    // timeout.
    TcpClient::connectPort = testsupport::ClosedLoopbackPort();
    testsupport::LogCapture log;
    TcpClient::Load(root);
    TcpClient* first = TcpClient::instance;
    ASSERT_TRUE(StepUntil(player, [&] { return !first->m_connection; }));
    // A failed first attempt leaves the component in place without a connection. It neither
    // retries nor logs, so running without a tool costs nothing.
    EXPECT_EQ(TcpClient::instance, first);
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    // A reconnect hands over to a fresh component that waits 5 s before its attempt.
    TcpClient::ReconnectServer("127.0.0.1");
    TcpClient* second = TcpClient::instance;
    EXPECT_NE(second, first);
    // 49 steps of 0.1 s make 4.9 s, just short of the wait. The two steps after the check pass the
    // 5 s mark with room for rounding in the summed time.
    for (int i = 0; i < 49; ++i) player.Step(0.1f);
    EXPECT_EQ(second->m_connection, nullptr);
    player.Step(0.1f);
    player.Step(0.1f);
    ASSERT_NE(second->m_connection, nullptr);
    // Refused: yet another component takes over and waits again.
    ASSERT_TRUE(StepUntil(player, [&] { return TcpClient::instance != second; }));
    EXPECT_EQ(TcpClient::instance->m_connection, nullptr);
    // The replacement knows it is not a first attempt, which is what makes it wait and retry where
    // the first component gave up.
    EXPECT_FALSE(TcpClient::instance->m_ByConnectFirst);
    std::vector<TcpClient*> links;
    root->GetComponents(links);
    // Each handover must remove the component it replaces, or every retry would leave another one
    // on the root object.
    EXPECT_EQ(links.size(), 1u);
}

TEST_F(TcpClientTest, ConfigurationReadsSavesAndRemovesMembers) {
    fs::create_directories(dir / "gh");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before LoadConfig opens it.
    std::ofstream(dir / "gh" / "GMTool.json") << R"({"server_ip": "10.1.2.3", "other": ""})";
    EXPECT_EQ(TcpClient::LoadConfig("server_ip"), "10.1.2.3");
    EXPECT_EQ(TcpClient::LoadConfig("other"), std::nullopt);

    // Saving no value removes the member. The cache is dropped afterwards, so the next reads show
    // what was written to the file and not what was held in memory.
    TcpClient::SaveConfig("server_ip", std::nullopt);
    TcpClient::SaveConfig("name", "tool");
    TcpClient::GMConfigData.reset();
    EXPECT_EQ(TcpClient::LoadConfig("server_ip"), std::nullopt);
    EXPECT_EQ(TcpClient::LoadConfig("name"), "tool");

    // Without the member the link uses the built-in address, which is a setting.
    TcpClient::Load(root);
    EXPECT_EQ(TcpClient::instance->ServerIP, "127.0.0.1");
    TcpClient::DisconnectServer();
    // The frame lets the disconnected component go before Load is called again; the next one must
    // pick up the changed setting.
    player.Step(kFrame);
    engine::Settings::Override("gmtool_server_ip", "127.0.0.2");
    TcpClient::Load(root);
    EXPECT_EQ(TcpClient::instance->ServerIP, "127.0.0.2");

    // A file that is not an object of texts counts as empty.
    std::ofstream(dir / "gh" / "GMTool.json") << R"({"server_ip": 7})";
    TcpClient::GMConfigData.reset();
    EXPECT_EQ(TcpClient::LoadConfig("server_ip"), std::nullopt);
}

TEST_F(TcpClientTest, OnlyLoopbackAndTheSettingsAddressAreConnectedUnlessAnyAddressIsOn) {
    struct Case {
        const char* ip;
        bool allowed;
    };
    const Case plain[] = {{"127.0.0.1", true}, {"127.255.0.9", true}, {"10.1.2.3", false}, {"128.0.0.1", false},
                          {"0.0.0.0", false}, {"::1", false}, {"not-ip", false}};
    for (const Case& c : plain) EXPECT_EQ(TcpClient::IsAllowedAddress(c.ip), c.allowed) << c.ip;
    engine::Settings::Override("gmtool_server_ip", "10.1.2.3");
    EXPECT_TRUE(TcpClient::IsAllowedAddress("10.1.2.3"));
    EXPECT_FALSE(TcpClient::IsAllowedAddress("10.1.2.4"));
    engine::Settings::Override("dev_gm_any_address", "true");
    EXPECT_TRUE(TcpClient::IsAllowedAddress("10.1.2.4"));
    EXPECT_FALSE(TcpClient::IsAllowedAddress("::1")) << "the link speaks IPv4 only";
    // With the overrides gone, the address written to the file next is permitted by nothing, so
    // the refusal is not hidden by an earlier setting.
    engine::Settings::Clear();

    // A configured address is refused like any other: a warning, and nothing connects.
    fs::create_directories(dir / "gh");
    std::ofstream(dir / "gh" / "GMTool.json") << R"({"server_ip": "10.1.2.3"})";
    testsupport::LogCapture log;
    TcpClient::Load(root);
    // The component exists even though its address was refused. Only the connection is missing.
    ASSERT_NE(TcpClient::instance, nullptr);
    EXPECT_EQ(TcpClient::instance->m_connection, nullptr);
    EXPECT_TRUE(log.Has("GMTool link: 10.1.2.3 is neither a loopback address nor gmtool_server_ip, not connected "
                        "(dev_gm_any_address is off)"))
        << log.Dump();

    // An IPv6 address is named and not connected, after the reconnect's wait too.
    TcpClient::ReconnectServer("::1");
    TcpClient* next = TcpClient::instance;
    // 60 steps make 6 s, longer than the 5 s wait, so the attempt was due. The unchanged instance
    // shows that a refused address starts no cycle of retries.
    for (int i = 0; i < 60; ++i) player.Step(0.1f);
    EXPECT_EQ(TcpClient::instance, next);
    EXPECT_EQ(next->m_connection, nullptr);
    EXPECT_TRUE(log.Has("GMTool link: ::1 is an IPv6 address, not connected")) << log.Dump();
}

// The receive side, fed by hand as the socket would fill it.
class GMTcpStreamTest : public ::testing::Test {
protected:
    // Follows the order the socket side uses: ask for room, fill it from the front, then report
    // how many bytes arrived. Bytes beyond the offered room would be written outside the buffer,
    // hence the check.
    void Feed(std::span<const uint8_t> bytes) {
        const std::span<uint8_t> room = stream.ReceiveRoom();
        ASSERT_LE(bytes.size(), room.size());
        std::copy(bytes.begin(), bytes.end(), room.begin());
        stream.DoRecv(bytes.size());
    }
    // Peek moves the next complete message into TopMsg, so each one is copied before the following
    // call replaces it. The loop ends when only an incomplete frame, or nothing, is left.
    std::vector<quillon::GM_TOOL::TcpMessage> Drain() {
        std::vector<quillon::GM_TOOL::TcpMessage> out;
        while (stream.Peek() && stream.TopMsg) out.push_back(*stream.TopMsg);
        return out;
    }
    // There is no connection behind the stream; these tests use its receiving side alone.
    GMTcpStream stream{nullptr};
};

TEST_F(GMTcpStreamTest, FramesAreTakenApartWhateverTheirPieces) {
    const std::vector<uint8_t> data = {1, 2, 3};
    std::vector<uint8_t> bytes = testsupport::Frame(R"({"event":"a"})");
    const std::vector<uint8_t> empty = testsupport::Frame("");
    const std::vector<uint8_t> withData = testsupport::Frame(R"({"event":"c"})", data);
    bytes.insert(bytes.end(), empty.begin(), empty.end());
    // Five bytes are fewer than the 8-byte header, so the cut falls inside the lengths themselves
    // and the stream must wait before it can know the size.
    bytes.insert(bytes.end(), withData.begin(), withData.begin() + 5);
    Feed(bytes);  // two whole frames and 5 bytes of the third
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, R"({"event":"a"})");
    EXPECT_TRUE(messages[0].data.empty());
    // An empty frame is still a message, and it must not end the draining early or be skipped.
    EXPECT_EQ(messages[1].text, "");
    Feed(std::span(withData).subspan(5));
    messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, R"({"event":"c"})");
    EXPECT_EQ(messages[0].data, data);
}

TEST_F(GMTcpStreamTest, AFrameLargerThanTheBufferIsQueuedOnceWhenWhole) {
    std::string text = R"({"event":"big","pad":")";
    // Leaves room for the two closing characters, so the finished text is exactly 3000 bytes. With
    // 2992 bytes of data and the 8-byte header the frame comes to 6000.
    text += std::string(3000 - text.size() - 2, 'p');
    text += "\"}";
    const std::vector<uint8_t> data(2992, 7);
    const std::vector<uint8_t> frame = testsupport::Frame(text, data);
    ASSERT_EQ(frame.size(), 6000u);
    for (size_t at = 0; at < frame.size(); at += 1000) {
        // Checked before each piece, so up to 5000 bytes have arrived without a message appearing.
        // Only the sixth piece completes it.
        EXPECT_TRUE(Drain().empty()) << at;
        Feed(std::span(frame).subspan(at, 1000));
    }
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].data, data);
    // Back to the normal buffer.
    Feed(testsupport::Frame("x"));
    EXPECT_EQ(Drain().size(), 1u);
}

}  // namespace
