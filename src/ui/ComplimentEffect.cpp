/*
 * Spawns notices from the prefab pool by table index and plays each as one tween sequence. Awake
 * stores the transform, the tween key and the text that Play works with, so it must have run
 * before Play. The end of the sequence calls Callback, which hands the object back for reuse.
 */
#include "ui/ComplimentEffect.h"

#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "ui/OrlUIPrefs.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {

void ComplimentEffect::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("playOnAwake", &ComplimentEffect::playOnAwake);
}

template <size_t N>
ComplimentEffect* ComplimentEffect::Spawn(engine::GameObject* parent2, const std::array<std::string_view, N>& table,
                                          int32_t shape) {
    // Covers negative values too, which the cast to size_t below would turn into huge indices.
    if (shape < 0 || shape >= static_cast<int32_t>(N)) {
        FWDebugUtil::LogWarning("[ComplimentEffect] no notice for shape {0}", shape);
        return nullptr;
    }
    return PrefabPoolExtensions::Spawn<ComplimentEffect>(parent2, table[static_cast<size_t>(shape)],
                                                         engine::Vector3::zero());
}

ComplimentEffect* ComplimentEffect::Create(engine::GameObject* parent2, int32_t shape) {
    return Spawn(parent2, FileUri, shape);
}

ComplimentEffect* ComplimentEffect::CreateMovesLeft(engine::GameObject* parent2, int32_t shape) {
    return Spawn(parent2, MovesLeftUri, shape);
}

void ComplimentEffect::Awake() {
    mTrans = transform();
    mKey = WidgetTweenExtension::ObjectKey(this);
    if (engine::GameObject* text = OrlUIPrefs::GO_FindCall_X(gameObject(), "TEXT")) {
        mComboTex = text->GetComponent<LazyTexture>();
        mComboTrans = text->transform();
    }
}

void ComplimentEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ComplimentEffect::Play() {
    // Comes before the new sequence takes the same key; otherwise the kill would hit the new run
    // as well.
    tween::Tweens::Kill(mKey);
    engine::Transform* t = mTrans.get();
    const engine::Vector3 start = t->position();
    LazyTexture* text = mComboTex.get();
    // The last run left a reused notice's text at alpha 0.
    if (text) text->set_color(engine::Color{1, 1, 1, 1});

    engine::Ref<ComplimentEffect> self(this);
    tween::Sequence seq = tween::Tweens::NewSequence();
    // With the constants, the scale runs from 0 to 0.1 s, the rise from 0.1 to 0.6 s and the fade
    // from 0.6 to 1 s.
    seq.Insert(0, tween::Tweens::ScaleLocal(t, kPopScale, kPopTime).SetEase(tween::Ease::InBack));
    seq.Insert(kPopTime, tween::Tweens::Move(t, start + engine::Vector3{0, kRise, 0}, kRiseTime));
    if (text) {
        seq.Insert(kFadeAt, WidgetTweenExtension::DOFade(text, 0, kFadeTime, nullptr));
    } else {
        // Without a text the sequence would end with the rise at 0.6 s; an empty callback at 1 s
        // keeps its length.
        seq.InsertCallback(kFadeAt + kFadeTime, [] {});
    }
    seq.SetId(mKey).OnComplete([self] {
        if (ComplimentEffect* notice = self.get()) notice->Callback();
    });
}

void ComplimentEffect::Callback() { PrefabPoolExtensions::GreenRecycle(gameObject()); }

}  // namespace quillon
