// Device ids, language codes, name lookups and network probes of the utility toolkit.
// The probes block their caller and time themselves on the real monotonic clock: a
// stepped game clock does not move while they wait.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "engine/Random.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"
#include "host/IcmpSocket.h"
#include "host/UdpSocket.h"
#include "platform/iap.h"
#include "platform/qv_gameware.h"

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;
using engine::SystemLanguage;

constexpr int kUdpProbes = 5;
constexpr std::array<uint8_t, 3> kUdpProbe{'r', 'e', 'q'};
constexpr std::array<uint8_t, 3> kEchoData{'i', 'e', 'p'};
// Eight header bytes plus kEchoDataSize. Serialize returns -1 unless the sizes agree, and the
// total must stay even because MyPing sums the request as 16-bit words.
constexpr int32_t kEchoSize = 32;
constexpr int32_t kEchoDataSize = 24;
constexpr uint8_t kEchoFill = 0x23;
constexpr uint16_t kEchoIdentifier = 45;
constexpr size_t kReplyBuffer = 256;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct Language {
    SystemLanguage language;
    std::string_view code;
};

// Scanned in order by GetCurLang. The Chinese settings are left out because their code is chosen
// at run time, and a language missing here comes back as "en".
constexpr Language kCodes[] = {
    {SystemLanguage::Czech, "cs"},      {SystemLanguage::Danish, "dan"},  {SystemLanguage::Dutch, "nl"},
    {SystemLanguage::Finnish, "fin"},   {SystemLanguage::French, "fra"},  {SystemLanguage::German, "de"},
    {SystemLanguage::Greek, "el"},      {SystemLanguage::Hungarian, "hu"}, {SystemLanguage::Italian, "it"},
    {SystemLanguage::Japanese, "jp"},   {SystemLanguage::Korean, "kor"},  {SystemLanguage::Polish, "pl"},
    {SystemLanguage::Portuguese, "pt"}, {SystemLanguage::Romanian, "rom"}, {SystemLanguage::Russian, "ru"},
    {SystemLanguage::Spanish, "spa"},   {SystemLanguage::Swedish, "swe"}, {SystemLanguage::Thai, "th"},
    {SystemLanguage::Arabic, "ara"},
};

// The lookup's answer, shared with its completion, which may come after the caller
// stopped waiting and touches nothing else.
struct Answer {
    std::mutex lock;
    std::condition_variable done;
    // Tells a lookup that ended with no addresses from one still running, and keeps a spurious
    // wakeup from ending the wait.
    bool finished = false;
    std::vector<host::IpAddress> addresses;
};

// Blocks for at most nLookupWaitMs and returns one of the found addresses, picked at random. The
// shared g_vIPAddress and g_szPingRst are cleared first, so after a refused, late or empty lookup
// they hold nothing rather than the previous host's answer.
std::optional<host::IpAddress> LookupWithWait(std::string_view name) {
    qv_gameware::g_vIPAddress.reset();
    qv_gameware::g_szPingRst.clear();
    const Clock::time_point start = Clock::now();
    qv_gameware::g_nPingStartTick = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count());
    auto answer = std::make_shared<Answer>();
    // The completion holds its own shared_ptr by value, so the answer outlives this function when
    // the wait runs out first. Capturing by reference would leave a late completion writing to a
    // dead stack frame.
    const bool begun = host::NameResolver::BeginLookup(name, [answer](std::vector<host::IpAddress> addresses) {
        std::lock_guard guard(answer->lock);
        answer->addresses = std::move(addresses);
        answer->finished = true;
        answer->done.notify_all();
    });
    if (!begun) return std::nullopt;
    std::vector<host::IpAddress> found;
    {
        std::unique_lock guard(answer->lock);
        // A negative setting counts as zero, which accepts only an answer that is already in.
        const auto wait = std::chrono::milliseconds(std::max(qv_gameware::nLookupWaitMs, 0));
        // The addresses are copied while the lock is held, since the completion writes them under
        // the same lock. On a timeout the list stays empty and the code below treats it like a
        // name without addresses.
        if (answer->done.wait_for(guard, wait, [&] { return answer->finished; })) found = answer->addresses;
    }
    if (!found.empty()) {
        qv_gameware::g_vIPAddress = found[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(found.size())))];
        qv_gameware::g_szPingRst = qv_gameware::g_vIPAddress->ToString();
    }
    FWDebugUtil::LogNote("dns rst diff: {0},{1}", MsSince(start), qv_gameware::g_szPingRst);
    return qv_gameware::g_vIPAddress;
}

