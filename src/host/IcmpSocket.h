// Raw IPv4 ICMP sockets and the platform's echo. A raw socket needs a privilege that an
// application may lack; `privileged` lets tests play such an application. A raw socket
// receives whole IP datagrams, header first, and every ICMP message the device gets.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/NameResolver.h"

namespace host {

class IcmpSocket {
public:
    // False: opening fails as it does for an application without the privilege.
    static inline bool privileged = true;

    IcmpSocket() = default;
    ~IcmpSocket() { Close(); }
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    // A raw ICMP socket whose sends give up after `sendTimeoutMs`; false with `error`.
    bool Open(int sendTimeoutMs, std::string& error);
    // Sets the don't-fragment flag on every datagram sent.
    bool SetDontFragment(std::string& error);
    // The bytes sent to the IPv4 address `to`, or -1.
    int SendTo(std::span<const uint8_t> bytes, const IpAddress& to);
    // Waits at most `ms` for the next datagram and receives it, IP header included:
    // the bytes received, 0 when none came in time, -1 on an error.
    int Receive(std::span<uint8_t> buffer, int ms);
    void Close();

    // The platform's echo: one echo request carrying `data` to `to`, with the
    // don't-fragment flag when asked, and the wait for its own reply.
    struct EchoReply {
        bool success = false;
        int64_t roundtripMs = 0;
    };
    static EchoReply Echo(const IpAddress& to, int timeoutMs, std::span<const uint8_t> data, bool dontFragment);

private:
    int mFd = -1;
};

}  // namespace host
