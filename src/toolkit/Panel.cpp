/*
 * Gathers the widgets of a panel into draw calls and orders the draw calls of all enabled panels.
 * An update first gives orphan widgets a panel, then lets each widget refresh its geometry, then
 * either rebuilds the panel's draw calls or refills the dirty ones, and last hands out render
 * queues across panels. Setters and list changes mostly just raise flags that this pass acts on.
 * The panel list and its flags are shared by all panels, so one panel's change can renumber the
 * others.
 */
#include "toolkit/Panel.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "toolkit/Toolkit.h"
#include "toolkit/ToolkitDrawCall.h"
#include "toolkit/Widget.h"

namespace toolkit {
namespace {

// Serials rise in construction order and break ties between panels of equal depth.
uint64_t gNextSerial = 1;

struct Panels {
    std::vector<Panel*> list;
    bool sorted = true;
    // Draw calls came or went, or panels moved in depth order: render queues are given again.
    bool queuesDirty = true;
};

Panels& P() {
    static Panels panels;
    return panels;
}

// Equal depths fall back to the serial, which keeps the order the same from one sort to the next.
bool WidgetBefore(const Widget* a, const Widget* b, uint64_t serialA, uint64_t serialB) {
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    return serialA < serialB;
}

}  // namespace

const engine::Type& ClippingType() {
    static const engine::Type type("Toolkit", "Clipping", {{"None", 0}, {"SoftClip", 1}, {"ConstrainButDontClip", 2}});
    return type;
}

const engine::Type& RenderQueueType() {
    static const engine::Type type("Toolkit", "RenderQueue", {{"Automatic", 0}, {"StartAt", 1}, {"Explicit", 2}});
    return type;
}

Panel::Panel() : mSerial(gNextSerial++) {}

void Panel::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("depth", &Panel::set_depth, &Panel::depth)
        .Field("alpha", &Panel::set_alpha, &Panel::alpha)
        .Field("clipping", &Panel::set_clipping, &Panel::clipping, ClippingType())
        .Field("baseClipRegion", &Panel::set_baseClipRegionArray, &Panel::baseClipRegionArray)
        .Field("clipOffset", &Panel::set_clipOffset, &Panel::clipOffset)
        .Field("clipSoftness", &Panel::set_clipSoftness, &Panel::clipSoftness)
        .Field("softBorderPadding", &Panel::softBorderPadding)
        .Field("renderQueue", &Panel::set_renderQueue, &Panel::renderQueue, RenderQueueType())
        .Field("startingRenderQueue", &Panel::set_startingRenderQueue, &Panel::startingRenderQueue);
}

// Only flags the list; the next SortPanels call reorders it, so several depth changes cost one
// sort.
void Panel::set_depth(int d) {
    if (d == mDepth) return;
    mDepth = d;
    P().sorted = false;
    P().queuesDirty = true;
}

void Panel::set_alpha(float a) {
    a = engine::Clamp01(a);
    if (a == mAlpha) return;
    mAlpha = a;
    MarkAllWidgetsChanged();
}

// The search starts at the parent, as starting at this transform could find the panel itself. A
// panel at 0.5 under another at 0.5 ends at 0.25.
float Panel::finalAlpha() const {
    float a = mAlpha;
    const engine::Transform* up = transform()->parent();
    if (const Panel* parent = up ? Find(up) : nullptr) a *= parent->finalAlpha();
    return a;
}

void Panel::set_clipping(Clipping c) { mClipping = c; }

void Panel::set_baseClipRegion(const engine::Vector4& r) { mBaseClipRegion = r; }

std::vector<float> Panel::baseClipRegionArray() const {
    return {mBaseClipRegion.x, mBaseClipRegion.y, mBaseClipRegion.z, mBaseClipRegion.w};
}

void Panel::set_baseClipRegionArray(const std::vector<float>& v) {
    // Any other length leaves the current region untouched.
    if (v.size() != 4) {
        engine::Debug::LogWarning("Toolkit.Panel: baseClipRegion takes 4 numbers (centre x, centre y, width, height)");
        return;
    }
    set_baseClipRegion({v[0], v[1], v[2], v[3]});
}

void Panel::set_clipOffset(const engine::Vector2& o) { mClipOffset = o; }

void Panel::set_renderQueue(RenderQueue q) {
    if (q == mRenderQueue) return;
    mRenderQueue = q;
    P().queuesDirty = true;
}

void Panel::set_startingRenderQueue(int q) {
    if (q == mStartingRenderQueue) return;
    mStartingRenderQueue = q;
    P().queuesDirty = true;
}

engine::Vector4 Panel::finalClipRegion() const {
    return {mBaseClipRegion.x + mClipOffset.x, mBaseClipRegion.y + mClipOffset.y, mBaseClipRegion.z, mBaseClipRegion.w};
}

