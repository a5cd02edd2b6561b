/*
 * Manages pooled draw calls, each tying a panel's widgets to one texture and a material made for
 * that draw call. Create takes a released one or makes a new one, Fill gathers the widgets'
 * geometry, SortActive orders by render queue, and RenderActive runs the callbacks for a camera.
 * Release empties the draw call and returns it to the pool. The pool is one static object, and its
 * active list is also what tells an atlas whether its texture is in use.
 */
#include "toolkit/ToolkitDrawCall.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "toolkit/Panel.h"
#include "toolkit/Widget.h"

namespace toolkit {
namespace {

// Draw calls stay in owned once made; active and inactive hold plain pointers to them, and Create
// and Release move each from one list to the other.
struct Pool {
    std::vector<std::unique_ptr<ToolkitDrawCall>> owned;
    std::vector<ToolkitDrawCall*> active;
    std::vector<ToolkitDrawCall*> inactive;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

const std::vector<ToolkitDrawCall*>& ToolkitDrawCall::activeList() { return ThePool().active; }
const std::vector<ToolkitDrawCall*>& ToolkitDrawCall::inactiveList() { return ThePool().inactive; }

bool ToolkitDrawCall::CheckActiveTexture(const engine::Texture2D* tex) {
    if (!tex) return false;
    for (const ToolkitDrawCall* dc : ThePool().active) {
        if (dc->mTexture.get() == tex) return true;
    }
    return false;
}

ToolkitDrawCall* ToolkitDrawCall::Create(Panel* panel, engine::Material* material, engine::Texture2D* texture,
                                         engine::Shader* shader) {
    Pool& pool = ThePool();
    ToolkitDrawCall* dc;
    if (!pool.inactive.empty()) {
        dc = pool.inactive.back();
        pool.inactive.pop_back();
    } else {
        pool.owned.push_back(std::unique_ptr<ToolkitDrawCall>(new ToolkitDrawCall()));
        dc = pool.owned.back().get();
    }
    dc->mPanel = panel;
    dc->mBaseMaterial = material;
    dc->mTexture = texture;
    dc->mShader = shader;
    // A reused draw call still has its old material and render queue. MakeMaterial keeps the
    // material if it fits, and the queue stays until SetRenderQueue.
    dc->mDirty = true;
    dc->mRenderCount = 0;
    dc->MakeMaterial();
    pool.active.push_back(dc);
    return dc;
}

// Call once for each Create: a draw call listed twice as inactive would be handed out to two
// users.
void ToolkitDrawCall::Release(ToolkitDrawCall* dc) {
    Pool& pool = ThePool();
    std::erase(pool.active, dc);
    for (Widget* w : dc->mWidgets) {
        // A widget may already belong to another draw call, and that link must survive.
        if (w->mDrawCall == dc) w->mDrawCall = nullptr;
    }
    dc->mWidgets.clear();
    dc->mVerts.Clear();
    dc->mUvs.Clear();
    dc->mCols.Clear();
    dc->mOnRender = nullptr;
    dc->mPanel = nullptr;
    pool.inactive.push_back(dc);
}

void ToolkitDrawCall::MakeMaterial() {
    engine::Material* base = mBaseMaterial.get();
    engine::Shader* shader = mShader.get();
    // A destroyed base material reads as null, just like having none. mMadeFromNone tells the two
    // apart, so a copy of a material that has since gone is not taken for one made without a base.
    const bool same = mDynamicMaterial && mMadeWith.get() == shader &&
                      (base ? mMadeFrom.get() == base : mMadeFromNone);
    if (!same) {
        if (engine::Material* old = mDynamicMaterial.get()) engine::Object::DestroyImmediate(old);
        engine::Material* m;
        // The base is copied, never changed, so the texture and queue set below stay private to
        // this draw call.
        if (base && (!shader || shader->name() == base->shaderName())) {
            m = engine::Object::Create<engine::Material>(*base);
        } else {
            // Another shader than the material's: a material of that shader with the same texture.
            m = engine::Object::Create<engine::Material>(base ? base->name() : std::string("ToolkitDrawCall"),
                                                        shader ? shader->name() : std::string());
            if (base) m->set_color(base->color());
        }
        mDynamicMaterial = m;
        mMadeFrom = base;
        mMadeFromNone = base == nullptr;
        mMadeWith = shader;
    }
    if (engine::Material* m = mDynamicMaterial.get()) {
        // Set on every call, also when the material is kept, so a new texture or queue needs no
        // new material.
        m->set_mainTexture(mTexture.get());
        m->set_renderQueue(mRenderQueue);
    }
}

void ToolkitDrawCall::set_shader(engine::Shader* shader) {
    if (mShader.get() == shader) return;
    mShader = shader;
    MakeMaterial();
}

void ToolkitDrawCall::SetRenderQueue(ToolkitDrawCall* dc, int queue) {
    dc->mRenderQueue = queue;
    if (engine::Material* m = dc->mDynamicMaterial.get()) m->set_renderQueue(queue);
}

// Insertion sort: queues 30, 10, 20 become 10, 30, 20 and then 10, 20, 30. The strict comparison
// keeps draw calls of equal queue in their present order.
void ToolkitDrawCall::SortActive() {
    auto& l = ThePool().active;
    for (size_t i = 1; i < l.size(); ++i) {
        ToolkitDrawCall* dc = l[i];
        size_t j = i;
        while (j > 0 && l[j - 1]->mRenderQueue > dc->mRenderQueue) {
            l[j] = l[j - 1];
            --j;
        }
        l[j] = dc;
    }
}

int ToolkitDrawCall::layer() const {
    const engine::GameObject* go = mPanel ? mPanel->gameObject() : nullptr;
    // Without a panel or its object the layer is -1, which RenderActive skips.
    return go ? go->layer() : -1;
}

// Widgets append to the shared buffers in list order, so the buffers are emptied first to avoid
// doubled geometry.
void ToolkitDrawCall::Fill() {
    mVerts.Clear();
    mUvs.Clear();
    mCols.Clear();
    for (const Widget* w : mWidgets) w->WriteToBuffers(mVerts, mUvs, mCols);
    mDirty = false;
}

void ToolkitDrawCall::Render(engine::Camera& camera) {
    ++mRenderCount;
    if (mOnRender) mOnRender(mDynamicMaterial.get());
}

void ToolkitDrawCall::RenderActive(engine::Camera& camera) {
    const auto mask = static_cast<unsigned>(camera.cullingMask());
    auto& l = ThePool().active;
    // By index: a render callback may change what is drawn.
    for (size_t i = 0; i < l.size(); ++i) {
        ToolkitDrawCall* dc = l[i];
        const int layer = dc->layer();
        // The range is tested before the shift, which is undefined for a negative layer or one of
        // 32 and up. Layer 5 needs the mask bit of value 32.
        if (layer >= 0 && layer < 32 && (mask & (1u << layer))) dc->Render(camera);
    }
}

}  // namespace toolkit
