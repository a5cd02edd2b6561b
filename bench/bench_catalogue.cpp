// Start-up build of the content catalogue: seven shipped packages holding 35,000
// entries in all, opened through the package library, entered into the name map and
// sorted for folder listings. The goal is under 10 ms per build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/PkgFunctions.h"
#include "engine/Application.h"
#include "host/Lumo3Writer.h"
#include "platform/qv_gameware.h"

namespace {

namespace fs = std::filesystem;

// Also the number of names in kFolders, which is indexed by package, so a larger value needs more
// folder names there.
constexpr int kPackages = 7;
constexpr int kEntriesPerPackage = 5000;

// The device folders with the packages, removed at exit.
class Device {
public:
    // Lays out the device as plain directories under the temp folder; base.apk is a directory
    // here, not an archive. The process id in the path keeps concurrent runs apart, while both
    // Device objects of one process share the same tree and the second rewrites the same files.
    Device() {
        mRoot = fs::temp_directory_path() / ("quillon-bench-catalogue-" + std::to_string(::getpid()));
        const fs::path assets = mRoot / "app" / "base.apk" / "assets";
        fs::create_directories(assets);
        fs::create_directories(mRoot / "persist");
        fs::create_directories(mRoot / "res");
        static const char* const kFolders[] = {"ScenesList", "SpritesList", "addons/atlas",  "png/ui",
                                               "mb",         "lua/src",     "bubble-package"};
        std::string index;
        for (int p = 0; p < kPackages; ++p) {
            std::vector<std::string> names;
            for (int i = 0; i < kEntriesPerPackage; ++i) {
                // Fifty entries to a subfolder, so 100 subfolders a package: entry 4999 of the
                // last package becomes bubble-package/99/item_4999.
                names.push_back(std::string(kFolders[p]) + "/" + std::to_string(i / 50) + "/item_" + std::to_string(i));
            }
            std::vector<host::Lumo3Writer::Entry> entries(names.size());
            static const uint8_t kByte = 0;
            for (size_t i = 0; i < names.size(); ++i) {
                entries[i].id = static_cast<int32_t>(i);
                entries[i].name = names[i];
                entries[i].size = 1;
                // Every entry points at the same static byte, as only names and counts matter to
                // the build.
                entries[i].data = &kByte;
            }
            const std::string file = "p" + std::to_string(p) + ".lumo3";
            std::string error;
            if (!host::Lumo3Writer::Write((assets / file).string(), entries, error)) std::abort();
            // The newline goes before every name but the first, so the index ends without an empty
            // line.
            index += (p ? "\n" : "") + file;
        }
        // The temporary stream closes at the end of this statement, so the index is on disk before
        // the paths are set.
        std::ofstream(mRoot / "res" / "lumo3_idx.txt") << index;
        engine::Application::set_dataPath((mRoot / "app" / "data").string());
        engine::Application::set_persistentDataPath((mRoot / "persist").string());
        engine::Application::set_resourcesPath((mRoot / "res").string());
        quillon::qv_gameware::dataPath = (mRoot / "app" / "base.apk").string();
        quillon::AssetBundleUri::Reset();
    }
    ~Device() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor, and
        // a tree the other Device already removed is no error.
        fs::remove_all(mRoot, ec);
    }

private:
    fs::path mRoot;
};

void BM_BuildCatalogue(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the packages are written once, outside the timed loop.
    static Device device;
    for (auto _ : state) {
        quillon::AssetBundleManager::Init();
        state.PauseTiming();
        // The last entry of the last package, looked up untimed.
        if (!quillon::AssetBundleManager::Exists("bubble-package/99/item_4999")) state.SkipWithError("entry missing");
        // Freed inside the pause, so that teardown is not timed and the next Init builds anew.
        quillon::AssetBundleManager::Free();
        state.ResumeTiming();
    }
    state.counters["entries"] = kPackages * kEntriesPerPackage;
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

// The package library's share of the build: opening the same packages and fetching
// their file lists and listings, with nothing entered anywhere.
void BM_OpenPackagesOnly(benchmark::State& state) {
    static Device device;
    quillon::PkgFunctions::initPkgSystem(quillon::AssetBundleUri::dataPath());
    for (auto _ : state) {
        for (int p = 0; p < kPackages; ++p) {
            int32_t offset = 0;
            void* pkg = quillon::PkgFunctions::openPkgInAssets("p" + std::to_string(p) + ".lumo3", offset);
            char* names = nullptr;
            const int32_t length = quillon::PkgFunctions::listPkgFile(pkg, "", names);
            benchmark::DoNotOptimize(length);
            quillon::PkgFunctions::destroyBuffer(names);
            // The file list is fetched only for its cost and released at once, before the package
            // is closed.
            quillon::PkgFunctions::destroyBuffer(quillon::PkgFunctions::getAllFileInfo(pkg));
            quillon::PkgFunctions::closePkg(pkg);
        }
    }
}
BENCHMARK(BM_OpenPackagesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
