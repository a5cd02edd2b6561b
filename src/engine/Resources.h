// Built-in resources and the unload of unreferenced assets. A built-in resource is a
// file under `Application::resourcesPath()`, addressed by its path without extension
// ("ab_idx" for "ab_idx.txt"); its kind follows the extension as in AssetDecoder.h.
// Without such a file, "SpriteAnimController" is the engine's own one-state machine
// (AnimatorController::CreateSpriteAnim).
// Paths compare ignoring ASCII case, and a path that is absolute, holds a ".." segment,
// a backslash or a NUL is refused before it touches the file system.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/AsyncOperation.h"
#include "engine/Object.h"

namespace engine {

// An asynchronous built-in resource load; `asset` is set once done.
class ResourceRequest final : public AsyncOperation {
public:
    ResourceRequest(std::string_view path, const Type& type) : mPath(path), mType(&type) {}
    Object* asset() const { return mAsset.get(); }

protected:
    bool Advance() override;

private:
    std::string mPath;
    const Type* mType;
    Ref<Object> mAsset;
};

class Resources {
public:
    // Unloads every asset that nothing references any more; done over the next frame.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static int unloadCount() { return sUnloads; }
    static void Reset() { sUnloads = 0; }

    // The resource at `path` when it is of `type` (or derived from it); null when there
    // is none or it cannot be read (engine log for a file that does not check out).
    // Loading a resource again gives the same object while that object lives.
    static Object* Load(std::string_view path, const Type& type = Object::StaticType());
    template <class T>
    static T* Load(std::string_view path) {
        return static_cast<T*>(Load(path, T::StaticType()));
    }
    // The same, done over the next frame.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, const Type& type = Object::StaticType());
    // The file a path names, or "" when there is none.
    static std::string FindFile(std::string_view path);

private:
    static inline int sUnloads = 0;
};

}  // namespace engine
