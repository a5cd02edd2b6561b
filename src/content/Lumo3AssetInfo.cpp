/*
 * Turns a freshly loaded engine object into the one an entry hands out, and keeps hold of it. A
 * load ends in Commit, which prefers an object still alive from an earlier load; otherwise it
 * settles the load type, unwraps or prepares the object accordingly and stores a handle. The Cache
 * bit in `flag` decides the handle's strength, both at that moment and when the bit is switched
 * later.
 */
#include "content/Lumo3AssetInfo.h"

#include "app/FWDebugUtil.h"
#include "content/MaterialRef.h"
#include "content/MeshRef.h"
#include "content/PrefabRef.h"
#include "engine/AssetPath.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/ScriptableObject.h"

namespace quillon {
namespace {

bool Is(const engine::Object* p, const engine::Type& type) { return p->GetType().IsAssignableTo(type); }

}  // namespace

void Lumo3AssetInfo::set_cacheState(bool cache) {
    if (cache == cacheState()) return;
    if (cache) {
        flag |= static_cast<uint8_t>(AssetState::Cache);
    } else {
        flag &= static_cast<uint8_t>(~static_cast<uint8_t>(AssetState::Cache));
    }
    // The target is read before the handle is freed, since afterwards nothing here leads to it. If
    // the object is already gone, the handle is left empty and only the flag changes.
    if (mHandle.IsAllocated()) {
        engine::Object* obj = mHandle.Target();
        mHandle.Free();
        if (obj) AllocateHandle(obj, cache);
    }
}

void Lumo3AssetInfo::AllocateHandle(engine::Object* obj, bool isCache) {
    mHandle = isCache ? engine::ObjectHandle::Strong(obj) : engine::ObjectHandle::Weak(obj);
}

engine::Object* Lumo3AssetInfo::Commit(engine::Object* p) {
    // When a name is loaded twice, the later load gets the first object while that lives, so
    // callers share one. A handle whose target is gone is freed to make room for the new object.
    if (mHandle.IsAllocated()) {
        if (engine::Object* earlier = mHandle.Target()) return earlier;
        mHandle.Free();
    }
    if (!p) {
        FWDebugUtil::LogError("Asset Error : Commit null {0}", name);
        MarkFail();
        return nullptr;
    }
    engine::Object* obj = VerifyLoadObject(p);
    if (!obj) {
        MarkFail();
        FWDebugUtil::LogError("Asset error : Commit Verify null {0}", name);
        return nullptr;
    }
    AllocateHandle(obj, cacheState());
    return obj;
}

void Lumo3AssetInfo::VerifyLoadType(engine::Object* p) {
    // Decided once: a type set earlier stands, whatever `p` is. PrefabRef is not chosen below, so
    // it applies only where it was set beforehand.
    if (mLoadType != LoadType::None) return;
    if (!p) {
        mLoadType = LoadType::Common;
    } else if (Is(p, engine::GameObject::StaticType())) {
        const bool model = !name.empty() && (name[0] == 'a' || name[0] == 'A') &&
                           engine::AssetPath::StartsWithIgnoreCase(name, PrefabRef::ModelRefPath);
        mLoadType = model ? LoadType::Model : LoadType::Common;
    } else if (Is(p, engine::ScriptableObject::StaticType())) {
        if (Is(p, MaterialRef::StaticType())) {
            mLoadType = LoadType::MaterialRef;
        } else if (Is(p, MeshRef::StaticType())) {
            mLoadType = LoadType::ModelRef;
        } else {
            mLoadType = LoadType::Common;
        }
    } else {
        mLoadType = LoadType::Common;
    }
}

engine::Object* Lumo3AssetInfo::VerifyLoadObject(engine::Object* p) {
    VerifyLoadType(p);
    switch (mLoadType) {
        case LoadType::Model: {
            ++mModelAssetsCount;
            engine::Mesh* mesh = nullptr;
            // A bare mesh gets here only when the type was already Model before this object came.
            // A GameObject without a MeshFilter, or whose filter has no shared mesh, yields null,
            // which Commit turns into a failed entry.
            if (Is(p, engine::Mesh::StaticType())) {
                mesh = static_cast<engine::Mesh*>(p);
            } else if (Is(p, engine::GameObject::StaticType())) {
                if (auto* filter = static_cast<engine::GameObject*>(p)->GetComponent<engine::MeshFilter>()) {
                    mesh = filter->sharedMesh();
                }
            }
            if (mesh) mesh->set_name(name);
            return mesh;
        }
        case LoadType::ModelRef:
            if (auto* ref = dynamic_cast<MeshRef*>(p)) return ref->mMesh.get();
            return p;
        case LoadType::MaterialRef:
            if (auto* ref = dynamic_cast<MaterialRef*>(p)) return ref->Load(name);
            return p;
        case LoadType::PrefabRef:
            if (auto* tpl = dynamic_cast<engine::ObjectTemplate*>(p)) {
                PrefabRef::PreLoad(*tpl);
            } else if (auto* go = dynamic_cast<engine::GameObject*>(p)) {
                if (auto* ref = go->GetComponent<PrefabRef>()) ref->PreLoad();
            }
            return p;
        case LoadType::None:
        case LoadType::Common:
            return p;
    }
    return p;
}

void Lumo3AssetInfo::validate() {
    if (mHandle.IsAllocated() && !mHandle.Target()) mHandle.Free();
}

}  // namespace quillon
