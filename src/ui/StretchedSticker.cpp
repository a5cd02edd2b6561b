/*
 * Measures the camera's pixel rectangle, converts it to UI units and lets dependants lay
 * themselves out from it. Start makes the first measure, and screen resizes bring more while
 * runOnlyOnce is set. The size is stored before the callback lists run, so a layout reads the new
 * values. The lists may be changed by their own callbacks: entries are then marked dead and erased
 * when the outermost run ends.
 */
#include "ui/StretchedSticker.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "toolkit/Camera.h"

namespace quillon {

int StickerUnits(float whole) {
    constexpr float kLimit = 1e9f;
    // NaN is caught first because clamp would let it through, and converting NaN or a value beyond
    // the range of int is undefined. A value of 3e10 ends as 1000000000.
    if (std::isnan(whole)) return 0;
    return static_cast<int>(std::clamp(whole, -kLimit, kLimit));
}

void StickerCallbacks::Add(const UICallback<>& callback, bool oneShot) {
    // Dead entries do not count as present, so a one-shot callback may add itself again while it
    // runs. A duplicate keeps the oneShot setting it was first added with.
    if (!callback || Contains(callback)) return;
    mEntries.push_back({callback, oneShot, false});
}

void StickerCallbacks::Set(const UICallback<>& callback, bool oneShot) {
    Clear();
    Add(callback, oneShot);
}

void StickerCallbacks::Remove(const UICallback<>& callback) {
    for (Entry& e : mEntries) {
        if (!e.dead && e.callback == callback) e.dead = true;
    }
    // During a run the entry stays in place, as erasing it would shift the indices that Run is
    // walking.
    if (!mRunning) std::erase_if(mEntries, [](const Entry& e) { return e.dead; });
}

void StickerCallbacks::Clear() {
    for (Entry& e : mEntries) e.dead = true;
    if (!mRunning) mEntries.clear();
}

bool StickerCallbacks::Contains(const UICallback<>& callback) const {
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [&](const Entry& e) { return !e.dead && e.callback == callback; });
}

bool StickerCallbacks::HasValid() const {
    return std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.dead && e.callback; });
}

int StickerCallbacks::Count() const {
    return static_cast<int>(std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.dead; }));
}

void StickerCallbacks::Run() {
    ++mRunning;
    const size_t count = mEntries.size();
    for (size_t i = 0; i < count; ++i) {
        if (mEntries[i].dead) continue;
        // A copy: a callback may add to the list, which can move the entries.
        const UICallback<> callback = mEntries[i].callback;
        // Marked before the call, so a nested run does not call it a second time.
        if (mEntries[i].oneShot) mEntries[i].dead = true;
        callback();
    }
    if (--mRunning == 0) std::erase_if(mEntries, [](const Entry& e) { return e.dead; });
}

void StretchedSticker::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("borderPadding", &StretchedSticker::borderPadding)
        .Field("uiCamera", &StretchedSticker::uiCamera)
        .Field("runOnlyOnce", &StretchedSticker::runOnlyOnce);
}

float StretchedSticker::pixelSize() const {
    const toolkit::Root* root = mRoot.get();
    return root ? root->pixelSizeAdjustment() : 1.0f;
}

bool StretchedSticker::Subscribe(StretchedSticker* sticker, const UICallback<>& layout, bool after) {
    if (!sticker) return false;
    // A late subscriber runs straight away and joins no list, so later measures do not call it.
    if (sticker->GetIsStarted()) {
        layout();
        return true;
    }
    (after ? sticker->onAfterStretched : sticker->onStretched).Add(layout, sticker->runOnlyOnce);
    return true;
}

void StretchedSticker::Awake() {
    mStarted = false;
    mPixelRect = {};
    const engine::Ref<StretchedSticker> self(this);
    // The listener checks its Ref on each call. It stays registered after DoStretched has switched
    // the component off, which is how a resize can bring a new measure.
    mResizeListener = toolkit::Root::AddScreenResizeListener([self] {
        if (StretchedSticker* s = self.get()) s->ScreenSizeChanged();
    });
}

void StretchedSticker::OnDestroy() {
    if (mResizeListener) toolkit::Root::RemoveScreenResizeListener(mResizeListener);
    mResizeListener = 0;
}

void StretchedSticker::FindCamera() {
    if (uiCamera) return;
    if (toolkit::Camera* cam = toolkit::Camera::FindCameraForLayer(gameObject()->layer()))
        uiCamera = cam->cachedCamera();
}

void StretchedSticker::Start() {
    FindCamera();
    mRoot = toolkit::Root::Find(transform());
    // Set before the measure, so that a layout subscribed from inside a callback runs at once
    // instead of joining a list.
    mStarted = true;
    DoStretched();
}

void StretchedSticker::ScreenSizeChanged() {
    if (mStarted && runOnlyOnce) DoStretched();
}

void StretchedSticker::DoStretched() {
    FindCamera();
    const engine::Camera* cam = uiCamera.get();
    if (!cam) return;
    mPixelRect = cam->pixelRect();
    float w = mPixelRect.width, h = mPixelRect.height;
    const toolkit::Root* root = mRoot.get();
    if (root && root->pixelSizeAdjustment() != 1 && h > 1) {
        // Measured in UI units: the height becomes the root's active height.
        const float toUnits = static_cast<float>(root->activeHeight()) / h;
        // A 2048 by 1536 rectangle with an active height of 768 gives a factor of 0.5 and a size
        // of 1024 by 768; a padding of (20, 0) then leaves 1004 by 768.
        w *= toUnits;
        h *= toUnits;
    }
    mRawWidth = StickerUnits(std::floor(w - borderPadding.x));
    mRawHeight = StickerUnits(std::floor(h - borderPadding.y));
    if (onStretched.HasValid()) onStretched.Run();
    if (onAfterStretched.HasValid()) onAfterStretched.Run();
    if (runOnlyOnce && engine::Application::isPlaying()) set_enabled(false);
}

}  // namespace quillon
