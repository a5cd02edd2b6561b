#include "app/TinyPerf.h"

#include <string>
#include <utility>

#include "app/FWDebugUtil.h"
#include "engine/Time.h"

namespace quillon::Zuzud {
namespace {

// UTF-8 assembly of a line of at most cCacheChars UTF-16 units: three bytes per unit at most.
char g_cachedata[TinyPerf::cCacheChars * 3];
int gLength = 0;  // bytes in g_cachedata
int gUnits = 0;   // UTF-16 units they stand for

}  // namespace

const int64_t TinyPerf::freq = engine::Time::HighResolutionFrequency();
const double TinyPerf::cpu_factor = 1e9 / static_cast<double>(engine::Time::HighResolutionFrequency());

TinyPerf::TinyPerf(std::string_view name, bool enable) {
    if (!enable) return;
    m_name = name;
    m_enabled = true;
    m_tick = GetTick();
}

TinyPerf::TinyPerf(std::string_view prefix, std::string_view name, bool enable) {
    if (!enable) return;
    m_name.reserve(prefix.size() + name.size());
    m_name += prefix;
    m_name += name;
    m_enabled = true;
    m_tick = GetTick();
}

TinyPerf::~TinyPerf() {
    try {
        Dispose();
    } catch (...) {
        // Nothing may leave a destructor; a lost report line is the only cost.
    }
}

int64_t TinyPerf::GetTick() { return engine::Time::HighResolutionTicks(); }

// Appends whole characters while the line has room; false once it is full.
bool TinyPerf::Append(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t bytes = 1;
        int units = 1;
        if (lead >= 0xF0) {
            bytes = 4;
            units = 2;
        } else if (lead >= 0xE0) {
            bytes = 3;
        } else if (lead >= 0xC0) {
            bytes = 2;
        }
        if (i + bytes > text.size()) bytes = text.size() - i;
        if (gUnits + units > TinyPerf::cCacheChars ||
            gLength + static_cast<int>(bytes) > static_cast<int>(sizeof g_cachedata)) {
            return false;
        }
        for (size_t k = 0; k < bytes; ++k) g_cachedata[gLength++] = text[i + k];
        gUnits += units;
        i += bytes;
    }
    return true;
}

// Decimal digits, produced least significant first and then reversed in place.
bool TinyPerf::AppendNumber(int64_t value) {
    char digits[24];
    int n = 0;
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) digits[n++] = '-';
    for (int a = 0, b = n - 1; a < b; ++a, --b) std::swap(digits[a], digits[b]);
    return Append(std::string_view(digits, static_cast<size_t>(n)));
}

void TinyPerf::Dispose() {
    if (!m_enabled) return;
    m_enabled = false;
    const int64_t elapsed = GetTick() - m_tick;
    const auto ns = static_cast<int64_t>(static_cast<double>(elapsed) * cpu_factor);
    const int64_t ms = ns / 1000000;
    const int64_t us = ns / 1000;

    // A label too long for the buffer cuts the line at its end rather than losing it.
    gLength = 0;
    gUnits = 0;
    (void)(Append("Perf [") && Append(m_name) && Append("] : ") && AppendNumber(ms) && Append("ms(") &&
           AppendNumber(us) && Append("us,") && AppendNumber(ns) && Append("ns)"));
    FWDebugUtil::LogNote(std::string(g_cachedata, static_cast<size_t>(gLength)));
}

}  // namespace quillon::Zuzud
