/*
 * Keeps one datagram socket descriptor, -1 while closed, and turns system errors into text for the
 * caller. Open fixes the peer through connect, so Send needs no address; Available and Wait look
 * at the queue without taking anything from it, and Discard removes its next entry.
 */
#include "host/UdpSocket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

bool UdpSocket::Open(const IpAddress& peer, uint16_t port, std::string& error) {
    Close();
    const int family = peer.v6 ? AF_INET6 : AF_INET;
    mFd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (mFd < 0) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_storage to{};
    socklen_t size = 0;
    if (peer.v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&to);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        // The address is in network order already and is copied as it is; only the port needs
        // converting.
        std::memcpy(&in6->sin6_addr, peer.bytes.data(), 16);
        size = sizeof(sockaddr_in6);
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&to);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        std::memcpy(&in->sin_addr, peer.bytes.data(), 4);
        size = sizeof(sockaddr_in);
    }
    if (::connect(mFd, reinterpret_cast<const sockaddr*>(&to), size) != 0) {
        // The text is built before Close, which could change errno.
        error = "cannot address " + peer.ToString() + ":" + std::to_string(port) + ": " + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

bool UdpSocket::Send(std::span<const uint8_t> bytes, std::string& error) {
    if (mFd < 0) {
        error = "the UDP socket is not open";
        return false;
    }
    ssize_t n = -1;
    do {
        n = ::send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(bytes.size())) return true;
    error = n < 0 ? std::string("cannot send a datagram: ") + std::strerror(errno) : "a datagram went out cut short";
    return false;
}

int UdpSocket::Available() const {
    int waiting = 0;
    if (mFd < 0 || ::ioctl(mFd, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

bool UdpSocket::Wait(int ms) const {
    if (mFd < 0) return false;
    pollfd p{mFd, POLLIN, 0};
    // A negative time becomes 0, a mere look at the queue, because poll takes it as waiting
    // without end.
    const int ready = ::poll(&p, 1, ms < 0 ? 0 : ms);
    return ready > 0 && (p.revents & (POLLIN | POLLERR)) != 0;
}

void UdpSocket::Discard() {
    if (mFd < 0) return;
    uint8_t byte = 0;
    // One byte is enough: the system drops the rest of a datagram that does not fit the buffer.
    [[maybe_unused]] const ssize_t n = ::recv(mFd, &byte, sizeof byte, MSG_DONTWAIT);
    int pending = 0;
    // Reading SO_ERROR also clears it.
    socklen_t size = sizeof pending;
    ::getsockopt(mFd, SOL_SOCKET, SO_ERROR, &pending, &size);
}

void UdpSocket::Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

}  // namespace host
