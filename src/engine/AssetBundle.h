// A bundle of named assets (layout in AssetBundleLayout.h), opened from a file or from
// a byte offset inside one, such as an embedded bundle in a package. The bundle keeps
// its file open until it is unloaded and reads each asset on first load; loading the
// same asset again gives the same object while that object lives. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AssetBundleLayout.h"
#include "engine/AsyncOperation.h"
#include "engine/Object.h"

namespace engine {

class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle final : public Object {
    ENGINE_TYPE(AssetBundle, Object, "Engine")
public:
    // Opens the bundle that starts `offset` bytes into the file `path` ("<package>!assets/x"
    // names a file of the application package). Null (engine log) when it does not check out
    // or that bundle is open already.
    static AssetBundle* LoadFromFile(std::string_view path, uint64_t offset = 0);
    // The same, done over the next frame.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string_view path, uint64_t offset = 0);
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

    // The asset paths in the bundle's table order.
    const std::vector<std::string>& GetAllAssetNames() const { return mNames; }
    // Asset paths compare ignoring ASCII case.
    bool Contains(std::string_view name) const { return Find(name) >= 0; }

    // The asset of that path when it is of `type` (or derived from it); null otherwise or
    // when it cannot be read (engine log).
    Object* LoadAsset(std::string_view name, const Type& type = Object::StaticType());
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, const Type& type = Object::StaticType());
    // Every asset of `type`, in table order; assets that cannot be read are left out.
    std::vector<Object*> LoadAllAssets(const Type& type = Object::StaticType());
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const Type& type = Object::StaticType());

    // Closes the bundle and destroys this object; with `unloadAllLoadedObjects` the
    // assets loaded from it are destroyed too, else they stay.
    void Unload(bool unloadAllLoadedObjects);

    const std::string& path() const { return mPath; }
    uint64_t offset() const { return mOffset; }

private:
    AssetBundle() : Object("AssetBundle") {}
    friend class Object;
    void OnBeforeDestroy() override;

    int Find(std::string_view name) const;
    Object* LoadAt(int index, const Type& type);
    // Reads an asset's bytes after checking that the bundle still reads as it did when opened.
    bool ReadAsset(int index, std::vector<uint8_t>& bytes);

    int mFd = -1;
    std::string mPath;  // as given
    std::string mFile;  // the file opened
    uint64_t mOffset = 0;
    AssetBundleHeader mHeader;
    std::vector<AssetBundleEntry> mEntries;
    std::vector<std::string> mNames;
    std::unordered_map<std::string, int> mIndex;  // folded name -> table position
    std::vector<Ref<Object>> mLoaded;
    std::vector<bool> mDecoding;  // guards a material that names itself
};

// An asynchronous open; `assetBundle` is set once done (null when it failed).
class AssetBundleCreateRequest final : public AsyncOperation {
public:
    AssetBundleCreateRequest(std::string_view path, uint64_t offset) : mPath(path), mOffset(offset) {}
    AssetBundle* assetBundle() const { return mBundle.get(); }

protected:
    bool Advance() override;

private:
    std::string mPath;
    uint64_t mOffset;
    Ref<AssetBundle> mBundle;
};

// An asynchronous asset load from a bundle; `asset` (or `allAssets`) is set once done.
class AssetBundleRequest final : public AsyncOperation {
public:
    AssetBundleRequest(AssetBundle* bundle, std::string_view name, const Type& type, bool all)
        : mBundle(bundle), mName(name), mType(&type), mAll(all) {}
    Object* asset() const { return mAsset.get(); }
    const std::vector<Ref<Object>>& allAssets() const { return mAllAssets; }

protected:
    bool Advance() override;

private:
    Ref<AssetBundle> mBundle;
    std::string mName;
    const Type* mType;
    bool mAll;
    Ref<Object> mAsset;
    std::vector<Ref<Object>> mAllAssets;
};

}  // namespace engine
