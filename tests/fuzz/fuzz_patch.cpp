// Applies arbitrary bytes as a patch file to a small package: the patch parser must
// refuse anything malformed, and a patch it accepts must leave a package that opens.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "host/Lumo3Layout.h"
#include "host/Lumo3Patch.h"
#include "host/Lumo3Writer.h"
#include "host/LumoNative.h"

namespace {

using host::LumoNative;

template <class F>
F Get(LumoNative::FuncIndex index) {
    // F has to match the index, as nothing checks the cast from the looked-up pointer.
    return reinterpret_cast<F>(LumoNative::getPkgFunction(static_cast<int32_t>(index)));
}

// The two paths are built once, when the static instance below is made, and reused by each run.
struct TempFiles {
    std::string package = fuzzfolder::File("base.lumo3");
    std::string patch = fuzzfolder::File("input.lumo3patch");
};

// Writes a valid package of two entries whose ids, 0 and 5, leave a gap, the second with a kind of
// its own and a folder in its name. The entries point into the static vectors instead of owning
// their bytes, so each size must match its vector: 2 and 3.
bool WriteBase(const std::string& path) {
    static const std::vector<uint8_t> a = {'A', '0'}, b = {'B', '0', 'B'};
    std::vector<host::Lumo3Writer::Entry> entries(2);
    entries[0].id = 0;
    entries[0].name = "a";
    entries[0].size = 2;
    entries[0].data = a.data();
    entries[1].id = 5;
    entries[1].kind = host::Lumo3Layout::MakeKind(host::Lumo3Layout::kFileAssetBundle, 1);
    entries[1].name = "dir/b";
    entries[1].size = 3;
    entries[1].data = b.data();
    std::string error;
    return host::Lumo3Writer::Write(path, entries, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto openPackage = Get<LumoNative::OpenPackageFn>(LumoNative::FuncIndex::openPackage);
    static const auto applyPatch = Get<LumoNative::ApplyPatchFn>(LumoNative::FuncIndex::applyPatch);
    static const auto closePackage = Get<LumoNative::ClosePackageFn>(LumoNative::FuncIndex::closePackage);
    static const auto openPkg = Get<LumoNative::OpenPkgFn>(LumoNative::FuncIndex::openPkg);
    static const auto closePkg = Get<LumoNative::ClosePkgFn>(LumoNative::FuncIndex::closePkg);

    if (size > (1u << 16)) return 0;
    std::vector<host::Lumo3PatchOp> ops;
    std::string error;
    // Parses the bytes in memory first, as a verdict to hold against applyPatch. The resulting ops
    // are not used further.
    const bool parsed = host::Lumo3Patch::Parse(std::span<const uint8_t>(data, size), ops, error);

    static const TempFiles files;
    const std::string& package = files.package;
    const std::string& patch = files.patch;
    // The base is written anew for each input, since an earlier patch may have changed it. Results
    // then depend on the current bytes alone.
    if (!WriteBase(package)) return 0;
    FILE* f = std::fopen(patch.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    void* target = openPackage(package.c_str());
    // The base was just written successfully, so failing to open it is an error whatever the input
    // was.
    if (!target) __builtin_trap();
    const bool applied = applyPatch(target, patch.c_str());
    // The target is closed before the package is opened again below, so the last check sees what
    // the patching left on disk.
    closePackage(target);
    // The check goes one way: a patch that parses may still be refused, but one that fails to
    // parse must never be applied.
    if (applied && !parsed) __builtin_trap();
    void* pkg = openPkg(package.c_str(), nullptr);
    if (!pkg) __builtin_trap();  // applied or refused, the package still opens
    closePkg(pkg);
    return 0;
}
