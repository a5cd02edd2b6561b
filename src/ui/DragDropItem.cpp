/*
 * Turns the toolkit's touch events into movement of one transform. OnPress fixes a plane and a
 * start point, StartDragging records the home station and takes the item out of hit testing,
 * OnDrag adds the finger's travel on that plane to the local position, and the ways out of a drag
 * meet in Release. The handlers depend on that order: mPressed gates the start, mDragID ties later
 * events to one touch, and mIsDragging keeps a drag from being released twice. The list of dragged
 * items and the root reference are shared by all items.
 */
#include "ui/DragDropItem.h"

#include <algorithm>

#include "engine/Camera.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/ToolkitMath.h"
#include "toolkit/Widget.h"

namespace quillon {
namespace {

// The toolkit's touch ids of the right and middle mouse buttons.
constexpr int kRightButton = -2;
constexpr int kMiddleButton = -3;

}  // namespace

void DragDropItem::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("smoothDragStart", &DragDropItem::smoothDragStart);
}

bool DragDropItem::IgnoredTouch() {
    return toolkit::Camera::currentTouchID == kRightButton || toolkit::Camera::currentTouchID == kMiddleButton;
}

// A disabled item owns no touch, so a drag end that arrives after the disable is dropped here;
// OnDisable has already done the release.
bool DragDropItem::OwnTouch() const {
    return isActiveAndEnabled() && toolkit::Camera::currentTouchID == mDragID;
}

bool DragDropItem::interactable() const {
    if (engine::Collider* c = mCollider.get()) return c->enabled();
    if (engine::Collider2D* c = mCollider2D.get()) return c->enabled();
    return false;
}

void DragDropItem::set_interactable(bool on) { SetColliderEnabled(on); }

// With both kinds of collider present only the 3D one is switched, the same choice interactable()
// makes.
void DragDropItem::SetColliderEnabled(bool on) {
    if (engine::Collider* c = mCollider.get()) {
        c->set_enabled(on);
    } else if (engine::Collider2D* c2 = mCollider2D.get()) {
        c2->set_enabled(on);
    }
}

bool DragDropItem::Staying() const {
    engine::Transform* root = DragDropRoot::root();
    return root && mTrans && mTrans->parent() == root;
}

void DragDropItem::Awake() {
    mGo = gameObject();
    mTrans = transform();
    mStayWhenRelease = false;
    mStayDragFree = false;
    mCollider = GetComponent<engine::Collider>();
    mCollider2D = GetComponent<engine::Collider2D>();
}

void DragDropItem::Start() {
    mGo = gameObject();
    mTrans = transform();
}

void DragDropItem::OnPress(bool isPressed) {
    if (IgnoredTouch()) return;
    if (isPressed) {
        // A second finger on a held item changes nothing, so the plane and start point stay those
        // of the first press.
        if (mPressed) return;
        mPressed = true;
        mLastPos = toolkit::Camera::lastWorldPosition;
        // The plane passes through the pressed point and faces along the item's own z axis, so a
        // tilted item slides in its own plane rather than the screen's.
        mPlane = engine::Plane(mTrans->rotation().Rotate({0, 0, -1}), mLastPos);
        mIsDragging = false;
    } else if (mPressed) {
        mPressed = false;
        mDragID = kNoTouch;
        mIsDragging = false;
    }
}

void DragDropItem::OnDragStart() {
    if (IgnoredTouch()) return;
    if (isActiveAndEnabled() && mPressed) StartDragging();
}

