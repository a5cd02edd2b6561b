// Host-name resolution as the device offers it: an asynchronous lookup of every address
// of a name, completed on a pool thread, and a blocking lookup. The system's resolver
// serves unless a test fixes the answer of a name, or holds that answer back until it
// releases it (a lookup slower than its caller waits).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// An IPv4 or IPv6 address, in network byte order (IPv4 in the first four bytes).
struct IpAddress {
    bool v6 = false;
    std::array<uint8_t, 16> bytes{};

    static IpAddress V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {false, {a, b, c, d}}; }
    // A dotted IPv4 or a textual IPv6 address; none for anything else.
    static std::optional<IpAddress> Parse(std::string_view text);
    std::string ToString() const;
    bool operator==(const IpAddress&) const = default;
};

class NameResolver {
public:
    using Done = std::function<void(std::vector<IpAddress> addresses)>;

    // A name a lookup can begin with: 1 to 253 printable ASCII characters without blanks.
    static bool IsUsableName(std::string_view host);
    // Begins looking up every address of `host`; `done` runs on a pool thread with the
    // addresses, none when the lookup failed. False, and nothing begins, for a name that
    // is not usable.
    static bool BeginLookup(std::string_view host, Done done);
    // Every address of `host`, waiting as long as the resolver takes; a failed lookup or
    // an unusable name throws std::runtime_error.
    static std::vector<IpAddress> Lookup(std::string_view host);

    // ---- Test side ------------------------------------------------------------------
    // Lookups of `host` give `addresses` (none: the lookup fails). A held answer
    // completes only at ReleaseHeld; a blocking lookup does not wait for it.
    static void Fix(std::string host, std::vector<IpAddress> addresses, bool held = false);
    // Completes every lookup held back so far.
    static void ReleaseHeld();
    // Waits until no completion is pending or running (held lookups are released).
    static void WaitIdle();
    // The system's resolver again; held lookups are released first.
    static void Reset();
};

}  // namespace host
