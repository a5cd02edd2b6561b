// Scoped timer: made at the start of a stretch of work and disposed (or destroyed) at its
// end, it logs "Perf [<label>] : <ms>ms(<us>us,<ns>ns)" at note level. The line is built in
// a shared buffer. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::Zuzud {

class TinyPerf {
public:
    // A report line holds at most this many UTF-16 units; a longer one is cut there.
    static constexpr int cCacheChars = 256;

    TinyPerf(std::string_view name, bool enable);
    TinyPerf(std::string_view prefix, std::string_view name, bool enable);
    ~TinyPerf();
    TinyPerf(const TinyPerf&) = delete;
    TinyPerf& operator=(const TinyPerf&) = delete;

    // Logs the report line once; nothing for a disabled timer.
    void Dispose();

    // The high-resolution clock, in ticks of `freq` per second.
    static int64_t GetTick();

    static const int64_t freq;
    static const double cpu_factor;  // nanoseconds per tick

private:
    static bool Append(std::string_view text);
    static bool AppendNumber(int64_t value);

    // Kept by value: a label made for the call must not dangle when the scope ends.
    std::string m_name;
    bool m_enabled = false;  // there is a label to report
    int64_t m_tick = 0;
};

}  // namespace quillon::Zuzud
