/*
 * Keeps a widget's size and look, ties it to a panel, and turns its geometry into panel-space
 * buffers. Changes of size, pivot and colour only set a flag; UpdateGeometry does the refill later
 * and stores the placement that WriteToBuffers relies on, so it has to run first. Changes of depth
 * or render callback leave the geometry alone and ask the panel to sort or rebuild. An enabled
 * widget without a panel waits in a shared list until one is found, and leaves that list when it
 * is disabled or destroyed.
 */
#include "toolkit/Widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "toolkit/Panel.h"
#include "toolkit/ToolkitDrawCall.h"

namespace toolkit {
namespace {

uint64_t gNextSerial = 1;

// Enabled widgets that found no panel yet; the panels' frame step lets them look again.
std::vector<Widget*>& Orphans() {
    // The list holds plain pointers and owns nothing, so a widget has to be taken out before it is
    // destroyed.
    static std::vector<Widget*> orphans;
    return orphans;
}

void Forget(Widget* w) { std::erase(Orphans(), w); }

// Halves round away from zero, so 2.5 gives 3.
int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

const engine::Type& AspectType() {
    static const engine::Type type("Toolkit", "Aspect", {{"Free", 0}, {"BasedOnWidth", 1}, {"BasedOnHeight", 2}});
    return type;
}

Widget::Widget() : mSerial(gNextSerial++) {}

void Widget::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    // Setters are registered rather than members, so a value stored through a field is clamped and
    // marks the widget just as one set from code.
    fields.Field("width", &Widget::set_width, &Widget::width)
        .Field("height", &Widget::set_height, &Widget::height)
        .Field("pivot", &Widget::set_pivot, &Widget::pivot, PivotType())
        .Field("depth", &Widget::set_depth, &Widget::depth)
        .Field("color", &Widget::set_color, &Widget::color)
        .Field("aspect", &Widget::set_aspect, &Widget::aspect, AspectType())
        .Field("aspectRatio", &Widget::set_aspectRatio, &Widget::aspectRatio)
        .Field("autoResizeBoxCollider", &Widget::autoResizeBoxCollider);
}

// Every change of size ends here. With a coupled aspect the ratio is kept even when rounding or
// the minimum makes the real sides differ from it: width 100 at ratio 3 gives height 33, and the
// ratio stays 3.
void Widget::ApplySize(int w, int h) {
    w = std::max(w, kMinSize);
    h = std::max(h, kMinSize);
    if (w == mWidth && h == mHeight) return;
    mWidth = w;
    mHeight = h;
    if (mAspect == Aspect::Free) mAspectRatio = static_cast<float>(w) / static_cast<float>(h);
    MarkAsChanged();
    ResizeCollider();
}

void Widget::set_width(int w) {
    // Clamped before the height is derived, so the height follows the width that is really used:
    // width 0 at ratio 0.5 becomes 2 by 4.
    w = std::max(w, kMinSize);
    ApplySize(w, mAspect == Aspect::Free ? mHeight : RoundToInt(static_cast<float>(w) / mAspectRatio));
}

void Widget::set_height(int h) {
    h = std::max(h, kMinSize);
    ApplySize(mAspect == Aspect::Free ? mWidth : RoundToInt(static_cast<float>(h) * mAspectRatio), h);
}

void Widget::SetDimensions(int w, int h) {
    switch (mAspect) {
        case Aspect::BasedOnWidth:
            set_width(w);
            return;
        case Aspect::BasedOnHeight:
            set_height(h);
            return;
        case Aspect::Free:
            break;
    }
    ApplySize(w, h);
}

void Widget::set_pivot(Pivot p) {
    if (p == mPivot) return;
    mPivot = p;
    MarkAsChanged();
    ResizeCollider();
}

void Widget::set_depth(int d) {
    if (d == mDepth) return;
    mDepth = d;
    // Depth changes only the order within the panel, so the geometry is not refilled.
    if (mPanel) mPanel->RequestSort();
}

// Panel depth 2 and widget depth 15 give 2015. Panels stay apart in this order only while the
// depths of their widgets span less than 1000. Without a panel the widget's own depth is used.
int Widget::raycastDepth() const { return mPanel ? mPanel->depth() * 1000 + mDepth : mDepth; }

void Widget::set_color(const engine::Color& c) {
    if (c == mColor) return;
    mColor = c;
    MarkAsChanged();
}

void Widget::set_alpha(float a) {
    if (a == mColor.a) return;
    mColor.a = a;
    MarkAsChanged();
}

float Widget::finalAlpha() const { return mColor.a * (mPanel ? mPanel->finalAlpha() : 1.0f); }

void Widget::set_aspect(Aspect a) {
    if (a == mAspect) return;
    mAspect = a;
    // Coupling the sides takes the present shape as the ratio, so the switch itself does not
    // resize the widget.
    if (a != Aspect::Free) mAspectRatio = static_cast<float>(mWidth) / static_cast<float>(mHeight);
}

void Widget::set_aspectRatio(float r) {
    // Written as a negation so that NaN is refused too; set_width divides by this ratio.
    if (!(r > 0) || !std::isfinite(r)) return;
    mAspectRatio = r;
    // The leading side stays and the other is derived: width 200 at ratio 2 gives height 100.
    // Under Free the ratio is stored without resizing, and the next change of size overwrites it.
    if (mAspect == Aspect::BasedOnWidth) {
        ApplySize(mWidth, RoundToInt(static_cast<float>(mWidth) / r));
    } else if (mAspect == Aspect::BasedOnHeight) {
        ApplySize(RoundToInt(static_cast<float>(mHeight) * r), mHeight);
    }
}

bool Widget::isVisible() const { return isActiveAndEnabled() && finalAlpha() > 0.001f; }

std::array<engine::Vector3, 4> Widget::localCorners() const {
    const engine::Vector2 p = pivotOffset();
    // The pivot is the origin: an offset of (0.5, 0.5) on 100 by 40 units gives x from -50 to 50
    // and y from -20 to 20.
    const float x0 = -p.x * static_cast<float>(mWidth), y0 = -p.y * static_cast<float>(mHeight);
    const float x1 = x0 + static_cast<float>(mWidth), y1 = y0 + static_cast<float>(mHeight);
    return {{{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}}};
}

std::array<engine::Vector3, 4> Widget::worldCorners() const {
    auto c = localCorners();
    const engine::Transform* t = transform();
    for (auto& v : c) v = t->TransformPoint(v);
    return c;
}

void Widget::set_onRender(RenderCallback callback) {
    // Whether a callback is set decides how widgets are grouped into draw calls, so the panel has
    // to batch again.
    mOnRender = std::move(callback);
    RequestRebatch();
}

void Widget::RequestRebatch() {
    if (mPanel) mPanel->RequestRebuild();
}

engine::Vector4 Widget::drawingDimensions() const {
    const auto c = localCorners();
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

engine::Texture2D* Widget::mainTexture() const {
    engine::Material* m = material();
    return m ? m->mainTexture() : nullptr;
}

engine::Shader* Widget::shader() const {
    engine::Material* m = material();
    return m ? m->shader() : nullptr;
}

void Widget::MakePixelPerfect() {
    engine::Transform* t = transform();
    const engine::Vector3 p = t->localPosition();
    t->set_localPosition({std::round(p.x), std::round(p.y), std::round(p.z)});
    const engine::Vector3 s = t->localScale();
    // The sign of x and y is kept so that a mirrored widget stays mirrored.
    t->set_localScale({s.x < 0 ? -1.0f : 1.0f, s.y < 0 ? -1.0f : 1.0f, 1});
}

engine::Color Widget::drawingColor() const {
    engine::Color c = mColor;
    c.a = finalAlpha();
    if (premultipliedAlpha()) {
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    return c;
}

void Widget::ResizeCollider() {
    if (!autoResizeBoxCollider) return;
    auto* box = GetComponent<engine::BoxCollider>();
    if (!box) return;
    const engine::Vector2 p = pivotOffset();
    const auto w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
    box->set_size({w, h, box->size().z});
    // The centre is measured from the pivot: an offset of 0 on a width of 100 puts it at x = 50.
    // The collider's own z size and z centre are left as they are.
    box->set_center({w * (0.5f - p.x), h * (0.5f - p.y), box->center().z});
}

void Widget::OnEnable() {
    // OnInit comes before the panel is joined, so a subclass is set up before a panel can ask it
    // for geometry.
    OnInit();
    MarkAsChanged();
    CreatePanel();
}

void Widget::OnDisable() {
    Forget(this);
    Detach();
}

void Widget::OnDestroy() {
    // Leaving the list and the panel does nothing a second time, so this holds whether or not
    // OnDisable ran before.
    Forget(this);
    Detach();
    geometry.verts.Clear();
    geometry.uvs.Clear();
    geometry.cols.Clear();
    ClearPkgTexture();
}

void Widget::CreatePanel() {
    // Does nothing for a widget that has a panel or is not enabled, so repeated calls cannot add
    // it to a panel twice.
    if (mPanel || !isActiveAndEnabled()) return;
    if (Panel* p = Panel::Find(transform())) {
        Forget(this);
        p->AddWidget(this);
        mPanel = p;
        MarkAsChanged();
    } else if (std::find(Orphans().begin(), Orphans().end(), this) == Orphans().end()) {
        Orphans().push_back(this);
    }
}

void Widget::Detach() {
    if (mPanel) mPanel->RemoveWidget(this);
    mPanel = nullptr;
    mDrawCall = nullptr;
    // Makes the next UpdateGeometry report a change even if the new panel happens to give the same
    // matrix.
    mPlaced = false;
}

void Widget::FindPanelsForOrphans() {
    auto& orphans = Orphans();
    // The index moves on only when nothing was erased, since an erase slides the next widget into
    // the same place.
    for (size_t i = 0; i < orphans.size();) {
        Widget* w = orphans[i];
        if (Panel* p = Panel::Find(w->transform())) {
            orphans.erase(orphans.begin() + static_cast<std::ptrdiff_t>(i));
            p->AddWidget(w);
            w->mPanel = p;
            w->MarkAsChanged();
        } else {
            ++i;
        }
    }
}

void Widget::RemoveFromPanel() {
    Detach();
    // Still enabled: it looks for a panel again at the next panel update.
    if (isActiveAndEnabled() && std::find(Orphans().begin(), Orphans().end(), this) == Orphans().end()) {
        Orphans().push_back(this);
    }
}

void Widget::ParentHasChanged() {
    if (!mPanel) {
        CreatePanel();
        return;
    }
    // Still under the same panel: a changed placement is noticed by UpdateGeometry when it
    // compares matrices.
    if (Panel::Find(transform()) == mPanel) return;
    RemoveFromPanel();
    // RemoveFromPanel has just put an enabled widget on the waiting list; this takes it off again
    // if a panel is found at once.
    CreatePanel();
}

void Widget::MarkParentAsChanged(engine::GameObject* go) {
    if (!go) return;
    // By index over the object's own list: a gathered copy would allocate on every move.
    const std::vector<engine::Component*>& components = go->components();
    for (size_t i = 0; i < components.size(); ++i) {
        // The recursion below covers inactive and disabled objects as well; their widgets drop a
        // panel that no longer fits, and CreatePanel ignores them until they are enabled.
        if (auto* w = dynamic_cast<Widget*>(components[i])) w->ParentHasChanged();
    }
    for (engine::Transform* child : go->transform()->children()) MarkParentAsChanged(child->gameObject());
}

engine::Matrix4x4 Widget::LocalToPanel() const {
    const engine::Transform* panelTransform = mPanel ? mPanel->transform() : nullptr;
    engine::Matrix4x4 m;
    // Local placements up to the panel's object: a short walk, where the world placement is a long one.
    for (const engine::Transform* t = transform(); t && t != panelTransform; t = t->parent()) {
        const engine::Vector3 p = t->localPosition();
        if (t->localRotation() == engine::Quaternion::identity() && t->localScale() == engine::Vector3::one()) {
            // Most objects on the way only move their children: the product with a pure
            // translation, without the rotation and scale terms that add nothing.
            const float d[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                // Row 3 is read but not written, so the rows can be updated in place; a move by
                // (5, 0, 0) adds 5 times row 3 to row 0.
                for (int j = 0; j < 4; ++j) m.m[i][j] += d[i] * m.m[3][j];
            }
            continue;
        }
        m = engine::Matrix4x4::TRS(p, t->localRotation(), t->localScale()) * m;
    }
    return m;
}

bool Widget::UpdateGeometry() {
    bool outOfDate = false;
    if (mChanged) {
        // Cleared before OnFill, so a widget that marks itself changed while filling is filled
        // again at the next update.
        mChanged = false;
        geometry.Clear();
        // An invisible widget is left with no vertices but still counts as out of date, so that
        // the panel drops what it held of it.
        if (isVisible()) OnFill(geometry.verts, geometry.uvs, geometry.cols);
        outOfDate = true;
    }
    const engine::Matrix4x4 m = LocalToPanel();
    // Compared exactly, so any move relative to the panel counts, while moving the panel with its
    // widgets does not.
    if (!mPlaced || !(m == mLocalToPanel)) {
        mLocalToPanel = m;
        mPlaced = true;
        outOfDate = true;
    }
    return outOfDate;
}

// The vertex count decides how much is appended. Missing texture coordinates or colours are filled
// with defaults, so buffers that start at equal length stay so and an index means the same vertex
// in all three.
void Widget::WriteToBuffers(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs,
                            GrowList<engine::Color>& cols) const {
    const int n = geometry.verts.size;
    verts.Reserve(verts.size + n);
    uvs.Reserve(uvs.size + n);
    cols.Reserve(cols.size + n);
    for (int i = 0; i < n; ++i) {
        verts.Add(mLocalToPanel.MultiplyPoint3x4(geometry.verts[i]));
        uvs.Add(i < geometry.uvs.size ? geometry.uvs[i] : engine::Vector2{});
        cols.Add(i < geometry.cols.size ? geometry.cols[i] : engine::Color{});
    }
}

}  // namespace toolkit
