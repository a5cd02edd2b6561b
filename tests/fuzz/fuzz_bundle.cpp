// Opens arbitrary bytes as an engine bundle, from the start of a file and from an
// offset inside one, and loads every asset; a bundle that parses must also survive
// being written again by the encoder and read back.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleLayout.h"
#include "engine/ObjectTemplate.h"

namespace {

const std::string& InputPath() {
    static const std::string path = fuzzfolder::File("input.bytes");
    return path;
}

// A null bundle is an accepted outcome, since most arbitrary bytes are no bundle; the run then
// just ends without a trap.
void Exercise(uint64_t offset) {
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(InputPath(), offset);
    if (!bundle) return;
    for (engine::Object* obj : bundle->LoadAllAssets()) {
        if (obj->GetType().IsAssignableTo(engine::ObjectTemplate::StaticType())) {
            static_cast<engine::ObjectTemplate*>(obj)->Instantiate();
        }
    }
    // Comes after the loop because the loop still uses the objects that the bundle loaded.
    bundle->Unload(true);
}

void RoundTrip(const uint8_t* data, size_t size) {
    using engine::AssetBundleLayout;
    engine::AssetBundleHeader header;
    std::vector<engine::AssetBundleEntry> entries;
    std::string error;
    // A refusal by either parser ends the check quietly; from the encoder on, any failure traps,
    // because the entries have already been accepted.
    if (!AssetBundleLayout::ParseHeader({data, size}, size, header, error)) return;
    if (!AssetBundleLayout::ParseTable({data + AssetBundleLayout::kHeaderSize, header.tableSize}, header, entries,
                                       error)) {
        return;
    }
    std::vector<AssetBundleLayout::Source> sources;
    // Entry offsets count from the start of the bundle, not from the end of the table, so they are
    // added to `data` directly.
    for (const auto& e : entries) sources.push_back({e.kind, e.name, {data + e.offset, e.size}});
    std::vector<uint8_t> again;
    if (!AssetBundleLayout::Encode(sources, again, error)) __builtin_trap();
    engine::AssetBundleHeader header2;
    std::vector<engine::AssetBundleEntry> entries2;
    // The header is parsed first because its tableSize bounds the table read. Beyond parsing, only
    // the number of entries is compared, not their names or bytes.
    if (!AssetBundleLayout::ParseHeader(again, again.size(), header2, error) ||
        !AssetBundleLayout::ParseTable({again.data() + AssetBundleLayout::kHeaderSize, header2.tableSize}, header2,
                                       entries2, error) ||
        entries2.size() != entries.size()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, so Exercise reads the whole input back by path.
    std::fclose(f);
    Exercise(0);
    // The size test leaves at least one byte past the offset: a 4-byte input is opened at its last
    // byte.
    if (size > 3) Exercise(3);
    RoundTrip(data, size);
    engine::Object::ProcessDestroyQueue();
    engine::Object::DestroyAll();
    return 0;
}
