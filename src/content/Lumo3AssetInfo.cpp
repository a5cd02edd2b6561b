#include "content/Lumo3AssetInfo.h"

#include "app/FWDebugUtil.h"
#include "engine/AssetPath.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/ScriptableObject.h"

namespace quillon {
namespace {

// Game data assets are told apart by class name, wherever their classes live.
bool IsNamed(const engine::Object* p, std::string_view typeName) {
    for (const engine::Type* t = &p->GetType(); t; t = t->Base()) {
        if (t->Name() == typeName) return true;
    }
    return false;
}

bool Is(const engine::Object* p, const engine::Type& type) { return p->GetType().IsAssignableTo(type); }

}  // namespace

void Lumo3AssetInfo::set_cacheState(bool cache) {
    if (cache == cacheState()) return;
    if (cache) {
        flag |= static_cast<uint8_t>(AssetState::Cache);
    } else {
        flag &= static_cast<uint8_t>(~static_cast<uint8_t>(AssetState::Cache));
    }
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
    if (mLoadType != LoadType::None) return;
    if (!p) {
        mLoadType = LoadType::Common;
    } else if (Is(p, engine::GameObject::StaticType())) {
        const bool model = !name.empty() && (name[0] == 'a' || name[0] == 'A') &&
                           engine::AssetPath::StartsWithIgnoreCase(name, ModelRefPath);
        mLoadType = model ? LoadType::Model : LoadType::Common;
    } else if (Is(p, engine::ScriptableObject::StaticType())) {
        if (IsNamed(p, "MaterialRef")) {
            mLoadType = LoadType::MaterialRef;
        } else if (IsNamed(p, "MeshRef")) {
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
        // This build has no mesh or material reference assets and no template
        // dependency lists to unwrap: objects of those load types are used as loaded.
        case LoadType::ModelRef:
        case LoadType::MaterialRef:
        case LoadType::PrefabRef:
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
