#include "content/PrefabRef.h"

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "engine/GameObject.h"

namespace quillon {

void PrefabRef::PreLoad() {
    for (const ObjData& data : m_ObjData) {
        // Binding each asset to its target component comes with those components.
        if (!AssetBundleManager::Load(data.FullName)) {
            FWDebugUtil::LogError("PrefabRef {0}: bad asset {1}", gameObject() ? gameObject()->name() : std::string(),
                                  data.FullName);
        }
    }
    std::vector<ObjData>().swap(m_ObjData);
    engine::Object::Destroy(this);
}

}  // namespace quillon
