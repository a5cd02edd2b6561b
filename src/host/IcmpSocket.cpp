/*
 * Exchanges raw ICMP messages over IPv4 and builds a single ping on top of that. Echo opens a
 * socket of its own, sends one checksummed request and keeps calling Receive until its reply
 * arrives or the time is up. The other methods share the descriptor mFd, where -1 means closed, so
 * Open has to succeed before anything is sent or received.
 */
#include "host/IcmpSocket.h"

#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The Internet checksum over bytes taken in pairs, the first of each pair high.
uint16_t InternetChecksum(std::span<const uint8_t> bytes) {
    // The bytes 08 00 00 00 12 34 00 01 add up to 0x1A35, and the complement is 0xE5CA. Carries
    // collect in the upper half and are folded back in below.
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a pair whose low half is 0.
    if (bytes.size() % 2 != 0) sum += static_cast<uint32_t>(bytes.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

}  // namespace

bool IcmpSocket::Open(int sendTimeoutMs, std::string& error) {
    // Reopening would otherwise leak the earlier descriptor.
    Close();
    if (!privileged) {
        error = std::string("cannot open a raw ICMP socket: ") + std::strerror(EPERM);
        return false;
    }
    mFd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (mFd < 0) {
        error = std::string("cannot open a raw ICMP socket: ") + std::strerror(errno);
        return false;
    }
    timeval tv{};
    const int ms = sendTimeoutMs < 0 ? 0 : sendTimeoutMs;
    // 1500 ms becomes 1 s and 500000 µs. Zero, which negative values also become, means no send
    // time-out to the kernel.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    if (::setsockopt(mFd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        // The message is built before Close, which could change errno.
        error = std::string("cannot set the send time-out: ") + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

bool IcmpSocket::SetDontFragment(std::string& error) {
    // With this mode the kernel also refuses datagrams larger than the known path MTU instead of
    // fragmenting them.
    const int mode = IP_PMTUDISC_DO;
    if (mFd >= 0 && ::setsockopt(mFd, IPPROTO_IP, IP_MTU_DISCOVER, &mode, sizeof mode) == 0) return true;
    error = std::string("cannot set the don't-fragment flag: ") + std::strerror(mFd >= 0 ? errno : EBADF);
    return false;
}

int IcmpSocket::SendTo(std::span<const uint8_t> bytes, const IpAddress& to) {
    if (mFd < 0 || to.v6) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr, to.bytes.data(), 4);
    ssize_t n = -1;
    // A signal that interrupts the call before anything is sent only leads to another try.
    do {
        n = ::sendto(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                     sizeof address);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

int IcmpSocket::Receive(std::span<uint8_t> buffer, int ms) {
    if (mFd < 0) return -1;
    pollfd p{mFd, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms < 0 ? 0 : ms);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    // Doesn't block if the datagram poll reported is gone by now; that case counts as nothing
    // received.
    const ssize_t n = ::recv(mFd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
    return static_cast<int>(n);
}

void IcmpSocket::Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

IcmpSocket::EchoReply IcmpSocket::Echo(const IpAddress& to, int timeoutMs, std::span<const uint8_t> data,
                                       bool dontFragment) {
    // Shared by all calls and atomic, so concurrent echoes get different numbers until the counter
    // wraps after 65536.
    static std::atomic<uint16_t> sequence{0};
    IcmpSocket socket;
    std::string error;
    if (to.v6 || !socket.Open(timeoutMs, error)) return {};
    if (dontFragment && !socket.SetDontFragment(error)) return {};
    // Keeps the low 16 bits: process id 70000 gives 4464.
    const uint16_t id = static_cast<uint16_t>(::getpid());
    const uint16_t seq = ++sequence;
    // Type 8 is an echo request. The checksum bytes must be 0 while the sum is computed, and are
    // filled in afterwards.
    std::vector<uint8_t> request{8, 0, 0, 0, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
                                 static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
    request.insert(request.end(), data.begin(), data.end());
    const uint16_t sum = InternetChecksum(request);
    request[2] = static_cast<uint8_t>(sum >> 8);
    request[3] = static_cast<uint8_t>(sum);

    const Clock::time_point start = Clock::now();
    if (socket.SendTo(request, to) != static_cast<int>(request.size())) return {};
    std::vector<uint8_t> buffer(256 + data.size());
    for (;;) {
        // Measured from the one start time, so unrelated datagrams can't prolong the wait.
        const int64_t left = timeoutMs - MsSince(start);
        if (left < 0) return {};
        const int n = socket.Receive(buffer, static_cast<int>(left));
        if (n <= 0) return {};  // an error, or no datagram in all the time left
        // The low four bits count 32-bit words: 0x45 means a 20-byte header. Anything shorter, or
        // without room for the 8 ICMP bytes, is skipped.
        const size_t header = static_cast<size_t>(buffer[0] & 0x0F) * 4;
        if (header < 20 || static_cast<size_t>(n) < header + 8) continue;
        const uint8_t* icmp = buffer.data() + header;
        const bool fromPeer = std::memcmp(buffer.data() + 12, to.bytes.data(), 4) == 0;
        const bool ours = icmp[4] == request[4] && icmp[5] == request[5] && icmp[6] == request[6] &&
                          icmp[7] == request[7];
        // Type 0 is an echo reply. When pinging the device itself, the socket also sees its own
        // request with the same id and sequence, which this check passes over.
        if (fromPeer && ours && icmp[0] == 0) return {true, MsSince(start)};
    }
}

}  // namespace host
