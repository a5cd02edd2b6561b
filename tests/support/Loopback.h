// Test peers on 127.0.0.1: a listener on a port of the system's choosing with one
// accepted connection, waits bounded by real time (the peer is another thread), and
// a port where nothing listens.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

constexpr int kNetworkWaitMs = 5000;

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return mPort; }
    // Accepts one connection; false when none came in time.
    bool Accept(int ms = kNetworkWaitMs);
    bool ReadExact(std::vector<uint8_t>& out, size_t n, int ms = kNetworkWaitMs);
    // One frame of the developer-tool link: its text part (the data part is skipped).
    bool ReadFrame(std::string& text, int ms = kNetworkWaitMs);
    bool Write(std::span<const uint8_t> bytes);
    // Writes what the peer takes until it has taken no more for `ms`; the bytes written.
    size_t WriteSome(std::span<const uint8_t> bytes, int ms);
    // True when the accepted connection was closed by its peer in time.
    bool PeerClosed(int ms = kNetworkWaitMs);
    // True when nothing arrives within `ms`.
    bool Quiet(int ms);

private:
    int mListen = -1;
    int mClient = -1;
    uint16_t mPort = 0;
};

// A port of 127.0.0.1 that was free a moment ago, so a connection there is refused.
uint16_t ClosedLoopbackPort();

// The bytes of a link frame.
std::vector<uint8_t> Frame(std::string_view text, std::span<const uint8_t> data = {});

}  // namespace testsupport
