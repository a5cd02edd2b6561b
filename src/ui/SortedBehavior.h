// Keeps particle and mesh renderers drawn just in front of or behind a UI widget: the
// render queue of the widget's draw call plus `adjust` (or `fixedRQ` when set) goes to the
// renderers' materials whenever it changes. The materials are the shared ones of the
// object's own renderer (so every user of them follows) and private copies of each
// collected child renderer's.
//
// Which child renderers (`includedChildren`), by `particleLayer`: -1 those of the leaves
// of the object's subtree; 2 every renderer under the object's first child, that child
// included; 1 every renderer under the object, itself included; any other value none.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "toolkit/Widget.h"

namespace quillon {

class SortedBehavior : public engine::Behaviour {
    ENGINE_TYPE(SortedBehavior, engine::Behaviour, "")
public:
    SortedBehavior() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<toolkit::Widget> widgetInFrontOrder;
    int adjust = -1;
    bool adjustWhenLateUpdate = false;
    int fixedRQ = 0;
    int particleLayer = 1;
    bool includedChildren = false;
    bool includeInactive = true;

    // Sets the widget on the SortedBehavior of `go` and of every object below it.
    static void SetWidget(engine::GameObject* go, toolkit::Widget* wgt);

    int renderQueue() const { return m_rq; }
    const std::vector<engine::Ref<engine::Renderer>>& childRenderers() const { return mChildRenders; }
    const std::vector<engine::Ref<engine::Material>>& renderMaterials() const { return mRenderMaterials; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void CollectChildren();
    void CollectLeaves(const engine::Transform* t);
    void Adjust();

    engine::Ref<engine::Renderer> mRenderer;
    std::vector<engine::Ref<engine::Renderer>> mChildRenders;
    int m_rq = -1;
    std::vector<engine::Ref<engine::Material>> mRenderMaterials;
};

}  // namespace quillon