// The exception object only carries the text to the log. Nothing is thrown, so the probes go on to
// return their own failure codes.
void LogFailure(const std::string& error) { FWDebugUtil::Exception(std::runtime_error(error)); }

// An echo reply (type 0) with our identifier, past the IP header of a raw datagram.
bool IsOurEchoReply(std::span<const uint8_t> datagram) {
    if (datagram.empty()) return false;
    // The low four bits of the first byte give the IP header length in 32-bit words: 0x45 gives 5,
    // hence 20 bytes. A length under 20 is malformed, and 8 more bytes are needed for the ICMP
    // header read below.
    const size_t header = static_cast<size_t>(datagram[0] & 0x0F) * 4;
    if (header < 20 || datagram.size() < header + 8) return false;
    const uint8_t* icmp = datagram.data() + header;
    // The identifier is compared low byte first, the order Serialize writes it in: 45 is the bytes
    // 45, 0. The type test drops our own request, which has type 8.
    return icmp[0] == 0 && icmp[4] == (kEchoIdentifier & 0xFF) && icmp[5] == (kEchoIdentifier >> 8);
}

}  // namespace

// ---- Device ids and language ------------------------------------------------------------

const std::string& qv_gameware::GetDeviceID() { return iap::device_id; }

std::string qv_gameware::DeviceIdForAds() {
    return host::HostActivity::CallString(std::string(host::methods::kGetUniquePsuedoID));
}

// The prefix records where the id came from: "1-" for the advertising id, "3-" for the
// DeviceIdForAds fallback used when that id is empty.
std::string qv_gameware::DeviceIMEI() {
    const std::string adId = host::HostActivity::CallString(std::string(host::methods::kGetAdID));
    return adId.empty() ? "3-" + DeviceIdForAds() : "1-" + adId;
}

std::string qv_gameware::GetCurLang() {
    const SystemLanguage language = GetSystemLanguage();
    if (language == SystemLanguage::Chinese || language == SystemLanguage::ChineseSimplified ||
        language == SystemLanguage::ChineseTraditional) {
        iap* bridge = iap::instance();
        // All three Chinese settings take this path, so the bridge's answer decides between the
        // codes and not the system's script variant. With no bridge the result is "cht".
        return bridge && bridge->do_cmd(host::commands::kIsCN, "") != 0 ? "zh" : "cht";
    }
    for (const Language& l : kCodes) {
        if (l.language == language) return std::string(l.code);
    }
    return "en";
}

// ---- Names and addresses ----------------------------------------------------------------

std::string qv_gameware::GetIPFromHost(std::string_view host) {
    const auto address = LookupWithWait(host);
    return address ? address->ToString() : std::string();
}

std::optional<host::IpAddress> qv_gameware::GetAddressFromHost(std::string_view host) { return LookupWithWait(host); }

// An address literal comes back unchanged, IPv6 included, while a name gives its first IPv4
// address or an empty string. This path does not use LookupWithWait, so nLookupWaitMs does not
// bound it.
std::string qv_gameware::gethostip(std::string_view szHost) {
    if (host::IpAddress::Parse(szHost)) return std::string(szHost);
    for (const host::IpAddress& a : host::NameResolver::Lookup(szHost)) {
        if (!a.v6) return a.ToString();
    }
    return "";
}