// The box must be in the same space as the clip region. With a region from -50 to 50, a box from
// -60 to 20 gets an x offset of 10, which brings its left edge to -50.
engine::Vector3 Panel::CalculateConstrainOffset(const engine::Vector2& min, const engine::Vector2& max) const {
    const engine::Vector4 r = finalClipRegion();
    float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f;
    float y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
    if (mClipping == Clipping::SoftClip && softBorderPadding) {
        x0 += mClipSoftness.x;
        x1 -= mClipSoftness.x;
        y0 += mClipSoftness.y;
        y1 -= mClipSoftness.y;
    }
    // An area smaller than the box grows by the difference at both ends.
    const float dw = (max.x - min.x) - (x1 - x0);
    // This lets a large box move while still covering the area. For an area from -50 to 50 and a
    // box from -100 to 40, dw is 40 and the limits become -90 and 90; the offset of 10 puts the
    // box at -90 to 50.
    if (dw > 0) {
        x0 -= dw;
        x1 += dw;
    }
    const float dh = (max.y - min.y) - (y1 - y0);
    if (dh > 0) {
        y0 -= dh;
        y1 += dh;
    }
    engine::Vector3 offset;
    if (min.x < x0) offset.x += x0 - min.x;
    if (max.x > x1) offset.x -= max.x - x1;
    if (min.y < y0) offset.y += y0 - min.y;
    if (max.y > y1) offset.y -= max.y - y1;
    return offset;
}

// The test is made in the panel's local space with edges included: with centre 10 and width 100,
// local x 60 is inside and 61 is not.
bool Panel::IsInsideClip(const engine::Vector3& world) const {
    if (!hasClipping()) return true;
    const engine::Vector3 p = transform()->InverseTransformPoint(world);
    const engine::Vector4 r = finalClipRegion();
    return std::fabs(p.x - r.x) <= r.z * 0.5f && std::fabs(p.y - r.y) <= r.w * 0.5f;
}

// Panels below this one multiply its alpha into theirs through finalAlpha, so their widgets must
// be redrawn too.
void Panel::MarkAllWidgetsChanged() {
    for (Panel* p : P().list) {
        if (p != this && !p->transform()->IsChildOf(transform())) continue;
        for (Widget* w : p->mWidgets) w->MarkAsChanged();
    }
    for (Widget* w : mWidgets) w->MarkAsChanged();  // also while this panel is not in the list
}

// Updates this panel alone, but still assigns queues over the whole list, since its new draw calls
// can shift the numbers of later panels.
void Panel::Refresh() {
    Widget::FindPanelsForOrphans();
    UpdateSelf();
    AssignRenderQueues();
}

// The walk includes `t` itself and passes over disabled panels to reach an enabled one further up.
Panel* Panel::Find(const engine::Transform* t) {
    for (; t; t = t->parent()) {
        Panel* p = t->gameObject()->GetComponent<Panel>();
        if (p && p->isActiveAndEnabled()) return p;
    }
    return nullptr;
}

const std::vector<Panel*>& Panel::list() {
    SortPanels();
    return P().list;
}

void Panel::SortPanels() {
    Panels& s = P();
    if (s.sorted) return;
    // Insertion sort: stable, in place, and nearly sorted lists are the common case.
    auto& l = s.list;
    for (size_t i = 1; i < l.size(); ++i) {
        Panel* p = l[i];
        size_t j = i;
        while (j > 0 && (l[j - 1]->mDepth > p->mDepth || (l[j - 1]->mDepth == p->mDepth && l[j - 1]->mSerial > p->mSerial))) {
            l[j] = l[j - 1];
            --j;
        }
        l[j] = p;
    }
    s.sorted = true;
    // Queue numbers follow list order, so a new order makes them stale.
    s.queuesDirty = true;
}

void Panel::OnEnable() {
    Toolkit::Retain();
    P().list.push_back(this);
    P().sorted = false;
    // Disabling released the draw calls, so they have to be built again.
    mRebuild = true;
}

void Panel::OnDisable() {
    // Must come before the swap below, because it clears the draw call pointers by walking
    // mWidgets.
    ReleaseDrawCalls();
    // Its widgets look for another panel at the next update.
    std::vector<Widget*> widgets;
    // With mWidgets emptied first, a RemoveWidget call during the loop finds nothing to erase and
    // cannot disturb the iteration.
    widgets.swap(mWidgets);
    for (Widget* w : widgets) w->RemoveFromPanel();
    std::erase(P().list, this);
    P().queuesDirty = true;
    Toolkit::Release();
}

void Panel::AddWidget(Widget* w) {
    mWidgets.push_back(w);
    RequestSort();
}

// Erasing keeps the remaining order, so no sort is requested. A widget without a draw call was not
// being drawn and needs no rebuild either.
void Panel::RemoveWidget(Widget* w) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), w);
    if (it == mWidgets.end()) return;
    mWidgets.erase(it);
    if (ToolkitDrawCall* dc = w->mDrawCall) {
        // The draw call must not reach the widget again: it may be gone before the rebuild.
        std::erase(dc->mWidgets, w);
        w->mDrawCall = nullptr;
        mRebuild = true;
    }
}

