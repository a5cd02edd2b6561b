#include "puzzle/board/SpikeSleepyHandler.h"

#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

void SpikeSleepyHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("playOnAwake", &SpikeSleepyHandler::playOnAwake)
        .Field("ScaleOnAwake", &SpikeSleepyHandler::ScaleOnAwake);
}

SpikeSleepyHandler* SpikeSleepyHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<SpikeSleepyHandler>(parent, kTemplate);
}

void SpikeSleepyHandler::Awake() {
    mTrans = transform();
    mSpike = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mSpikeAnim = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), kEyePath);
    mBlinkSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), kEyePath);
}

void SpikeSleepyHandler::SetSprite(std::string_view file) { KindViews::SetNaturalSprite(mSpike.get(), file); }

void SpikeSleepyHandler::SetSleepyDepth(int32_t value) {
    if (toolkit::Sprite* spike = mSpike.get()) spike->set_depth(value);
    if (toolkit::Sprite* eye = mBlinkSprite.get()) eye->set_depth(value + 2);
}

void SpikeSleepyHandler::Play() {
    toolkit::Sprite* eye = mBlinkSprite.get();
    if (!eye) return;
    OrlUIPrefs::SetSpriteObvious(eye, true);
    PlaceholderLog::Add(this, "Play");
}

void SpikeSleepyHandler::BlinkHide() { OrlUIPrefs::SetSpriteObvious(mBlinkSprite.get(), false); }

void SpikeSleepyHandler::StopAnimation() { BlinkHide(); }

}  // namespace quillon