std::string qv_gameware::IPToStr(uint32_t nIP) {
    return std::to_string(nIP & 0xFF) + "." + std::to_string((nIP >> 8) & 0xFF) + "." +
           std::to_string((nIP >> 16) & 0xFF) + "." + std::to_string(nIP >> 24);
}

// ---- Probes -----------------------------------------------------------------------------

int32_t qv_gameware::MyPingByUDP(std::string_view host, int32_t timeout) {
    std::string_view name;
    int32_t port = 0;
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        const std::string_view text = host.substr(colon + 1);
        // The whole text must be consumed: "80x" stops at the x and throws, as does a number too
        // large for int32_t. "70000" and "-1" parse here and are turned away by the range check
        // below, which logs and returns -1.
        const auto r = std::from_chars(text.data(), text.data() + text.size(), port);
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
            throw std::invalid_argument("MyPingByUDP: the port is not a number: " + std::string(text));
        }
    }
    const auto address = GetAddressFromHost(name);
    if (!address) return -1;
    if (port < 0 || port > 65535) {
        LogFailure("MyPingByUDP: port out of range: " + std::to_string(port));
        return -1;
    }
    host::UdpSocket socket;
    std::string error;
    if (!socket.Open(*address, static_cast<uint16_t>(port), error)) {
        LogFailure(error);
        return -1;
    }
    // Started after the lookup and the open, so neither counts toward the result or the timeout.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kUdpProbes; ++i) {
        if (!socket.Send(kUdpProbe, error)) {
            LogFailure(error);
            // A failed send ends the burst but not the probe: probes already sent may still be
            // answered, so the wait below runs anyway.
            break;
        }
    }
    int32_t result = -1;
    for (;;) {
        const int64_t elapsed = MsSince(start);
        if (elapsed > timeout) break;
        if (socket.Available() > 0) {
            result = static_cast<int32_t>(elapsed);
            break;
        }
        // An empty datagram or a refusal is not a reply: dropped, so the wait goes on.
        if (socket.Wait(static_cast<int>(timeout - elapsed + 1)) && socket.Available() <= 0) socket.Discard();
    }
    socket.Close();
    return result;
}

// Accepts an IPv4 literal only. Names are not resolved and give -1, the same result as an echo
// without a reply.
int32_t qv_gameware::Ping(std::string_view ip, int32_t timeout) {
    const auto address = host::IpAddress::Parse(ip);
    if (!address || address->v6) return -1;
    const host::IcmpSocket::EchoReply reply = host::IcmpSocket::Echo(*address, timeout, kEchoData, true);
    return reply.success ? static_cast<int32_t>(reply.roundtripMs) : -1;
}