void DragDropItem::StartDragging() {
    const toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    if (smoothDragStart) mDragStartOffset = touch ? touch->totalDelta : engine::Vector2{};
    // The first touch to start the drag claims it; the claim lasts until the press is released or
    // forgotten.
    if (mDragID == kNoTouch) mDragID = toolkit::Camera::currentTouchID;
    if (mIsDragging) return;
    mIsDragging = true;
    // Set here already, so that a disable before the first drag event still has an object to
    // release over.
    mUnderFinger = touch ? touch->current.get() : nullptr;
    if (std::find(sDraggedItems.begin(), sDraggedItems.end(), this) == sDraggedItems.end()) {
        sDraggedItems.push_back(this);
    }
    // While the collider is off, hit tests pass through the carried item to what lies beneath it.
    // Release turns it on again.
    SetColliderEnabled(false);
    // An item that stayed on the root after an earlier drop keeps its old home; recording it again
    // would make the root its home.
    if (!Staying()) {
        mParent = mTrans->parent();
        mBasedStation = mTrans->localPosition();
        if (engine::Transform* root = DragDropRoot::root()) mTrans->SetParent(root, true);
    }
    const engine::Vector3 p = mTrans->localPosition();
    mTrans->set_localPosition({p.x, p.y, 0});
    if (onDragDropStart) onDragDropStart(mGo.get());
    toolkit::Widget::MarkParentAsChanged(mGo.get());
}

void DragDropItem::OnDrag(engine::Vector2 delta) {
    if (IgnoredTouch() || !OwnTouch()) return;
    toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    if (!touch) return;
    // The release must not click.
    touch->clickNotification = toolkit::ClickNotification::None;
    // A drag ended by StopDragging leaves mDragID set, so the finger that is still down loses its
    // click above but no longer moves the item.
    if (!mIsDragging) return;
    mUnderFinger = touch->current;
    engine::Camera* cam = toolkit::Camera::currentCamera;
    if (!cam) return;
    // If the finger had travelled 12 pixels when the drag began, a touch now at x = 115 counts as
    // 103, and the item starts from where it was pressed.
    const engine::Vector2 pos = smoothDragStart ? touch->pos - mDragStartOffset : touch->pos;
    const engine::Ray ray = cam->ScreenPointToRay({pos.x, pos.y, 0});
    float enter = 0;
    // A ray that misses the plane skips the event and leaves mLastPos alone, so the next hit makes
    // up the whole distance.
    if (!mPlane.Raycast(ray, enter)) return;
    const engine::Vector3 hit = ray.GetPoint(enter);
    engine::Vector3 offset = hit - mLastPos;
    mLastPos = hit;
    if (offset.x != 0 || offset.y != 0) {
        // Into the space the item moves in: the root's, or its own parent's without a root.
        engine::Transform* space = DragDropRoot::root();
        if (!space) space = mTrans->parent();
        // The offset is a difference, not a point, so the image of the origin is subtracted to
        // cancel the parent's own position. With a parent at x = 100 and scale 2, an offset of 10
        // gives -45 - (-50) = 5.
        if (space) offset = space->InverseTransformPoint(offset) - space->InverseTransformPoint({});
    }
    mTrans->set_localPosition(mTrans->localPosition() + offset);
}

void DragDropItem::OnDragEnd() {
    if (!OwnTouch() || !mIsDragging) return;
    // Cleared before Release, so a callback that stops the drag or disables the item finds none
    // under way and cannot release it again.
    mIsDragging = false;
    const toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    Release(touch ? touch->current.get() : nullptr);
}

// Leaves mPressed and mDragID as they are, because the finger may still be down; its own
// OnPress(false) clears them.
void DragDropItem::StopDragging(engine::GameObject* go) {
    if (!mIsDragging) return;
    mIsDragging = false;
    Release(go);
}

void DragDropItem::ForceRelease(engine::GameObject* surface) {
    mIsDragging = false;
    // The finger's own release will not reach a disabled item: forget the press, or the
    // next finger could never drive a drag.
    mPressed = false;
    mDragID = kNoTouch;
    Release(surface);
}

