/*
 * Fills a referenced material with its textures at load time, resolving each logical name through
 * the bundle manager.
 */
#include "content/MaterialRef.h"

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"

namespace quillon {

engine::Material* MaterialRef::Load(std::string_view name) {
    engine::Material* material = m_Material.get();
    if (!material) {
        FWDebugUtil::LogError("bad MaterialRef.mMaterial : {0} ", name);
        return nullptr;
    }
    // A texture that does not load is logged and skipped, so the material keeps what it had under
    // that property.
    for (const TextureData& pair : m_Textures) {
        if (engine::Texture2D* tex = AssetBundleManager::Load<engine::Texture2D>(pair.mValue)) {
            material->SetTexture(pair.mKey, tex);
        } else {
            FWDebugUtil::LogError("MaterialRef texture {0} is bad : {1}", pair.mKey, name);
        }
    }
    return material;
}

}  // namespace quillon
