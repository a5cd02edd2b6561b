// Base of everything the toolkit draws: a rectangle of whole units around a pivot, a
// colour, a depth within its panel, and the geometry it fills. A widget draws through
// the nearest enabled panel above it (itself included); the panel runs its per-frame
// update and refills its geometry when it was marked changed (`MarkAsChanged`), and
// batches it into draw calls. Geometry is in the widget's own units; quads go
// bottom-left, top-left, top-right, bottom-right.
//
// The virtual operations, in slot order: OnInit, OnUpdate, drawingDimensions, material,
// mainTexture, shader, MakePixelPerfect, border, OnFill, premultipliedAlpha,
// ClearPkgTexture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/Behaviour.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "toolkit/GrowList.h"
#include "toolkit/Pivot.h"

namespace toolkit {

class Panel;
class ToolkitDrawCall;

// Which side follows the other when the size changes: none, the height follows the width,
// or the width follows the height.
enum class Aspect : int32_t { Free = 0, BasedOnWidth = 1, BasedOnHeight = 2 };
const engine::Type& AspectType();

class Widget : public engine::Behaviour {
    ENGINE_TYPE(Widget, engine::Behaviour, "Toolkit")
public:
    static constexpr int kMinSize = 2;

    struct Geometry {
        GrowList<engine::Vector3> verts;
        GrowList<engine::Vector2> uvs;
        GrowList<engine::Color> cols;
        void Clear() {
            verts.Clear();
            uvs.Clear();
            cols.Clear();
        }
        bool hasVertices() const { return verts.size > 0; }
    };
    using RenderCallback = std::function<void(engine::Material*)>;

    static void DescribeFields(engine::FieldList& fields);

    int width() const { return mWidth; }
    void set_width(int w);
    int height() const { return mHeight; }
    void set_height(int h);
    // With an aspect other than Free only the leading side is taken; the other follows.
    void SetDimensions(int w, int h);
    Pivot pivot() const { return mPivot; }
    void set_pivot(Pivot p);
    engine::Vector2 pivotOffset() const { return PivotOffset(mPivot); }
    int depth() const { return mDepth; }
    void set_depth(int d);
    // Hits are ordered by this: panel depth × 1000 + widget depth.
    int raycastDepth() const;
    const engine::Color& color() const { return mColor; }
    void set_color(const engine::Color& c);
    float alpha() const { return mColor.a; }
    void set_alpha(float a);
    // The colour's alpha times the panel's.
    float finalAlpha() const;
    Aspect aspect() const { return mAspect; }
    void set_aspect(Aspect a);
    float aspectRatio() const { return mAspectRatio; }
    void set_aspectRatio(float r);
    // Size the box collider on the same object to the widget at every change of size or pivot.
    bool autoResizeBoxCollider = false;

    Panel* panel() const { return mPanel; }
    ToolkitDrawCall* drawCall() const { return mDrawCall; }
    // Drawn when enabled and not (nearly) transparent.
    bool isVisible() const;

    // Corners bottom-left, top-left, top-right, bottom-right: in own units, and in the world.
    std::array<engine::Vector3, 4> localCorners() const;
    std::array<engine::Vector3, 4> worldCorners() const;

    // The geometry as last filled, in own units.
    Geometry geometry;
    const RenderCallback& onRender() const { return mOnRender; }
    // A widget with a render callback gets a draw call of its own, which runs the callback
    // with its material at every render.
    void set_onRender(RenderCallback callback);

    // Refill at the next panel update.
    void MarkAsChanged() { mChanged = true; }
    // The object moved under another parent: find the panel again.
    void ParentHasChanged();
    // Every widget under `go` (itself included) finds its panel again.
    static void MarkParentAsChanged(engine::GameObject* go);
    void RemoveFromPanel();
    // Joins the nearest enabled panel above, or waits for one.
    void CreatePanel();

    // Virtual slots.
    virtual void OnInit() {}
    // Run by the panel every frame before the geometry is checked.
    virtual void OnUpdate() {}
    // The drawn rectangle in own units: left, bottom, right, top.
    virtual engine::Vector4 drawingDimensions() const;
    virtual engine::Material* material() const { return nullptr; }
    virtual void set_material(engine::Material*) {}
    virtual engine::Texture2D* mainTexture() const;
    virtual void set_mainTexture(engine::Texture2D*) {}
    virtual engine::Shader* shader() const;
    virtual void set_shader(engine::Shader*) {}
    // Whole-unit position, unit scale.
    virtual void MakePixelPerfect();
    // Left, bottom, right, top border in texels.
    virtual engine::Vector4 border() const { return {}; }
    virtual void set_border(const engine::Vector4&) {}
    virtual void OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs,
                        GrowList<engine::Color>& cols) {}
    virtual bool premultipliedAlpha() const { return false; }
    // The last step of the widget's destruction, after it has left its panel and its
    // geometry is cleared: a widget that borrowed a texture gives it back.
    virtual void ClearPkgTexture() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Widget();
    // The widget's colour for its vertices: final alpha, and premultiplied when the material is.
    engine::Color drawingColor() const;
    // Materials and textures changed: the panel batches again.
    void RequestRebatch();

private:
    friend class Panel;
    friend class ToolkitDrawCall;
    // Fills when changed and takes the placement in the panel; true when what the panel
    // holds of this widget is out of date.
    bool UpdateGeometry();
    // Own units to the panel's.
    engine::Matrix4x4 LocalToPanel() const;
    // Appends the geometry in panel space.
    void WriteToBuffers(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs,
                        GrowList<engine::Color>& cols) const;
    // Takes a new size (at least kMinSize a side); under a Free aspect the ratio follows.
    void ApplySize(int w, int h);
    void ResizeCollider();
    void Detach();
    // Widgets waiting for a panel look again.
    static void FindPanelsForOrphans();

    int mWidth = 100;
    int mHeight = 100;
    Pivot mPivot = Pivot::Center;
    int mDepth = 0;
    engine::Color mColor;
    Aspect mAspect = Aspect::Free;
    float mAspectRatio = 1;
    bool mChanged = true;
    uint64_t mSerial;  // creation order, for ties of depth
    Panel* mPanel = nullptr;
    ToolkitDrawCall* mDrawCall = nullptr;
    engine::Matrix4x4 mLocalToPanel;
    bool mPlaced = false;
    RenderCallback mOnRender;
};

}  // namespace toolkit
