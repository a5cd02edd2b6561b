#include "puzzle/board/BubbleComboHandler.h"

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {

BubbleComboHandler* BubbleComboHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<BubbleComboHandler>(parent, kTemplate);
}

void BubbleComboHandler::Awake() {
    mTrans = transform();
    mKey = WidgetTweenExtension::ObjectKey(this);
    mComboText = KindViews::PartAt<toolkit::Label>(gameObject(), "TEXT");
}

void BubbleComboHandler::SetData(std::string_view text) {
    if (toolkit::Label* label = mComboText.get()) label->set_text(text);
    DoDataExchange();
}

void BubbleComboHandler::DoDataExchange() {
    toolkit::Label* label = mComboText.get();
    engine::Transform* t = mTrans.get();
    // The running sequence completes first: after it, its fade would leave the new run
    // invisible.
    const uint32_t run = ++mRun;
    tween::Tweens::Complete(mKey);
    if (label) label->set_color(engine::Color{1, 1, 1, 1});
    const engine::Vector3 start = t->position();

    engine::Ref<BubbleComboHandler> self(this);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, tween::Tweens::ScaleLocal(t, kPopScale, kPopTime).SetEase(tween::Ease::InBack));
    seq.Insert(kPopTime, tween::Tweens::ScaleLocal(t, 1, kPopTime));
    seq.Insert(kRiseAt, tween::Tweens::Move(t, start + engine::Vector3{0, kRise, 0}, kRiseTime));
    if (label) {
        seq.Insert(kFadeAt, WidgetTweenExtension::DOFade(label, 0, kFadeTime, nullptr));
    } else {
        seq.InsertCallback(kFadeAt + kFadeTime, [] {});
    }
    seq.SetId(mKey).OnComplete([self, run] {
        BubbleComboHandler* handler = self.get();
        if (handler && handler->mRun == run) handler->Callback();
    });
}

void BubbleComboHandler::Callback() { PrefabPoolExtensions::GreenRecycle(gameObject()); }

}  // namespace quillon
