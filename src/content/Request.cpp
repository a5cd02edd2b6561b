/*
 * Carries a load from its raw result to the object callers read, then recycles the handle. For
 * package reads, OnWork fills rawPtr and mSize, OnMain builds the result from them, and Free
 * returns a buffer that no result took. The pooled kinds clear themselves in OnDispose before
 * going back, so the next user finds no old result or count.
 */
#include "content/Request.h"

#include "app/NativeMemory.h"
#include "content/AssetBundleManager.h"
#include "content/PkgFunctions.h"
#include "content/RawAsset.h"
#include "engine/TextAsset.h"

namespace quillon {

engine::Object* Request::EngineObject(engine::Object* obj) { return RawAsset::Is(obj) ? nullptr : obj; }

// The last release has three outcomes: a dropped request is deleted, a done one is disposed, and
// an unfinished one is left for DisposeIfUnheld. The caller must not touch the request afterwards.
void Request::Release() {
    if (--RefCount > 0) return;
    if (mDropped) {
        delete this;
        return;
    }
    if (IsDone()) OnDispose();
}

void Request::DisposeIfUnheld() {
    if (RefCount <= 0 && IsDone()) OnDispose();
}

// --- DataRequest

void DataRequest::OnWork() { mSize = AssetBundleManager::LoadPackageRawAsync(mPkg, mFileId, rawPtr); }

void DataRequest::Free() {
    if (rawPtr) PkgFunctions::destroyBuffer(rawPtr);
    rawPtr = nullptr;
    mSize = 0;
}

// Forgets rawPtr without returning it, so a buffer the request still owns has to go through Free
// first.
void DataRequest::Clear() {
    mObjResult = nullptr;
    mThreadId = 0;
    mAssetInfo.reset();
    RefCount = 0;
    rawPtr = nullptr;
    mSize = 0;
    mReqIsDone = false;
    mPkg = nullptr;
    mFileId = 0;
}

// --- BundleRequest

void BundleRequest::LoadAsset(engine::Object* obj) {
    if (obj && !obj->destroyed() && obj->GetType().IsAssignableTo(engine::TextAsset::StaticType())) {
        mAssetObj = engine::Object::Create<RawAsset_Text>(static_cast<engine::TextAsset*>(obj));
    } else {
        mAssetObj = obj;
    }
}

void BundleRequest::Clear() {
    mAssetInfo.reset();
    mBundleReq.reset();
    mAssetReq.reset();
    mAssetObj = nullptr;
    RefCount = 0;
    mAssetIsDone = false;
}

void BundleRequest::OnDispose() {
    Clear();
    AssetBundleManager::PutRequest(this);
}

// --- RequestDone

RequestDone* RequestDone::New(const std::shared_ptr<Lumo3AssetInfo>& assetInfo, engine::Object* dataObj) {
    RequestDone* r = AssetBundleManager::GetRequest<RequestDone>(assetInfo);
    r->obj = dataObj;
    return r;
}

void RequestDone::OnDispose() {
    Clear();
    obj = nullptr;
    AssetBundleManager::PutRequest(this);
}

// --- RawAsset_Request

void RawAsset_Request::OnMain() {
    // A negative size leaves mObjResult null, so a request can finish without a result.
    if (mSize < 0) return;
    mObjResult = engine::Object::Create<RawAsset_Data>(mAssetInfo ? mAssetInfo->name : std::string(), rawPtr, mSize);
    // The holder owns the buffer now.
    rawPtr = nullptr;
    mSize = 0;
}

void RawAsset_Request::OnDispose() {
    Clear();
    AssetBundleManager::PutRequest(this);
}

// --- Texture2D_Request

void Texture2D_Request::OnMain() {
    if (mSize < 0) return;
    const std::string_view name = mAssetInfo ? std::string_view(mAssetInfo->name) : std::string_view();
    // A separate texture buffer takes precedence over the package bytes. Both pointers stay set,
    // leaving the buffers for Free to release.
    if (mTex2DData) {
        mObjResult = AssetBundleManager::LoadTexture(name, mTex2DData, mTex2DSize);
    } else {
        mObjResult = AssetBundleManager::LoadTexture(name, rawPtr, mSize);
    }
}

void Texture2D_Request::Free() {
    DataRequest::Free();
    if (mTex2DData) Zuzud::NativeMemory::Free(mTex2DData);
    mTex2DData = nullptr;
    mTex2DSize = 0;
}

void Texture2D_Request::OnDispose() {
    Clear();
    AssetBundleManager::PutRequest(this);
}

}  // namespace quillon
