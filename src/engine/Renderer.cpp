/*
 * Swaps shared materials for private copies on demand: material() and materials() both go through
 * OwnCopy, which fills the slot with the copy and lists it in mCopies for OnBeforeDestroy.
 */
#include "engine/Renderer.h"

#include <algorithm>

namespace engine {

Material* Renderer::sharedMaterial() const { return mSharedMaterials.empty() ? nullptr : mSharedMaterials[0].get(); }

void Renderer::set_sharedMaterial(Material* material) {
    if (mSharedMaterials.empty()) {
        mSharedMaterials.emplace_back(material);
    } else {
        mSharedMaterials[0] = material;
    }
}

Material* Renderer::OwnCopy(size_t index) {
    Material* shared = mSharedMaterials[index].get();
    if (!shared) return nullptr;
    // The slot already holds one of this renderer's copies, so repeated reads do not copy again.
    if (std::find(mCopies.begin(), mCopies.end(), shared) != mCopies.end()) return shared;
    Material* copy = Object::Create<Material>(*shared);
    // The list keeps the copy even after set_sharedMaterial replaces it in its slot, so it is
    // still destroyed with the renderer.
    mCopies.emplace_back(copy);
    mSharedMaterials[index] = copy;
    return copy;
}

Material* Renderer::material() { return mSharedMaterials.empty() ? nullptr : OwnCopy(0); }

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(mSharedMaterials.size());
    for (size_t i = 0; i < mSharedMaterials.size(); ++i) out.push_back(OwnCopy(i));
    return out;
}

void Renderer::OnBeforeDestroy() {
    for (const Ref<Material>& copy : mCopies) {
        if (copy) Object::Destroy(copy.get());
    }
    mCopies.clear();
    Component::OnBeforeDestroy();
}

}  // namespace engine
