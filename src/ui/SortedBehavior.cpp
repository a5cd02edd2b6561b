/*
 * Keeps the render queue of an object's materials at a set distance from a widget's draw call, so
 * that things such as particles can be layered with the UI. Awake finds the object's own renderer,
 * Start collects child renderers, picks the widget and lists the materials, and Adjust then runs
 * every frame from Update or LateUpdate, writing only when the queue changes.
 */
#include "ui/SortedBehavior.h"

#include "toolkit/Sprite.h"
#include "toolkit/Texture.h"
#include "toolkit/ToolkitDrawCall.h"
#include "ui/LazyTexture.h"
#include "ui/OrlUITools.h"

namespace quillon {

void SortedBehavior::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("widgetInFrontOrder", &SortedBehavior::widgetInFrontOrder)
        .Field("adjust", &SortedBehavior::adjust)
        .Field("adjustWhenLateUpdate", &SortedBehavior::adjustWhenLateUpdate)
        .Field("fixedRQ", &SortedBehavior::fixedRQ)
        .Field("particleLayer", &SortedBehavior::particleLayer)
        .Field("includedChildren", &SortedBehavior::includedChildren)
        .Field("includeInactive", &SortedBehavior::includeInactive);
}

void SortedBehavior::SetWidget(engine::GameObject* go, toolkit::Widget* wgt) {
    if (!go) return;
    std::vector<SortedBehavior*> found;
    go->GetComponentsInChildren(found, true);
    for (SortedBehavior* s : found) s->widgetInFrontOrder = wgt;
}

void SortedBehavior::Awake() { mRenderer = GetComponent<engine::Renderer>(); }

// Takes renderers only from objects without children; one on an object in the middle of the tree
// is not collected.
void SortedBehavior::CollectLeaves(const engine::Transform* t) {
    if (t->childCount() == 0) {
        if (auto* r = t->gameObject()->GetComponent<engine::Renderer>()) mChildRenders.emplace_back(r);
        return;
    }
    for (const engine::Transform* child : t->children()) CollectLeaves(child);
}

void SortedBehavior::CollectChildren() {
    mChildRenders.clear();
    std::vector<engine::Renderer*> found;
    // -1 takes the leaves, 1 searches from this object, 2 searches from its first child alone, and
    // other values collect nothing. The leaf case returns early because CollectLeaves fills the
    // list itself, which the assign below would empty.
    switch (particleLayer) {
        case -1:
            CollectLeaves(transform());
            return;
        case 2:
            if (transform()->childCount() > 0) {
                transform()->GetChild(0)->gameObject()->GetComponentsInChildren(found, includeInactive);
            }
            break;
        case 1:
            gameObject()->GetComponentsInChildren(found, includeInactive);
            break;
        default:
            return;
    }
    mChildRenders.assign(found.begin(), found.end());
}

void SortedBehavior::Start() {
    if (includedChildren) CollectChildren();
    if (!widgetInFrontOrder) {
        // A widget set beforehand wins. Otherwise sprites are searched for first, then textures,
        // then lazy textures, so a sprite is taken even when a texture is nearer.
        toolkit::Widget* w = OrlUITools::FindInParents<toolkit::Sprite>(gameObject());
        if (!w) w = OrlUITools::FindInParents<toolkit::Texture>(gameObject());
        if (!w) w = OrlUITools::FindInParents<LazyTexture>(gameObject());
        widgetInFrontOrder = w;
    }
    // The list is built once; a material given to a renderer later is not adjusted until Start's
    // work is done again.
    mRenderMaterials.clear();
    if (engine::Renderer* own = mRenderer.get()) {
        for (const engine::Ref<engine::Material>& m : own->sharedMaterials()) {
            if (m) mRenderMaterials.push_back(m);
        }
    }
    for (const engine::Ref<engine::Renderer>& r : mChildRenders) {
        if (!r) continue;
        for (engine::Material* m : r->materials()) {
            if (m) mRenderMaterials.emplace_back(m);
        }
    }
}

void SortedBehavior::Adjust() {
    int target = fixedRQ;
    // A fixed queue other than 0 overrides the widget. Otherwise a draw call at queue 3004 with
    // adjust 2 gives 3006.
    if (target == 0) {
        toolkit::Widget* w = widgetInFrontOrder.get();
        toolkit::ToolkitDrawCall* dc = w ? w->drawCall() : nullptr;
        // A widget may have no draw call yet; m_rq is left alone and the next frame tries again.
        if (!dc) return;
        target = dc->renderQueue() + adjust;
    }
    // The draw call's queue can change at any time, so it is read each frame, but materials are
    // touched only when the result differs.
    if (target == m_rq) return;
    m_rq = target;
    for (const engine::Ref<engine::Material>& m : mRenderMaterials) {
        if (engine::Material* mat = m.get()) mat->set_renderQueue(target);
    }
}

void SortedBehavior::Update() {
    if (!adjustWhenLateUpdate) Adjust();
}

void SortedBehavior::LateUpdate() {
    if (adjustWhenLateUpdate) Adjust();
}

void SortedBehavior::OnDestroy() {
    widgetInFrontOrder.reset();
    mRenderer.reset();
}

}  // namespace quillon