// Each negative result names the stage that failed: -1 the socket or the lookup, -2 and -3 the two
// serializations, -4 the send, -5 the receive, -6 the timeout. Zero or more is the round trip in
// milliseconds.
int32_t qv_gameware::MyPing(std::string_view host, int32_t timeout) {
    host::IcmpSocket socket;
    std::string error;
    if (!socket.Open(timeout, error)) {
        LogFailure(error);
        return -1;
    }
    std::optional<host::IpAddress> to;
    // A lookup that throws is handled like one without an IPv4 address: `to` stays empty and the
    // result is -1.
    try {
        for (const host::IpAddress& a : host::NameResolver::Lookup(host)) {
            if (!a.v6) {
                to = a;
                break;
            }
        }
    } catch (const std::runtime_error&) {
    }
    if (!to) return -1;

    IcmpPacket packet;
    packet.Type = 8;
    packet.Identifier = kEchoIdentifier;
    packet.Data.assign(kEchoDataSize, kEchoFill);
    std::array<uint8_t, kEchoSize> bytes{};
    // The checksum is defined over the packet with its own field zero, so the packet is serialized
    // once to be summed and again with the sum in place.
    if (Serialize(packet, bytes, kEchoSize, kEchoDataSize) == -1) return -2;
    std::array<uint16_t, kEchoSize / 2> words{};
    // Words are built low byte first to match how Serialize writes CheckSum, so the sum lands in
    // the right byte order on any host.
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    packet.CheckSum = checksum(words, static_cast<int32_t>(words.size()));
    std::array<uint8_t, kEchoSize> request{};
    if (Serialize(packet, request, kEchoSize, kEchoDataSize) == -1) return -3;

    const Clock::time_point start = Clock::now();
    if (socket.SendTo(request, *to) == -1) return -4;
    std::array<uint8_t, kReplyBuffer> reply{};
    // A raw socket hears every ICMP message of the device, our own request included.
    for (;;) {
        // Recomputed on each pass so that unrelated ICMP messages use up the timeout instead of
        // restarting it.
        const int64_t left = timeout - MsSince(start);
        if (left < 0) return -6;
        const int n = socket.Receive(reply, static_cast<int>(left));
        if (n < 0) return -5;
        if (n == 0) return -6;
        if (IsOurEchoReply(std::span<const uint8_t>(reply).first(static_cast<size_t>(n)))) {
            return static_cast<int32_t>(MsSince(start));
        }
    }
}

// Writes the 8-byte header, multi-byte fields low byte first, then PingData bytes of Data. The
// length is returned only if Data holds that many, the buffer has room and 8 + PingData equals
// PacketSize, as in 8 + 24 = 32. On -1 the buffer may already hold part of the packet.
int32_t qv_gameware::Serialize(const IcmpPacket& packet, std::span<uint8_t> Buffer, int32_t PacketSize,
                               int32_t PingData) {
    const std::array<uint8_t, 8> head{packet.Type,
                                      packet.SubCode,
                                      static_cast<uint8_t>(packet.CheckSum),
                                      static_cast<uint8_t>(packet.CheckSum >> 8),
                                      static_cast<uint8_t>(packet.Identifier),
                                      static_cast<uint8_t>(packet.Identifier >> 8),
                                      static_cast<uint8_t>(packet.SequenceNumber),
                                      static_cast<uint8_t>(packet.SequenceNumber >> 8)};
    const bool dataOk = PingData >= 0 && static_cast<size_t>(PingData) <= packet.Data.size();
    const size_t data = dataOk ? static_cast<size_t>(PingData) : 0;
    // Written as far as the buffer holds, and never past it.
    const size_t headBytes = std::min(head.size(), Buffer.size());
    std::copy_n(head.begin(), headBytes, Buffer.begin());
    const size_t dataBytes = std::min(data, Buffer.size() - headBytes);
    std::copy_n(packet.Data.begin(), dataBytes, Buffer.begin() + static_cast<std::ptrdiff_t>(headBytes));
    // Added in 64 bits, because PingData near the int32_t limit would overflow.
    const int64_t count = 8 + static_cast<int64_t>(PingData);
    const bool fits = count <= static_cast<int64_t>(Buffer.size());
    return dataOk && fits && count == PacketSize ? static_cast<int32_t>(count) : -1;
}

// Ones' complement sum as ICMP uses it, with size counted in words and clamped to the buffer. For
// MyPing's request with code and sequence zero, 0x0008 + 0x002D + 12 x 0x2323 = 0x1A5D9, which
// folds to 0xA5DA and inverts to 0x5A25.
uint16_t qv_gameware::checksum(std::span<const uint16_t> buffer, int32_t size) {
    const size_t n = std::min(buffer.size(), static_cast<size_t>(std::max(size, 0)));
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += buffer[i];
    sum = (sum >> 16) + (sum & 0xFFFF);
    // The first fold can itself carry: 0x1FFFF becomes 0x10000, and only this second step brings
    // that carry back into the low 16 bits.
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

}  // namespace quillon