// The order matters to the callbacks. The collider is back on before they run, and the item is
// still in the dragged list. mStayWhenRelease is read after the release callback, which can
// therefore set it to keep the item where it was dropped.
void DragDropItem::Release(engine::GameObject* surface) {
    SetColliderEnabled(true);
    if (surface) {
        if (onDragDropRelease) onDragDropRelease(mGo.get(), surface);
    } else if (mStayDragFree && mTrans) {
        // Over nothing, a free item takes the drop point as its new station first, so SendHome
        // below moves it there instead of back.
        SnapToStation(mTrans->position(), true);
    }
    if (!mStayWhenRelease) SendHome();
    toolkit::Widget::MarkParentAsChanged(mGo.get());
    std::erase(sDraggedItems, this);
}

void DragDropItem::SendHome() {
    engine::Transform* t = mTrans.get();
    if (!t) return;
    // Without a home parent (never dragged, or the parent has gone) the item stays where
    // it hangs rather than falling to the top of the scene, out of every panel.
    if (engine::Transform* home = mParent.get()) t->SetParent(home, true);
    // Reparenting kept the world position, so the local one is set afterwards. The station's z is
    // dropped, as it is during a drag.
    t->set_localPosition({mBasedStation.x, mBasedStation.y, 0});
    t->set_localRotation(engine::Quaternion::identity());
}

void DragDropItem::RecycleStation() {
    mStayWhenRelease = false;
    SendHome();
    toolkit::Widget::MarkParentAsChanged(mGo.get());
}

void DragDropItem::SnapToStation(const engine::Vector3& worldPos, bool constraint) {
    engine::Transform* home = mParent.get();
    if (!home) return;
    // Stations are kept in the home parent's local space, so they follow the parent when it moves.
    const engine::Vector3 p = home->InverseTransformPoint(worldPos);
    if (!constraint) {
        mBasedStation = p;
        return;
    }
    const toolkit::Panel* panel = home->gameObject()->GetComponent<toolkit::Panel>();
    if (!panel || panel->clipping() == toolkit::Clipping::None || !mTrans) return;
    const engine::Bounds b = toolkit::ToolkitMath::CalculateRelativeWidgetBounds(mTrans.get(), mTrans.get());
    // The box is centred on the point wherever the item's pivot is. For p.x = 90 and a width of 40
    // it spans 70 to 110; if the panel answers with an offset of -10, the station becomes 80.
    const engine::Vector3 lo = p + (b.min() - b.center), hi = p + (b.max() - b.center);
    mBasedStation = p + panel->CalculateConstrainOffset({lo.x, lo.y}, {hi.x, hi.y});
}

DragDropItem* DragDropItem::GetScript(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* item = go->GetComponent<DragDropItem>()) return item;
    return go->AddComponent<DragDropItem>();
}

void DragDropItem::SetScriptFunc(std::string_view k, ScriptFunctionPtr func) { callbackFunc.Set(k, std::move(func)); }

void DragDropItem::ClearScriptFunc() { callbackFunc.Clear(); }

void DragDropItem::OnDisable() {
    if (mIsDragging) ForceRelease(mUnderFinger.get());
}

void DragDropItem::OnApplicationFocus(bool focus) {
    if (!focus && mIsDragging) ForceRelease(nullptr);
}

void DragDropItem::OnDestroy() {
    // The list holds plain pointers, so an entry left behind would dangle.
    std::erase(sDraggedItems, this);
    onDragDropStart = nullptr;
    onDragDropRelease = nullptr;
    ClearScriptFunc();
}

void DragDropRoot::OnEnable() {
    sRoot = transform();
    sRootComponent = this;
}

void DragDropRoot::OnDisable() {
    // When root B was enabled after root A, disabling A must not take B away.
    if (sRootComponent.get() != this) return;
    sRoot.reset();
    sRootComponent.reset();
}

void DragDropContainer::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("reparentTarget", &DragDropContainer::reparentTarget);
}

void DragDropContainer::Start() {
    if (!reparentTarget) reparentTarget = transform();
}

}  // namespace quillon
