/*
 * Resolves host names to IP addresses, either on the calling thread or on a detached thread that
 * hands its result to a callback. Both ways check the name first, then prefer an answer fixed in
 * the shared table over the system's resolver. One mutex guards the table and two counters: one
 * lets held answers go, the other tells when background lookups have finished. Background failures
 * arrive as an empty list, while the blocking call throws.
 */
#include "host/NameResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace host {
namespace {

constexpr size_t kMaxNameLength = 253;

struct Fixed {
    // Empty means the name is known to have no address, so the system is not asked.
    std::vector<IpAddress> addresses;
    bool held = false;
};

// Shared with the pool threads, which may outlive every caller: made once, never freed.
struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, Fixed, std::less<>> fixed;
    uint64_t releases = 0;  // counts ReleaseHeld calls; a held lookup waits for the next
    int running = 0;        // pool threads not yet finished
};

Shared& S() {
    static Shared* shared = new Shared;
    return *shared;
}

// The system's resolver: every distinct address, IPv4 and IPv6, in the order it gives them.
std::optional<std::vector<IpAddress>> SystemLookup(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from repeating an address for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return std::nullopt;
    std::vector<IpAddress> out;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        IpAddress ip;
        if (a->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            std::memcpy(ip.bytes.data(), &in->sin_addr, 4);
        } else if (a->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            ip.v6 = true;
            std::memcpy(ip.bytes.data(), &in6->sin6_addr, 16);
        } else {
            continue;
        }
        if (std::find(out.begin(), out.end(), ip) == out.end()) out.push_back(ip);
    }
    ::freeaddrinfo(list);
    return out;
}

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    if (text.empty() || text.size() > 63) return std::nullopt;
    const std::string s(text);
    IpAddress ip;
    if (::inet_pton(AF_INET, s.c_str(), ip.bytes.data()) == 1) return ip;
    ip.v6 = true;
    if (::inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) == 1) return ip;
    return std::nullopt;
}

std::string IpAddress::ToString() const {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), text, sizeof text);
    return text;
}

bool NameResolver::IsUsableName(std::string_view host) {
    if (host.empty() || host.size() > kMaxNameLength) return false;
    // Both bounds matter: bytes from 0x80 up fail the first where char is signed and the second
    // where it is unsigned.
    return std::all_of(host.begin(), host.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool NameResolver::BeginLookup(std::string_view host, Done done) {
    if (!IsUsableName(host)) return false;
    Shared& s = S();
    std::optional<Fixed> fixed;
    uint64_t releases = 0;
    {
        std::lock_guard guard(s.lock);
        if (const auto it = s.fixed.find(host); it != s.fixed.end()) fixed = it->second;
        // Read under the same lock as the entry, so a release before the thread starts waiting
        // still counts: with 3 captured here and 4 by then, the wait ends at once.
        releases = s.releases;
        // Counted before the thread exists, so WaitIdle cannot miss a lookup that has yet to run.
        ++s.running;
    }
    std::thread([name = std::string(host), fixed = std::move(fixed), releases, done = std::move(done)] {
        Shared& s = S();
        std::vector<IpAddress> addresses;
        if (fixed) {
            if (fixed->held) {
                std::unique_lock guard(s.lock);
                s.changed.wait(guard, [&] { return s.releases != releases; });
            }
            addresses = fixed->addresses;
        } else if (auto found = SystemLookup(name)) {
            addresses = std::move(*found);
        }
        // Runs on this thread without the lock, so it may begin another lookup. It must not call
        // WaitIdle or Reset, which would wait for this very thread to be counted out.
        if (done) done(std::move(addresses));
        std::lock_guard guard(s.lock);
        --s.running;
        s.changed.notify_all();
    }).detach();
    return true;
}

std::vector<IpAddress> NameResolver::Lookup(std::string_view host) {
    if (!IsUsableName(host)) throw std::runtime_error("unusable host name: " + std::string(host));
    {
        Shared& s = S();
        std::lock_guard guard(s.lock);
        // A held entry answers at once here; holding delays only background lookups.
        if (const auto it = s.fixed.find(host); it != s.fixed.end()) {
            if (it->second.addresses.empty()) throw std::runtime_error("no address for " + std::string(host));
            return it->second.addresses;
        }
    }
    auto found = SystemLookup(std::string(host));
    if (!found || found->empty()) throw std::runtime_error("no address for " + std::string(host));
    return *found;
}

void NameResolver::Fix(std::string host, std::vector<IpAddress> addresses, bool held) {
    Shared& s = S();
    std::lock_guard guard(s.lock);
    // Replaces an earlier entry for the name. Lookups already begun keep the copy they took.
    s.fixed[std::move(host)] = {std::move(addresses), held};
}

void NameResolver::ReleaseHeld() {
    Shared& s = S();
    std::lock_guard guard(s.lock);
    ++s.releases;
    s.changed.notify_all();
}

void NameResolver::WaitIdle() {
    // Held lookups would otherwise keep the count above zero. One begun after this release needs
    // another.
    ReleaseHeld();
    Shared& s = S();
    std::unique_lock guard(s.lock);
    s.changed.wait(guard, [&] { return s.running == 0; });
}

void NameResolver::Reset() {
    WaitIdle();
    Shared& s = S();
    std::lock_guard guard(s.lock);
    s.fixed.clear();
}

}  // namespace host
