// What draws a scene object: its materials, where it sorts and how light treats it.
// Headless: nothing is drawn, the values are kept for the code that reads them. The
// kinds (sprite, line, mesh, particle, raw image) derive from it.
//
// `sharedMaterials` are the materials as content gave them, shared with every other
// user. `material` is this renderer's own copy of the first one: made on the first read
// and put in its place, so a change to it reaches this renderer alone. The copies go
// with the renderer. Templates give the materials as "sharedMaterials", or the first
// alone as "sharedMaterial".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/SerializedField.h"
#include "engine/Transform.h"

namespace engine {

class Renderer : public Component {
    ENGINE_TYPE(Renderer, Component, "Engine")
public:
    static constexpr std::string_view kDefaultSortingLayer = "Default";

    static void DescribeFields(FieldList& fields) {
        fields.Field("enabled", &Renderer::mEnabled)
            .Field("sharedMaterials", &Renderer::mSharedMaterials)
            .Field("sharedMaterial", &Renderer::BindSharedMaterial)
            .Field("sortingLayerName", &Renderer::mSortingLayerName)
            .Field("sortingOrder", &Renderer::mSortingOrder)
            .Field("castShadows", &Renderer::mCastShadows)
            .Field("receiveShadows", &Renderer::mReceiveShadows)
            .Field("useLightProbes", &Renderer::mUseLightProbes);
    }

    bool enabled() const { return mEnabled; }
    void set_enabled(bool enabled) { mEnabled = enabled; }

    // The first shared material; null for none.
    Material* sharedMaterial() const;
    void set_sharedMaterial(Material* material);
    const std::vector<Ref<Material>>& sharedMaterials() const { return mSharedMaterials; }
    void set_sharedMaterials(std::vector<Ref<Material>> materials) { mSharedMaterials = std::move(materials); }
    // This renderer's own copy of its first material (see above); null without one.
    Material* material();
    // Own copies of every material, made as `material` makes the first.
    std::vector<Material*> materials();

    const std::string& sortingLayerName() const { return mSortingLayerName; }
    void set_sortingLayerName(std::string_view name) { mSortingLayerName = name; }
    int sortingOrder() const { return mSortingOrder; }
    void set_sortingOrder(int order) { mSortingOrder = order; }

    bool castShadows() const { return mCastShadows; }
    void set_castShadows(bool on) { mCastShadows = on; }
    bool receiveShadows() const { return mReceiveShadows; }
    void set_receiveShadows(bool on) { mReceiveShadows = on; }
    bool useLightProbes() const { return mUseLightProbes; }
    void set_useLightProbes(bool on) { mUseLightProbes = on; }
    // The transform whose position the light probes are sampled at; null: the renderer's own.
    Transform* probeAnchor() const { return mProbeAnchor.get(); }
    void set_probeAnchor(Transform* anchor) { mProbeAnchor = anchor; }

protected:
    Renderer() = default;
    void OnBeforeDestroy() override;

private:
    void BindSharedMaterial(Ref<Material> material) { set_sharedMaterial(material.get()); }
    // The copy at `index`, made when the material there is not one yet.
    Material* OwnCopy(size_t index);

    bool mEnabled = true;
    std::vector<Ref<Material>> mSharedMaterials;
    std::vector<Ref<Material>> mCopies;  // made by `material`, destroyed with the renderer
    std::string mSortingLayerName{kDefaultSortingLayer};
    int mSortingOrder = 0;
    bool mCastShadows = true;
    bool mReceiveShadows = true;
    bool mUseLightProbes = true;
    Ref<Transform> mProbeAnchor;
};

}  // namespace engine
