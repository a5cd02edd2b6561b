// A panel collects the widgets below it (up to the next panel down), runs their
// per-frame update, refills the geometry of changed ones and batches them into draw calls
// in widget-depth order (ties keep creation order): neighbours that share material,
// texture and shader share a draw call. Panels are drawn in depth order, and render
// queues count up from 3000 through their draw calls unless a panel starts its own count
// (StartAt) or gives all its draw calls one queue (Explicit).
//
// A soft-clipping panel shows only its clip region: a rectangle (centre x, centre y,
// width, height) in its own units, moved by the clip offset, with soft edges of the
// clip softness; hits outside it are not delivered.
//
// The update of every panel runs once a frame after the after-frame callbacks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace toolkit {

class Widget;
class ToolkitDrawCall;

enum class Clipping : int32_t { None = 0, SoftClip = 1, ConstrainButDontClip = 2 };
enum class RenderQueue : int32_t { Automatic = 0, StartAt = 1, Explicit = 2 };
const engine::Type& ClippingType();
const engine::Type& RenderQueueType();

class Panel : public engine::Behaviour {
    ENGINE_TYPE(Panel, engine::Behaviour, "Toolkit")
public:
    static constexpr int kFirstRenderQueue = 3000;

    Panel();
    static void DescribeFields(engine::FieldList& fields);

    int depth() const { return mDepth; }
    void set_depth(int d);
    float alpha() const { return mAlpha; }
    void set_alpha(float a);
    // Own alpha times the alpha of the panels above.
    float finalAlpha() const;
    Clipping clipping() const { return mClipping; }
    void set_clipping(Clipping c);
    bool hasClipping() const { return mClipping == Clipping::SoftClip; }
    const engine::Vector4& baseClipRegion() const { return mBaseClipRegion; }
    void set_baseClipRegion(const engine::Vector4& r);
    const engine::Vector2& clipOffset() const { return mClipOffset; }
    void set_clipOffset(const engine::Vector2& o);
    const engine::Vector2& clipSoftness() const { return mClipSoftness; }
    void set_clipSoftness(const engine::Vector2& s) { mClipSoftness = s; }
    // The constrain offset keeps boxes inside the soft edges too.
    bool softBorderPadding = true;
    RenderQueue renderQueue() const { return mRenderQueue; }
    void set_renderQueue(RenderQueue q);
    int startingRenderQueue() const { return mStartingRenderQueue; }
    void set_startingRenderQueue(int q);

    // The clip region moved by the clip offset.
    engine::Vector4 finalClipRegion() const;
    // The offset that brings the box from `min` to `max` (own units) inside the clip area:
    // the clip region, less the softness on every side when soft-clipping with soft-border
    // padding; an area narrower (lower) than the box grows by the difference at both ends.
    engine::Vector3 CalculateConstrainOffset(const engine::Vector2& min, const engine::Vector2& max) const;
    // False for a world point outside the final clip region of a soft-clipping panel.
    bool IsInsideClip(const engine::Vector3& world) const;

    const std::vector<Widget*>& widgets() const { return mWidgets; }
    const std::vector<ToolkitDrawCall*>& drawCalls() const { return mDrawCalls; }
    // Marks every widget of this panel and of the panels below it changed.
    void MarkAllWidgetsChanged();
    // Runs this panel's update now instead of waiting for the frame's.
    void Refresh();

    // The nearest enabled panel on `t` or above it; null when none.
    static Panel* Find(const engine::Transform* t);
    // Enabled panels in depth order (ties: creation order).
    static const std::vector<Panel*>& list();
    // The frame's step: widgets without a panel look again, then every panel updates.
    static void UpdateAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Widget;
    // Templates give the clip region as [centre x, centre y, width, height].
    void set_baseClipRegionArray(const std::vector<float>& v);
    std::vector<float> baseClipRegionArray() const;
    void AddWidget(Widget* w);
    void RemoveWidget(Widget* w);
    void RequestRebuild() { mRebuild = true; }
    void RequestSort() {
        mSortWidgets = true;
        mRebuild = true;
    }
    void UpdateSelf();
    void FillAllDrawCalls();
    void ReleaseDrawCalls();
    static void SortPanels();
    static void AssignRenderQueues();

    int mDepth = 0;
    float mAlpha = 1;
    Clipping mClipping = Clipping::None;
    engine::Vector4 mBaseClipRegion;
    engine::Vector2 mClipOffset;
    engine::Vector2 mClipSoftness{4, 4};
    RenderQueue mRenderQueue = RenderQueue::Automatic;
    int mStartingRenderQueue = kFirstRenderQueue;
    uint64_t mSerial;

    std::vector<Widget*> mWidgets;
    std::vector<ToolkitDrawCall*> mDrawCalls;
    bool mRebuild = true;
    bool mSortWidgets = true;
};

}  // namespace toolkit
