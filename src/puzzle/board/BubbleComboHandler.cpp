/*
 * Shows a combo text that swells, shrinks back, rises and fades, then returns to the pool. Create
 * spawns the object, and SetData writes the text and starts the tween sequence through
 * DoDataExchange. The end of that sequence calls Callback, which recycles the object, so whoever
 * spawned it need not give it back.
 */
#include "puzzle/board/BubbleComboHandler.h"

#include "content/PrefabPoolExtensions.h"
#include "toolkit/Label.h"
#include "tween/Tweens.h"
#include "ui/OrlUIPrefs.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

// Times are in seconds from the start: swell 0 to 0.2, shrink 0.2 to 0.4, rise 0.4 to 0.7, fade
// 0.6 to 0.9. The fade therefore begins during the rise.
constexpr float kPopScale = 1.2f;
constexpr float kPopTime = 0.2f;
constexpr float kRiseAt = 0.4f;
constexpr float kRise = 0.05f;
constexpr float kRiseTime = 0.3f;
constexpr float kFadeAt = 0.6f;
constexpr float kFadeTime = 0.3f;

}  // namespace

BubbleComboHandler* BubbleComboHandler::Create(engine::GameObject* parent) {
    return PrefabPoolExtensions::Spawn<BubbleComboHandler>(parent, kTemplate, engine::Vector3::zero());
}

void BubbleComboHandler::Awake() {
    mTrans = transform();
    mKey = WidgetTweenExtension::ObjectKey(this);
    mComboText = OrlUIPrefs::FindCallText(gameObject(), "TEXT");
}

void BubbleComboHandler::SetData(const std::string& text) {
    if (toolkit::Label* label = mComboText.get()) label->set_text(text);
    DoDataExchange();
}

void BubbleComboHandler::DoDataExchange() {
    toolkit::Label* label = mComboText.get();
    // The fade of an earlier use leaves the label transparent, so full opacity is restored here.
    if (label) label->set_color(engine::Color{1, 1, 1, 1});
    engine::Transform* t = mTrans.get();
    const engine::Vector3 start = t->position();
    tween::Tweens::Complete(mKey);
    engine::Ref<BubbleComboHandler> self(this);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, tween::Tweens::ScaleLocal(t, kPopScale, kPopTime).SetEase(tween::Ease::InBack));
    seq.Insert(kPopTime, tween::Tweens::ScaleLocal(t, 1, kPopTime));
    seq.Insert(kRiseAt, tween::Tweens::Move(t, start + engine::Vector3{0, kRise, 0}, kRiseTime));
    if (label) {
        seq.Insert(kFadeAt, WidgetTweenExtension::DOFade(label, 0, kFadeTime, nullptr));
    } else {
        // An empty callback at 0.9 s keeps the sequence as long as it is with a fade; otherwise it
        // would end with the rise at 0.7 s.
        seq.InsertCallback(kFadeAt + kFadeTime, [] {});
    }
    // The lambda holds a Ref instead of `this`, so a component that is gone by then is skipped.
    seq.SetId(mKey).OnComplete([self] {
        if (BubbleComboHandler* handler = self.get()) handler->Callback();
    });
}

void BubbleComboHandler::Callback() { PrefabPoolExtensions::GreenRecycle(gameObject()); }

}  // namespace quillon