void Panel::ReleaseDrawCalls() {
    // Released last first, so the pool hands them out again in the same order.
    for (auto it = mDrawCalls.rbegin(); it != mDrawCalls.rend(); ++it) ToolkitDrawCall::Release(*it);
    if (!mDrawCalls.empty()) P().queuesDirty = true;
    mDrawCalls.clear();
    // Released draw calls can be handed out again, so no widget may keep pointing at one.
    for (Widget* w : mWidgets) w->mDrawCall = nullptr;
}

void Panel::UpdateSelf() {
    for (size_t i = 0; i < mWidgets.size();) {
        Widget* w = mWidgets[i];
        w->OnUpdate();
        // The update may take the widget out of the panel; the next one moved into its place.
        if (i >= mWidgets.size() || mWidgets[i] != w) continue;
        if (w->UpdateGeometry()) {
            // Geometry that appears without a draw call, or vanishes while holding one, changes
            // the grouping and needs a rebuild. Otherwise refilling the widget's own draw call is
            // enough.
            if (w->geometry.hasVertices() != (w->mDrawCall != nullptr)) {
                mRebuild = true;
            } else if (w->mDrawCall) {
                w->mDrawCall->mDirty = true;
            }
        }
        ++i;
    }
    if (mRebuild) {
        FillAllDrawCalls();
        return;
    }
    for (ToolkitDrawCall* dc : mDrawCalls) {
        if (dc->mDirty) dc->Fill();
    }
}

void Panel::FillAllDrawCalls() {
    // The counter returns to 0 after 2147483646, so the sum never exceeds a signed 32-bit integer.
    ToolkitDrawCall::drawIndex = (ToolkitDrawCall::drawIndex + 1) % 2147483647;
    ReleaseDrawCalls();
    if (mSortWidgets) {
        std::sort(mWidgets.begin(), mWidgets.end(),
                  [](const Widget* a, const Widget* b) { return WidgetBefore(a, b, a->mSerial, b->mSerial); });
        mSortWidgets = false;
    }
    ToolkitDrawCall* dc = nullptr;
    for (Widget* w : mWidgets) {
        if (!w->geometry.hasVertices()) continue;
        engine::Material* material = w->material();
        engine::Texture2D* texture = w->mainTexture();
        engine::Shader* shader = w->shader();
        // Only neighbours in depth order are merged: materials A, A, B, A make three draw calls,
        // as joining the last A to the first would draw it beneath B. A widget with a render
        // callback gets a draw call to itself, hence the test on both sides.
        if (!dc || dc->baseMaterial() != material || dc->mainTexture() != texture || dc->shader() != shader ||
            w->mOnRender || dc->mOnRender) {
            dc = ToolkitDrawCall::Create(this, material, texture, shader);
            dc->mDepthStart = w->depth();
            dc->mOnRender = w->mOnRender;
            mDrawCalls.push_back(dc);
        }
        dc->mDepthEnd = w->depth();
        dc->mWidgets.push_back(w);
        w->mDrawCall = dc;
    }
    // Filling waits until the grouping is done, so each draw call sees its full widget list.
    for (ToolkitDrawCall* d : mDrawCalls) d->Fill();
    mRebuild = false;
    P().queuesDirty = true;
}

void Panel::AssignRenderQueues() {
    Panels& s = P();
    // Sorting comes before the flag test because it can raise that flag itself.
    SortPanels();
    if (!s.queuesDirty) return;
    int queue = kFirstRenderQueue;
    for (Panel* p : s.list) {
        switch (p->mRenderQueue) {
            case RenderQueue::Automatic:
                for (ToolkitDrawCall* dc : p->mDrawCalls) ToolkitDrawCall::SetRenderQueue(dc, queue++);
                break;
            case RenderQueue::StartAt:
                // Moves the shared counter, so later automatic panels continue from here: a start
                // of 3100 with two draw calls uses 3100 and 3101, and the next automatic panel
                // begins at 3102.
                queue = p->mStartingRenderQueue;
                for (ToolkitDrawCall* dc : p->mDrawCalls) ToolkitDrawCall::SetRenderQueue(dc, queue++);
                break;
            case RenderQueue::Explicit:
                // All draw calls of the panel share one queue, and the counter for later panels
                // stays where it was.
                for (ToolkitDrawCall* dc : p->mDrawCalls) ToolkitDrawCall::SetRenderQueue(dc, p->mStartingRenderQueue);
                break;
        }
    }
    ToolkitDrawCall::SortActive();
    s.queuesDirty = false;
}

// Queues are assigned once, after every panel has updated, because any rebuild along the way can
// change the number of draw calls.
void Panel::UpdateAll() {
    Widget::FindPanelsForOrphans();
    SortPanels();
    auto& l = P().list;
    // By index: an update may enable or disable panels.
    for (size_t i = 0; i < l.size(); ++i) l[i]->UpdateSelf();
    AssignRenderQueues();
}

}  // namespace toolkit
