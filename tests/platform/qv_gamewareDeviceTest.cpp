#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BridgeFixture.h"
#include "engine/Application.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"

namespace platformtest {
namespace {

using engine::SystemLanguage;
using host::HostActivity;
using host::IpAddress;
using host::NameResolver;
using quillon::qv_gameware;

// A UDP socket of the test on 127.0.0.1, on a port the system picks.
class UdpPeer {
public:
    // The zeroed address leaves the port at 0, which lets the system choose; getsockname then
    // reads back the chosen port. It is stored in host byte order.
    UdpPeer() {
        mFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &size);
        mPort = ntohs(a.sin_port);
    }
    ~UdpPeer() { ::close(mFd); }
    uint16_t port() const { return mPort; }
    std::string address() const { return "127.0.0.1:" + std::to_string(mPort); }
    // The next datagram within `ms`, with its sender; false when none came.
    bool Receive(std::string& data, sockaddr_in& from, int ms) const {
        // Polling first bounds the wait, since recvfrom alone would block. With ms at 0 it just
        // takes what is already queued. A timeout and an error both count as no datagram.
        pollfd p{mFd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        // Datagrams in these tests are a few bytes long; anything beyond 64 would be cut off.
        char buffer[64];
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(mFd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) return false;
        data.assign(buffer, static_cast<size_t>(n));
        return true;
    }
    void SendTo(const sockaddr_in& to, std::string_view data) const {
        ::sendto(mFd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int mFd = -1;
    uint16_t mPort = 0;
};

// The steady clock does not jump when the system time is changed, so the measured span is
// reliable.
int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

using DeviceIdTest = BridgeTest;

// Codes are a fixed mix of two and three letters, so the table pins each one. Estonian and Unknown
// show the fallback to English.
TEST_F(DeviceIdTest, LanguageCodesFollowTheSystemLanguageAndAskTheHostForChinese) {
    Bridge();
    struct Case {
        SystemLanguage language;
        const char* code;
    };
    const Case cases[] = {
        {SystemLanguage::Czech, "cs"},     {SystemLanguage::Danish, "dan"},    {SystemLanguage::Dutch, "nl"},
        {SystemLanguage::Finnish, "fin"},  {SystemLanguage::French, "fra"},    {SystemLanguage::German, "de"},
        {SystemLanguage::Greek, "el"},     {SystemLanguage::Hungarian, "hu"},  {SystemLanguage::Italian, "it"},
        {SystemLanguage::Japanese, "jp"},  {SystemLanguage::Korean, "kor"},    {SystemLanguage::Polish, "pl"},
        {SystemLanguage::Portuguese, "pt"}, {SystemLanguage::Romanian, "rom"}, {SystemLanguage::Russian, "ru"},
        {SystemLanguage::Spanish, "spa"},  {SystemLanguage::Swedish, "swe"},   {SystemLanguage::Thai, "th"},
        {SystemLanguage::Arabic, "ara"},   {SystemLanguage::Estonian, "en"},   {SystemLanguage::English, "en"},
        {SystemLanguage::Unknown, "en"},
    };
    for (const Case& c : cases) {
        engine::Application::set_systemLanguage(c.language);
        EXPECT_EQ(qv_gameware::GetSystemLanguage(), c.language);
        EXPECT_EQ(qv_gameware::GetCurLang(), c.code) << static_cast<int>(c.language);
    }
    EXPECT_TRUE(HostActivity::commands().empty()) << "only Chinese asks the host";
    for (SystemLanguage chinese :
         {SystemLanguage::Chinese, SystemLanguage::ChineseSimplified, SystemLanguage::ChineseTraditional}) {
        engine::Application::set_systemLanguage(chinese);
        // The host's answer picks the script: 1 gives zh and 0 gives cht, whichever of the three
        // Chinese values the system reports.
        HostActivity::commandResults["isCN"] = 1;
        EXPECT_EQ(qv_gameware::GetCurLang(), "zh");
        HostActivity::commandResults["isCN"] = 0;
        EXPECT_EQ(qv_gameware::GetCurLang(), "cht");
    }
    // Three languages with two calls each make six commands, so the answer is not cached between
    // calls.
    EXPECT_EQ(HostActivity::commands(), std::vector<std::string>(6, "isCN|")) << "asked on every call";
    // The language is static state; this keeps the last Chinese value from outliving the test.
    engine::Application::set_systemLanguage(SystemLanguage::English);
}

TEST_F(DeviceIdTest, DeviceIdsAndAddressTextsComeOutAsTheyShould) {
    HostActivity::deviceId = "pseudo";
    HostActivity::adId = "ad-1";
    EXPECT_EQ(qv_gameware::DeviceIdForAds(), "pseudo");
    // The prefix tells the source of the id: 1 for the advertising id, 3 for the device id used
    // when the former is empty.
    EXPECT_EQ(qv_gameware::DeviceIMEI(), "1-ad-1");
    HostActivity::adId = "";
    EXPECT_EQ(qv_gameware::DeviceIMEI(), "3-pseudo");

    // The lowest byte is printed first: 0x7F, 0x00, 0x00, 0x01 gives 127.0.0.1.
    EXPECT_EQ(qv_gameware::IPToStr(0x0100007F), "127.0.0.1");
    EXPECT_EQ(qv_gameware::IPToStr(0xFFFFFFFF), "255.255.255.255");
    // The two bytes are swapped, as on a little-endian machine.
    EXPECT_EQ(qv_gameware::NToH(0x1234), 0x3412);
    // Address literals of both families come back unchanged.
    EXPECT_EQ(qv_gameware::gethostip("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(qv_gameware::gethostip("::1"), "::1");
    // The IPv6 address is listed first to show that it is passed over, not returned.
    NameResolver::Fix("game.test", {IpAddress::Parse("::2").value(), IpAddress::V4(10, 0, 0, 7)});
    EXPECT_EQ(qv_gameware::gethostip("game.test"), "10.0.0.7") << "the first IPv4 address";
    NameResolver::Fix("six.test", {IpAddress::Parse("::2").value()});
    // A name with IPv6 addresses alone gives an empty text, while a name with no address at all
    // throws.
    EXPECT_EQ(qv_gameware::gethostip("six.test"), "");
    NameResolver::Fix("none.test", {});
    EXPECT_THROW(qv_gameware::gethostip("none.test"), std::runtime_error);
}

using LookupTest = BridgeTest;

TEST_F(LookupTest, ALookupPicksAnyAddressOfTheNameAndALateAnswerChangesNothing) {
    const std::vector<IpAddress> three{IpAddress::V4(10, 0, 0, 1), IpAddress::V4(10, 0, 0, 2),
                                       IpAddress::V4(10, 0, 0, 3)};
    NameResolver::Fix("three.test", three);
    testsupport::LogCapture log;
    std::set<std::string> seen;
    // The pick is random, so the loop runs until all three were seen. With an even pick, missing a
    // given one in 200 tries has a chance of (2/3)^200, about 6e-36.
    for (int i = 0; i < 200 && seen.size() < 3; ++i) {
        const std::string text = qv_gameware::GetIPFromHost("three.test");
        seen.insert(text);
        // Each lookup also publishes its result in two shared statics, as text and as address;
        // they must agree with the returned value.
        EXPECT_EQ(qv_gameware::g_szPingRst, text);
        ASSERT_TRUE(qv_gameware::g_vIPAddress.has_value());
        EXPECT_EQ(qv_gameware::g_vIPAddress->ToString(), text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_TRUE(log.Has("dns rst diff: ")) << log.Dump();
    EXPECT_EQ(qv_gameware::GetAddressFromHost("three.test")->v6, false);

    // A name that cannot be looked up gives nothing at once, without the line.
    log.Clear();
    EXPECT_EQ(qv_gameware::GetIPFromHost(""), "");
    EXPECT_EQ(qv_gameware::GetIPFromHost("a b"), "");
    EXPECT_FALSE(log.Has("dns rst diff"));

    // Slower than the wait: nothing, and its answer when it comes touches nothing.
    qv_gameware::nLookupWaitMs = 20;
    NameResolver::Fix("slow.test", {IpAddress::V4(10, 9, 9, 9)}, true);
    EXPECT_EQ(qv_gameware::GetIPFromHost("slow.test"), "");
    EXPECT_FALSE(qv_gameware::g_vIPAddress.has_value());
    NameResolver::ReleaseHeld();
    // Waiting for the resolver to go idle makes sure that the late answer has arrived; without it
    // the checks below could pass too early.
    NameResolver::WaitIdle();
    EXPECT_EQ(qv_gameware::g_szPingRst, "");
    EXPECT_FALSE(qv_gameware::g_vIPAddress.has_value());
    // The log was cleared before the two bad names, so the one line comes from the lookup that
    // timed out.
    EXPECT_EQ(log.Count("dns rst diff: "), 1);
    EXPECT_EQ(qv_gameware::GetIPFromHost("three.test").rfind("10.0.0.", 0), 0u) << "the next lookup is its own";
}

using ProbeTest = BridgeTest;

TEST_F(ProbeTest, TheUdpProbeTimesTheFirstReplyFromItsPeerOnly) {
    // Without a colon the probe returns -1, but a port that is empty or not a number throws.
    EXPECT_EQ(qv_gameware::MyPingByUDP("nocolon", 100), -1);
    EXPECT_THROW(qv_gameware::MyPingByUDP("h:x", 100), std::invalid_argument);
    EXPECT_THROW(qv_gameware::MyPingByUDP("127.0.0.1:", 100), std::invalid_argument);

    {  // An echo responder.
        UdpPeer echo;
        // The probe blocks its caller, so the reply has to come from another thread.
        std::thread responder([&echo] {
            std::string data;
            sockaddr_in from{};
            if (echo.Receive(data, from, testsupport::kNetworkWaitMs)) echo.SendTo(from, "ok");
        });
        const int32_t ms = qv_gameware::MyPingByUDP(echo.address(), 3000);
        // Join before the block ends: the thread uses the socket by reference, and destroying a
        // joinable thread ends the program.
        responder.join();
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 3000);
    }
    {  // A listener that never answers: every "req" arrives, and the probe gives up in time.
        UdpPeer silent;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(qv_gameware::MyPingByUDP(silent.address(), 100), -1);
        const int64_t took = MsSince(start);
        EXPECT_GE(took, 100);
        EXPECT_LT(took, 2000);
        int received = 0;
        std::string data;
        sockaddr_in from{};
        // The probe has returned and its datagrams are queued on the loopback socket, so a wait of
        // 0 is enough to drain them.
        while (silent.Receive(data, from, 0)) {
            EXPECT_EQ(data, "req");
            ++received;
        }
        // One probe sends five requests in all, even when none is answered.
        EXPECT_EQ(received, 5);
    }
    {  // A reply from another port is no reply from the peer.
        UdpPeer target;
        UdpPeer other;
        std::thread responder([&] {
            std::string data;
            sockaddr_in from{};
            // The request arrives at target, but the answer leaves from other and so carries a
            // different source port. A probe that took it would return a time instead of -1.
            if (target.Receive(data, from, testsupport::kNetworkWaitMs)) other.SendTo(from, "ok");
        });
        EXPECT_EQ(qv_gameware::MyPingByUDP(target.address(), 150), -1);
        responder.join();
    }
}

TEST_F(ProbeTest, TheEchoRequestIsThirtyTwoBytesWithItsChecksum) {
    qv_gameware::IcmpPacket packet;
    packet.Type = 8;
    packet.Identifier = 45;
    // The 8 header bytes and 24 data bytes make the 32 bytes asked for below.
    packet.Data.assign(24, 0x23);
    std::array<uint8_t, 32> bytes{};
    ASSERT_EQ(qv_gameware::Serialize(packet, bytes, 32, 24), 32);
    EXPECT_EQ(bytes[0], 8);
    // The identifier 45 is 0x2D and is written low byte first.
    EXPECT_EQ(bytes[4], 0x2D);
    EXPECT_EQ(bytes[5], 0x00);
    std::array<uint16_t, 16> words{};
    const auto toWords = [&] {
        // Words are built low byte first by hand, so the sum does not depend on the byte order of
        // the machine.
        for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    };
    toWords();
    // The field is still 0 here. The words 0x0008 and 0x002D and twelve times 0x2323 add up to
    // 0x1A5D9; folding the carry gives 0xA5DA, and its complement is 0x5A25, stored as 25 5A.
    packet.CheckSum = qv_gameware::checksum(words, 16);
    ASSERT_EQ(qv_gameware::Serialize(packet, bytes, 32, 24), 32);
    EXPECT_EQ(bytes[2], 0x25);
    EXPECT_EQ(bytes[3], 0x5A);
    toWords();
    // Now the sum includes the field: 0xA5DA plus 0x5A25 is 0xFFFF, whose complement is 0.
    EXPECT_EQ(qv_gameware::checksum(words, 16), 0) << "a packet with its checksum checks to 0";

    // The size must equal header plus data, and 31 is not 8 plus 24.
    EXPECT_EQ(qv_gameware::Serialize(packet, bytes, 31, 24), -1);
    std::array<uint8_t, 16> small{};
    EXPECT_EQ(qv_gameware::Serialize(packet, small, 32, 24), -1) << "never written past the buffer";
    // The first byte is already written when the call fails, so after -1 the buffer may hold part
    // of a packet.
    EXPECT_EQ(small[0], 8);
    EXPECT_EQ(qv_gameware::Serialize(packet, bytes, 40, 32), -1) << "more data than the packet holds";
    // The count is cut to the 16 words of the span, hence the same 0 as before.
    EXPECT_EQ(qv_gameware::checksum(words, 99), 0) << "at most the words there are";
}

TEST_F(ProbeTest, IcmpProbesGiveANegativeCodeWithoutTheirPrivilege) {
    // Turning the flag off makes the failure certain even where the process could open the socket.
    host::IcmpSocket::privileged = false;
    EXPECT_LT(qv_gameware::MyPing("127.0.0.1", 100), 0);
    EXPECT_LT(qv_gameware::Ping("127.0.0.1", 100), 0);
    host::IcmpSocket::privileged = true;
    host::IcmpSocket probe;
    std::string error;
    // The real probes below are checked just where the socket opens; elsewhere the test ends here
    // and passes.
    if (!probe.Open(100, error)) return;  // the test runs without the privilege itself
    probe.Close();
    // With it, the loopback answers both.
    EXPECT_GE(qv_gameware::MyPing("127.0.0.1", 2000), 0);
    EXPECT_GE(qv_gameware::Ping("127.0.0.1", 2000), 0);
    EXPECT_EQ(qv_gameware::Ping("not-an-address", 100), -1);
}

}  // namespace
}  // namespace platformtest
