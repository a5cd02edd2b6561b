// Load handles of the content pipeline. The caller polls `IsDone` (or yields the
// request from a routine), reads the result through `asset` (engine objects) or `data`
// (any result, such as a RawAsset), and releases the handle once per reference held.
// A `DataRequest` is read on a loader thread and finished on the main thread; a
// `BundleRequest` is served by the engine's asynchronous loads and advanced by the
// request pump. The pooled kinds return to their pool once released and done.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "content/Lumo3AssetInfo.h"
#include "engine/AssetBundle.h"
#include "engine/AsyncOperation.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace quillon {

class Request : public engine::CustomYieldInstruction {
public:
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() override = default;

    std::shared_ptr<Lumo3AssetInfo> mAssetInfo;
    int32_t RefCount = 0;
    // Dropped by the worker's reset: it will never become done, so the last holder's
    // release deletes it instead of waiting for a finish that cannot come.
    bool mDropped = false;

    virtual bool IsDone() const { return false; }
    virtual int32_t Priority() const { return 0; }
    virtual void set_Priority(int32_t) {}
    virtual float Progress() const { return 0; }
    // The result when it is an engine object of its own; null otherwise.
    virtual engine::Object* asset() const { return nullptr; }
    // Any result.
    virtual engine::Object* data() const { return asset(); }

    void AddRef() { ++RefCount; }
    // One holder lets go. At 0 a done request is disposed; one that is not done yet is
    // disposed by whoever finishes it, unless a later load joined it meanwhile.
    void Release();
    void Clear() {
        mAssetInfo.reset();
        RefCount = 0;
    }
    // Disposes a request that just became done when nobody holds it any more.
    void DisposeIfUnheld();

    bool keepWaiting() const override { return !IsDone(); }

    virtual void OnDispose() {}

    // `obj` when it is an engine object of its own (not a loaded text or byte holder).
    static engine::Object* EngineObject(engine::Object* obj);

protected:
    Request() = default;
};

// A read of a package entry on a loader thread, finished on the main thread.
class DataRequest : public Request {
public:
    uint8_t* rawPtr = nullptr;
    int32_t mSize = 0;
    bool mReqIsDone = false;
    engine::Ref<engine::Object> mObjResult;
    int32_t mThreadId = 0;
    // The package and file the read takes, fixed when the request is posted so the
    // loader threads touch nothing of the catalogue.
    void* mPkg = nullptr;
    int32_t mFileId = 0;

    bool IsDone() const override { return mReqIsDone; }
    engine::Object* asset() const override { return EngineObject(mObjResult.get()); }
    engine::Object* data() const override { return mObjResult.get(); }

    virtual void OnMain() {}
    // Loader thread: reads the entry's whole content.
    virtual void OnWork();
    // Returns a buffer nobody took over to the package library.
    virtual void Free();
    void Clear();
};

class BundleRequest : public Request {
public:
    enum class State : uint8_t {
        None = 0,
        ResourcesWait = 1,
        ResourcesLoad = 2,
        BundleWait = 3,
        BundleCreate = 4,
        BundleLoad = 5,
        AssetFileWait = 6,
        AssetFileLoad = 7,
    };

    State mIsState = State::None;
    std::shared_ptr<engine::AssetBundleCreateRequest> mBundleReq;
    std::shared_ptr<engine::AsyncOperation> mAssetReq;
    engine::Ref<engine::Object> mAssetObj;
    bool mAssetIsDone = false;

    bool IsDone() const override { return mAssetIsDone; }
    engine::Object* asset() const override { return EngineObject(mAssetObj.get()); }
    engine::Object* data() const override { return mAssetObj.get(); }

    // Keeps `obj`, wrapping a live engine text asset in a RawAsset_Text.
    void LoadAsset(engine::Object* obj);
    void Clear();
    void OnDispose() override;
};

// A finished load whose object names further assets, waiting on their loads.
struct PrefabRefRequest {
    BundleRequest* mSource = nullptr;
    engine::Ref<engine::Object> mAssetRef;
    std::vector<Request*> mRequests;
    int32_t mIndex = 0;

    PrefabRefRequest() { mRequests.reserve(20); }
    void Clear() {
        mSource = nullptr;
        mAssetRef.reset();
        mIndex = 0;
    }
};

// A load answered at once: the object was already loaded, or the entry failed.
class RequestDone final : public Request {
public:
    engine::Ref<engine::Object> obj;

    static RequestDone* New(const std::shared_ptr<Lumo3AssetInfo>& assetInfo, engine::Object* dataObj);
    bool IsDone() const override { return true; }
    engine::Object* asset() const override { return EngineObject(obj.get()); }
    engine::Object* data() const override { return obj.get(); }
    void OnDispose() override;
};

// Package bytes, finished as a RawAsset_Data that owns the read buffer.
class RawAsset_Request final : public DataRequest {
public:
    void OnMain() override;
    void OnDispose() override;
};

// A raw texture entry, finished as a texture.
class Texture2D_Request final : public DataRequest {
public:
    uint8_t* mTex2DData = nullptr;
    int32_t mTex2DSize = 0;

    void OnMain() override;
    void Free() override;
    void OnDispose() override;
};

}  // namespace quillon
