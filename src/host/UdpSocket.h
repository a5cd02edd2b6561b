// A non-blocking UDP socket tied to one peer: it is connected, so the system hands it
// only datagrams from that address and port. Reports the size of the next waiting
// datagram and waits for one with a bound. One thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/NameResolver.h"

namespace host {

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket() { Close(); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A socket of the peer's family (IPv6 or IPv4) for `peer`:`port`; false with `error`.
    bool Open(const IpAddress& peer, uint16_t port, std::string& error);
    // Sends one datagram; false with `error`.
    bool Send(std::span<const uint8_t> bytes, std::string& error);
    // The bytes of the next waiting datagram; 0 when none waits (or it is empty).
    int Available() const;
    // Waits at most `ms` for a datagram or an error report at the socket; true when one came.
    bool Wait(int ms) const;
    // Drops the next waiting datagram and a pending error (such as a refusal reported by
    // the peer's host), so that a wait does not return for them again.
    void Discard();
    void Close();
    bool IsOpen() const { return mFd >= 0; }

private:
    int mFd = -1;
};

}  // namespace host
