// The catalogue entry of one logical name: where its content lives (an engine bundle,
// a package, or the engine's built-in resources), how it is post-processed once
// loaded, and a handle on the loaded object, weak normally and strong while the entry
// is held in memory. Every completed load hands its object to `Commit`. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/ObjectHandle.h"

namespace quillon {

enum class SourceType : uint8_t {
    Resources = 0,    // engine built-in resource
    AssetBundle = 1,  // asset of an engine bundle file
    Package = 2,      // entry of a package file
};

// Kinds of package entries.
enum class Lumo3FileType : int32_t {
    Raw = 0,          // bytes
    AssetBundle = 1,  // an engine bundle stored inside the package
    Texture2D = 2,    // raw texture
};

enum class LoadType : uint8_t {
    None = 0,  // not yet decided
    Common = 1,
    Model = 2,        // model mesh
    ModelRef = 3,     // mesh reference asset
    MaterialRef = 4,  // material reference asset
    PrefabRef = 5,    // object template with a dependency list
};

// Bits of `Lumo3AssetInfo::flag`.
enum class AssetState : uint8_t {
    Fail = 1,
    InResources = 2,
    Cache = 4,
};

class Lumo3AssetInfo {
public:
    Lumo3AssetInfo() = default;
    explicit Lumo3AssetInfo(std::string_view assetName) : name(assetName) {}
    Lumo3AssetInfo(const Lumo3AssetInfo&) = delete;
    Lumo3AssetInfo& operator=(const Lumo3AssetInfo&) = delete;
    ~Lumo3AssetInfo() { Close(); }

    std::string name;  // the logical name as registered
    uint8_t flag = 0;  // AssetState bits; Fail is sticky for the catalogue's life
    LoadType mLoadType = LoadType::None;
    SourceType mSourceType = SourceType::Resources;
    uint8_t mSourceData = 0;  // index of the bundle or package among the catalogue's sources
    uint8_t mFileType = 0;    // Lumo3FileType of a package entry, 0 otherwise
    int32_t mFileData = 0;    // file id in the package, or the asset's index in its bundle's name list
    engine::ObjectHandle mHandle;

    // `Model` objects committed so far.
    static inline int32_t mModelAssetsCount = 0;

    bool failed() const { return Has(AssetState::Fail); }
    void MarkFail() { flag |= static_cast<uint8_t>(AssetState::Fail); }
    bool cacheState() const { return Has(AssetState::Cache); }
    // Setting or clearing `Cache` remakes the handle with the matching strength.
    void set_cacheState(bool cache);

    void AllocateHandle(engine::Object* obj, bool isCache);
    // The entry's object: the one loaded earlier while it lives, else `p` once it checks out.
    engine::Object* Commit(engine::Object* p);
    void VerifyLoadType(engine::Object* p);
    engine::Object* VerifyLoadObject(engine::Object* p);
    // Empties the handle when its object is gone.
    void validate();
    void Close() { mHandle.Free(); }

private:
    bool Has(AssetState s) const { return (flag & static_cast<uint8_t>(s)) != 0; }
};

}  // namespace quillon
