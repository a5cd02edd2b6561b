// Read throughput of the package library: whole entries through getFileContent and
// destroyBuffer (the loader threads' path) and fixed-size pieces through readBuffer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/Lumo3Writer.h"
#include "host/LumoNative.h"

namespace {

using host::LumoNative;
namespace fs = std::filesystem;

// The library hands out its functions by index as untyped pointers. F must be the signature
// belonging to that index, because the cast hides a mismatch from the compiler.
template <class F>
F Get(LumoNative::FuncIndex index) {
    return reinterpret_cast<F>(LumoNative::getPkgFunction(static_cast<int32_t>(index)));
}

const auto openPkg = Get<LumoNative::OpenPkgFn>(LumoNative::FuncIndex::openPkg);
const auto closePkg = Get<LumoNative::ClosePkgFn>(LumoNative::FuncIndex::closePkg);
const auto getFileContent = Get<LumoNative::GetFileContentFn>(LumoNative::FuncIndex::getFileContent);
const auto readBuffer = Get<LumoNative::ReadBufferFn>(LumoNative::FuncIndex::readBuffer);
const auto destroyBuffer = Get<LumoNative::DestroyBufferFn>(LumoNative::FuncIndex::destroyBuffer);

constexpr int kEntries = 64;

// A package of 64 entries of `entrySize` bytes in a temporary folder, removed afterwards.
class BenchPackage {
public:
    explicit BenchPackage(size_t entrySize) {
        // Packages of several sizes are open at the same time, so the size is in the folder name
        // along with the process id; otherwise one would overwrite another.
        mDir = fs::temp_directory_path() /
               ("quillon-bench-package-" + std::to_string(::getpid()) + "-" + std::to_string(entrySize));
        fs::create_directories(mDir);
        mPath = (mDir / "bench.lumo3").string();
        std::vector<uint8_t> bytes(entrySize, 0x5A);
        std::vector<host::Lumo3Writer::Entry> entries(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            entries[i].id = i;
            entries[i].name = "bench/" + std::to_string(i);
            entries[i].size = static_cast<uint32_t>(entrySize);
            // All entries share one buffer, so 64 entries of 4 MiB describe 256 MiB of content
            // with only 4 MiB held in memory. The buffer need only last until the package is
            // written.
            entries[i].data = bytes.data();
        }
        std::string error;
        // If writing fails the handle stays null, and the benchmarks test for that before they
        // read.
        if (host::Lumo3Writer::Write(mPath, entries, error)) mHandle = openPkg(mPath.c_str(), nullptr);
    }
    ~BenchPackage() {
        if (mHandle) closePkg(mHandle);
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    void* handle() const { return mHandle; }

private:
    fs::path mDir;
    std::string mPath;
    void* mHandle = nullptr;
};

// One package per entry size for the whole run, so benchmark threads share one
// handle as the loader threads do.
const BenchPackage& SharedPackage(size_t entrySize) {
    static std::mutex lock;
    static std::map<size_t, std::unique_ptr<BenchPackage>> packages;
    // The lock is held while a package is built, so a second thread asking for the same size waits
    // for it instead of building its own. The returned reference stays good after the unlock:
    // packages are held by pointer and never erased.
    std::lock_guard<std::mutex> guard(lock);
    auto& pkg = packages[entrySize];
    if (!pkg) pkg = std::make_unique<BenchPackage>(entrySize);
    return *pkg;
}

void BM_GetFileContent(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    const BenchPackage& pkg = SharedPackage(size);
    if (!pkg.handle()) {
        state.SkipWithError("cannot build the package");
        return;
    }
    // Each benchmark thread has its own counter starting at 0, so two threads walk the same
    // entries through the shared handle.
    int id = 0;
    for (auto _ : state) {
        uint8_t* data = nullptr;
        const int32_t got = getFileContent(pkg.handle(), id, &data);
        benchmark::DoNotOptimize(data);
        if (got < 0) state.SkipWithError("read failed");
        // The buffer is released inside the timed loop, so the figure covers a read together with
        // its release.
        destroyBuffer(data);
        id = (id + 1) % kEntries;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_GetFileContent)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20)->Threads(1)->Threads(2);

void BM_ReadBuffer(benchmark::State& state) {
    const auto chunk = static_cast<int32_t>(state.range(0));
    // All pieces come from entry 0 of a 1 MiB package, whatever the piece size.
    const BenchPackage& pkg = SharedPackage(1 << 20);
    if (!pkg.handle()) {
        state.SkipWithError("cannot build the package");
        return;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
    int32_t offset = 0;
    for (auto _ : state) {
        const int32_t got = readBuffer(pkg.handle(), 0, offset, buffer.data(), chunk);
        benchmark::DoNotOptimize(buffer.data());
        // A short or failed read goes back to the start of the entry. With 64 KiB pieces, sixteen
        // reads cover the 1 MiB; the next one, at its end, cannot be full and so resets the
        // offset.
        offset = got < chunk ? 0 : offset + chunk;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chunk);
}
BENCHMARK(BM_ReadBuffer)->Arg(4 << 10)->Arg(64 << 10);

}  // namespace
