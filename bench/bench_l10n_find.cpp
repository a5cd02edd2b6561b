// MBLocalization::Find of ids in a text file already loaded (200 keys of the English file
// with a language's file of 100 keys laid over it, two other files loaded beside it):
// the time of one lookup, and the heap allocations made by the lookups ("allocs/lookup",
// the goal being 0).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "content/AssetBundleUri.h"
#include "data/MBLocalization.h"
#include "engine/Application.h"
#include "engine/Player.h"

// The replaced allocation functions pair malloc with free; GCC cannot see that through
// the inlined new-expressions of this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Measures what a localized text lookup costs in time and in heap allocations. The replaced
// operator new functions add to one global counter, which the benchmark reads before and after its
// loop. A single fixture, built on first use, writes small text files to a temporary folder,
// starts the localization code on them and looks up one id per file, so loading is over before
// timing begins. The benchmark then walks a prepared list of ids round and round.
std::atomic<size_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
    ++gAllocations;
    // malloc(0) may return null, so a zero size becomes 1 and null can only mean failure.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow form reports failure by returning null, and the attempt is counted either way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(size ? size : 1);
}
// Every form of delete ends in free, because the matching new functions take their memory from
// malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using quillon::MBLocalization;

constexpr int kKeys = 200;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Texts {
    Texts() {
        // The process id keeps two runs at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("quillon-bench-l10n-" + std::to_string(::getpid()));
        const fs::path text = dir / "res" / "l10n-stable";
        std::string english, chinese;
        for (int i = 0; i < kKeys; ++i) {
            english += "KEY_" + std::to_string(i) + "\tEnglish text number " + std::to_string(i) + "\n";
            // Only even keys are translated, so half the lookups hit ids that both files define
            // and half hit ids found in English alone.
            if (i % 2 == 0) chinese += "KEY_" + std::to_string(i) + "\t中文 " + std::to_string(i) + "\n";
        }
        Write(text / "en_us" / "text" / "text_app.txt", english);
        Write(text / "zh_cn" / "text" / "text_app.txt", chinese);
        Write(text / "en_us" / "text" / "numunit.txt", "CM_MILLION\tmillion\n");
        Write(text / "en_us" / "text" / "text_shop.txt", "BUY\tBuy\n");
        Write(dir / "cfg" / "l10n.db", "zh_cn");
        engine::Application::set_persistentDataPath(dir.string());
        quillon::AssetBundleUri::Reset();
        player = std::make_unique<engine::Player>();
        MBLocalization::Init();
        for (const char* id : {"text_app.KEY_0", "numunit.CM_MILLION", "text_shop.BUY"}) {
            // Getting the id itself back counts as a miss. The run aborts then, so that misses are
            // not timed as lookups.
            if (MBLocalization::Find(id) == std::string_view(id)) std::abort();
        }
        // The ids are joined here once; building them in the loop would add string work to each
        // lookup.
        for (int i = 0; i < kKeys; ++i) ids.push_back("text_app.KEY_" + std::to_string(i));
    }
    ~Texts() {
        MBLocalization::Free();
        player.reset();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    std::unique_ptr<engine::Player> player;
    std::vector<std::string> ids;
};

Texts& Get() {
    static Texts t;
    return t;
}

void BM_FindLoadedId(benchmark::State& state) {
    Texts& t = Get();
    size_t i = 0, lookups = 0;
    // Read after Get(), so the fixture's own allocations stay out of the count.
    const size_t before = gAllocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MBLocalization::Find(t.ids[i]));
        // Wraps by comparison: after index 199 the increment gives 200 and the walk restarts at 0.
        if (++i == t.ids.size()) i = 0;
        ++lookups;
    }
    state.counters["allocs/lookup"] = static_cast<double>(gAllocations.load() - before) / static_cast<double>(lookups);
}
BENCHMARK(BM_FindLoadedId);

}  // namespace
