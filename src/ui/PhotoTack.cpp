/*
 * Snaps an object's local x, y or both to a marker's place. Awake caches the transform and the
 * container's sticker and hands DoSticker to the sticker as a callback; DoSticker does the move
 * and relies on what Awake cached.
 */
#include "ui/PhotoTack.h"

#include "engine/GameObject.h"
#include "ui/StretchedSticker.h"

namespace quillon {

const engine::Type& PhotoTack::TackingType() {
    static const engine::Type type("PhotoTack", "Tacking",
                                   {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Nail", 3}});
    return type;
}

void PhotoTack::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("tackPosition", &PhotoTack::tackPosition)
        .Field("tackingInt", &PhotoTack::tackingInt, TackingType())
        .Field("widgetContainer", &PhotoTack::widgetContainer);
}

void PhotoTack::Awake() {
    mTransformCache = transform();
    const engine::GameObject* container = widgetContainer.get();
    mSticker = container ? container->GetComponent<StretchedSticker>() : nullptr;
    // Always waits for a measure, even one that has already been made.
    if (StretchedSticker* sticker = mSticker.get()) {
        sticker->AddOnAfterStretched(UICallback<>::Bind<&PhotoTack::DoSticker>(this), sticker->runOnlyOnce);
    }
}

void PhotoTack::DoSticker() {
    engine::Transform* own = mTransformCache.get();
    engine::GameObject* marker = tackPosition.get();
    if (!own || !marker) return;
    const engine::Vector3 P = own->localPosition();
    const engine::Transform* parent = own->parent();
    // The marker may sit under a different parent, so its world position is converted into this
    // object's parent space, the one localPosition uses. Without a parent M falls back to P and
    // the object stays put.
    const engine::Vector3 M = parent ? parent->InverseTransformPoint(marker->transform()->position()) : P;
    marker->SetActive(false);
    const bool across = tackingInt == Tacking::Horizontal || tackingInt == Tacking::Nail;
    const bool up = tackingInt == Tacking::Vertical || tackingInt == Tacking::Nail;
    // An axis not tacked keeps its old value, and z is kept in every mode: Horizontal with P (10,
    // 20, 5) and M (40, 70, 0) gives (40, 20, 5).
    own->set_localPosition({across ? M.x : P.x, up ? M.y : P.y, P.z});
}

}  // namespace quillon
