// Measures the area that a container's UI camera shows, in UI units (less a border
// padding), and then runs its two callback lists: first `onStretched`, then
// `onAfterStretched`. Screen parts that depend on the screen's size lay themselves out
// from the measure: at once when the sticker has already started, otherwise from one of
// the lists (one-shot when `runOnlyOnce` is set). With `runOnlyOnce` the sticker switches
// itself off after each measure and measures again on every screen resize; without it,
// it measures once, on its first frame.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Math.h"
#include "toolkit/Root.h"
#include "ui/UICallback.h"

namespace quillon {

// An ordered list of callbacks: a callback already in it is not added again, and a
// one-shot one leaves after it has run. A run calls the callbacks present when it starts.
class StickerCallbacks {
public:
    void Add(const UICallback<>& callback, bool oneShot);
    // The list then holds only `callback`.
    void Set(const UICallback<>& callback, bool oneShot);
    void Remove(const UICallback<>& callback);
    void Clear();
    bool Contains(const UICallback<>& callback) const;
    // True when some callback's object is still there.
    bool HasValid() const;
    int Count() const;
    void Run();

private:
    struct Entry {
        UICallback<> callback;
        bool oneShot = false;
        bool dead = false;  // removed during a run; dropped when it ends
    };
    std::vector<Entry> mEntries;
    int mRunning = 0;
};

// A whole number of UI units from content (already floored, ceiled or rounded) as an int:
// kept within ±1e9, far beyond any screen, and 0 for a value that is not a number.
int StickerUnits(float whole);

class StretchedSticker : public engine::Behaviour {
    ENGINE_TYPE(StretchedSticker, engine::Behaviour, "")
public:
    StretchedSticker() = default;
    static void DescribeFields(engine::FieldList& fields);

    // Taken off the measured width (x) and height (y).
    engine::Vector2 borderPadding;
    // The camera whose pixel rectangle is measured; when unset, the UI camera of the layer.
    engine::Ref<engine::Camera> uiCamera;
    bool runOnlyOnce = true;
    StickerCallbacks onStretched;
    StickerCallbacks onAfterStretched;

    bool GetIsStarted() const { return mStarted; }
    int rawWidth() const { return mRawWidth; }
    int rawHeight() const { return mRawHeight; }
    float pixelSize() const;
    const engine::Rect& pixelRect() const { return mPixelRect; }

    void SetOnStretched(const UICallback<>& del, bool oneShot) { onStretched.Set(del, oneShot); }
    void SetOnAfterStretched(const UICallback<>& del, bool oneShot) { onAfterStretched.Set(del, oneShot); }
    void AddOnStretched(const UICallback<>& del, bool oneShot) { onStretched.Add(del, oneShot); }
    void AddOnAfterStretched(const UICallback<>& del, bool oneShot) { onAfterStretched.Add(del, oneShot); }
    // Empties `onStretched` only.
    void Clear() { onStretched.Clear(); }
    void DoStretched();
    void ScreenSizeChanged();

    // The protocol of a part that waits for the measure: `layout` runs at once when
    // `sticker` has started, else it joins `onStretched` (or `onAfterStretched` when
    // `after`), one-shot when the sticker runs only once. False without a sticker.
    static bool Subscribe(StretchedSticker* sticker, const UICallback<>& layout, bool after);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void FindCamera();

    int mRawWidth = 2;
    int mRawHeight = 2;
    bool mStarted = false;
    engine::Rect mPixelRect;
    engine::Ref<toolkit::Root> mRoot;
    int mResizeListener = 0;
};

}  // namespace quillon
