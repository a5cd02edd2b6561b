// Throughput of the loader: whole package entries read on the loader threads and
// finished through the worker's frame step, beside a plain pread of the same bytes.
// Both read a warm page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameGlobal.h"
#include "content/AssetBundleWorker.h"
#include "content/Lumo3AssetInfo.h"
#include "content/PkgFunctions.h"
#include "engine/Player.h"
#include "engine/TextAsset.h"
#include "host/Lumo3Writer.h"

namespace {

namespace fs = std::filesystem;
using quillon::AssetBundleWorker;

constexpr int kEntries = 64;
constexpr size_t kEntrySize = 256 * 1024;

// A read whose finish keeps nothing: the buffer goes back to the library in Free.
struct BenchRequest final : quillon::DataRequest {
    engine::Object* result = nullptr;
    void OnMain() override { mObjResult = mSize == static_cast<int32_t>(kEntrySize) ? result : nullptr; }
};

class LoaderBench {
public:
    LoaderBench() {
        dir = fs::temp_directory_path() / ("quillon-bench-loader-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "bench.lumo3").string();
        std::vector<uint8_t> bytes(kEntrySize, 0x5A);
        std::vector<host::Lumo3Writer::Entry> entries(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            entries[i].id = i;
            entries[i].name = "bench/" + std::to_string(i);
            entries[i].size = static_cast<uint32_t>(kEntrySize);
            entries[i].data = bytes.data();
        }
        std::string error;
        if (!host::Lumo3Writer::Write(path, entries, error)) return;
        quillon::PkgFunctions::initPkgSystem(dir.string());
        int32_t offset = 0;
        pkg = quillon::PkgFunctions::openPkg(path, offset);
        if (!pkg) return;
        player = std::make_unique<engine::Player>();
        AssetBundleWorker::Init();
        AssetBundleWorker::EnableWork2(true);
        quillon::GameGlobal::IsAppStarted = false;  // finishing budget 100: the whole batch in one step
        marker = engine::Object::Create<engine::TextAsset>("bench", std::vector<uint8_t>{1});
        for (int i = 0; i < kEntries; ++i) {
            auto& r = requests.emplace_back(std::make_unique<BenchRequest>());
            r->mAssetInfo = std::make_shared<quillon::Lumo3AssetInfo>("bench/" + std::to_string(i));
            r->mPkg = pkg;
            r->mFileId = i;
            r->RefCount = 1;
            r->result = marker;
        }
    }
    ~LoaderBench() {
        requests.clear();
        player.reset();
        if (pkg) quillon::PkgFunctions::closePkg(pkg);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool ok() const { return pkg && AssetBundleWorker::mInstance; }

    // Posts every entry and finishes them through the frame step; false when one failed.
    bool RunBatch() {
        for (auto& r : requests) {
            r->mReqIsDone = false;
            r->mObjResult = nullptr;
            AssetBundleWorker::PostDataRequest(r.get());
        }
        size_t next = 0;
        while (next < requests.size()) {
            AssetBundleWorker::DoUpdateMain();
            while (next < requests.size() && requests[next]->IsDone()) {
                if (!requests[next]->mObjResult) return false;
                ++next;
            }
            if (next < requests.size()) std::this_thread::yield();
        }
        return true;
    }

    fs::path dir;
    std::string path;
    void* pkg = nullptr;
    std::unique_ptr<engine::Player> player;
    engine::Object* marker = nullptr;
    std::vector<std::unique_ptr<BenchRequest>> requests;
};

void BM_LoaderThreads(benchmark::State& state) {
    LoaderBench bench;
    if (!bench.ok()) {
        state.SkipWithError("package not built");
        return;
    }
    bench.RunBatch();  // warm the page cache
    for (auto _ : state) {
        if (!bench.RunBatch()) {
            state.SkipWithError("a read failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_LoaderThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bytes, read with pread into one buffer per entry on one thread.
void BM_PlainPread(benchmark::State& state) {
    LoaderBench bench;
    if (!bench.ok()) {
        state.SkipWithError("package not built");
        return;
    }
    const int fd = ::open(bench.path.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("open failed");
        return;
    }
    const auto fileSize = static_cast<size_t>(fs::file_size(bench.path));
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            // Each entry into a fresh buffer, as the library hands one out per read.
            std::vector<uint8_t> out(kEntrySize);
            const auto at = static_cast<off_t>((static_cast<size_t>(i) * kEntrySize) % (fileSize - kEntrySize + 1));
            if (::pread(fd, out.data(), kEntrySize, at) != static_cast<ssize_t>(kEntrySize)) {
                state.SkipWithError("pread failed");
                ::close(fd);
                return;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_PlainPread)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
