/*
 * Spawns a balloon with two wings and finds its parts in Awake; the setters skip a part that was
 * not found, so an incomplete template still works with the parts it has.
 */
#include "puzzle/board/WingBalloonHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

WingBalloonHandler* WingBalloonHandler::CreateWing(engine::GameObject* parent) {
    return KindViews::Spawn<WingBalloonHandler>(parent, kTemplate);
}

void WingBalloonHandler::Awake() {
    mTrans = transform();
    wing0 = KindViews::PartAt<toolkit::Sprite>(gameObject(), "wing0");
    wing1 = KindViews::PartAt<toolkit::Sprite>(gameObject(), "wing1");
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    OrlUIPrefs::SetSpriteObvious(wing1.get(), false);
}

void WingBalloonHandler::SetSprite(std::string_view name) {
    if (toolkit::Sprite* balloon = mBalloon.get()) balloon->set_spriteName(name);
}

// With a value of 10 the back wing lies at 9, the balloon at 10 and the front wing at 11, so one
// view takes three neighbouring depths.
void WingBalloonHandler::SetWingDepth(int32_t value) {
    if (toolkit::Sprite* balloon = mBalloon.get()) balloon->set_depth(value);
    if (toolkit::Sprite* front = wing0.get()) front->set_depth(value + 1);
    if (toolkit::Sprite* back = wing1.get()) back->set_depth(value - 1);
}

}  // namespace quillon
