// One batch of a panel: consecutive widgets (in depth order) that share material, texture
// and shader, with a copy of their geometry in the panel's units. It renders with a
// material of its own, made from the widgets' material, that carries its render queue.
// Draw calls belong to the toolkit: a panel takes them from a pool when it batches and
// gives them back when it batches again or goes; the active list holds exactly those of
// enabled panels, in render-queue order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "toolkit/GrowList.h"

namespace toolkit {

class Panel;
class Widget;

class ToolkitDrawCall {
public:
    ToolkitDrawCall(const ToolkitDrawCall&) = delete;
    ToolkitDrawCall& operator=(const ToolkitDrawCall&) = delete;

    // Advances by one (wrapping to 0 at 2147483647) each time a panel rebuilds all of its
    // draw calls, so a reader can tell whether anything was batched again since it looked.
    static inline int32_t drawIndex = 0;

    static const std::vector<ToolkitDrawCall*>& activeList();
    static const std::vector<ToolkitDrawCall*>& inactiveList();
    // True when an active draw call draws with `tex`; false for none or an empty list.
    static bool CheckActiveTexture(const engine::Texture2D* tex);

    Panel* panel() const { return mPanel; }
    engine::Material* baseMaterial() const { return mBaseMaterial.get(); }
    // The material it renders with.
    engine::Material* dynamicMaterial() const { return mDynamicMaterial.get(); }
    engine::Texture2D* mainTexture() const { return mTexture.get(); }
    engine::Texture2D* drawTexture() const { return mainTexture(); }
    engine::Shader* shader() const { return mShader.get(); }
    // Renders with another shader from now on (its material is made again).
    void set_shader(engine::Shader* shader);
    int renderQueue() const { return mRenderQueue; }
    int depthStart() const { return mDepthStart; }
    int depthEnd() const { return mDepthEnd; }
    // The layer of its panel's object; cameras that see the layer render it.
    int layer() const;
    const std::vector<Widget*>& widgets() const { return mWidgets; }
    const GrowList<engine::Vector3>& verts() const { return mVerts; }
    const GrowList<engine::Vector2>& uvs() const { return mUvs; }
    const GrowList<engine::Color>& cols() const { return mCols; }
    const std::function<void(engine::Material*)>& onRender() const { return mOnRender; }
    int renderCount() const { return mRenderCount; }

    // One render by `camera`: counts, and runs the render callback with the material.
    void Render(engine::Camera& camera);

private:
    friend class Panel;
    friend class Toolkit;
    ToolkitDrawCall() = default;
    static ToolkitDrawCall* Create(Panel* panel, engine::Material* material, engine::Texture2D* texture,
                                   engine::Shader* shader);
    static void Release(ToolkitDrawCall* dc);
    static void SetRenderQueue(ToolkitDrawCall* dc, int queue);
    // Active draw calls in render-queue order, after the queues changed.
    static void SortActive();
    static void RenderActive(engine::Camera& camera);
    void MakeMaterial();
    // Copies the widgets' geometry in panel space.
    void Fill();

    Panel* mPanel = nullptr;
    engine::Ref<engine::Material> mBaseMaterial;
    engine::Ref<engine::Material> mDynamicMaterial;
    // What the dynamic material was made from: base material (or none) and shader.
    engine::Ref<engine::Material> mMadeFrom;
    engine::Ref<engine::Shader> mMadeWith;
    bool mMadeFromNone = false;
    engine::Ref<engine::Texture2D> mTexture;
    engine::Ref<engine::Shader> mShader;
    int mRenderQueue = 0;
    int mDepthStart = 0;
    int mDepthEnd = 0;
    bool mDirty = true;
    std::vector<Widget*> mWidgets;
    GrowList<engine::Vector3> mVerts;
    GrowList<engine::Vector2> mUvs;
    GrowList<engine::Color> mCols;
    std::function<void(engine::Material*)> mOnRender;
    int mRenderCount = 0;
};

}  // namespace toolkit
