/*
 * Puts a booster button into one of four looks: locked, unlimited, in stock or out of stock. Awake
 * finds the parts and ends in the locked look, and SetData later picks the look from its
 * arguments. Both go through Shows, which sets every part it has on each change, so nothing of the
 * former look stays visible.
 */
#include "puzzle/loop/ItemStateHandler.h"

#include <string>

#include "puzzle/board/BubbleSprite.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {

void ItemStateHandler::Awake() {
    engine::GameObject* self = gameObject();
    mItemPlus = OrlUIPrefs::GO_FindCall_X(self, kPlus);
    mItemLock = OrlUIPrefs::GO_FindCall_X(self, kLock);
    mItemUnlimit = OrlUIPrefs::GO_FindCall_X(self, kUnlimit);
    mItemCount = OrlUIPrefs::GO_FindCall_X(self, kCount);
    mGlowItem = OrlUIPrefs::GO_FindCall_X(self, kGlow);
    mPopItem = self->GetComponent<toolkit::Sprite>();
    mCountText = mItemCount ? mItemCount->GetComponent<toolkit::Label>() : nullptr;
    mTrans = transform();
    if (toolkit::Label* text = mCountText.get()) text->set_text("");
    // Comes last because it works on the parts found above.
    ResetToLockInit();
}

void ItemStateHandler::Shows(bool lock, bool unlimit, bool plus, bool count, bool glow) {
    const std::pair<engine::GameObject*, bool> parts[] = {{mItemLock.get(), lock},
                                                          {mItemUnlimit.get(), unlimit},
                                                          {mItemPlus.get(), plus},
                                                          {mItemCount.get(), count},
                                                          {mGlowItem.get(), glow}};
    for (const auto& [part, shown] : parts) {
        // A part the button does not have is skipped.
        if (part) part->SetActive(shown);
    }
}

void ItemStateHandler::ResetToLockInit() {
    Shows(true, false, false, false, false);
    if (toolkit::Sprite* sprite = mPopItem.get()) {
        sprite->set_spriteName("");
        sprite->MarkAsChanged();
    }
}

// The lock outranks the unlimited mark, and that outranks the count. Unlocked with 3 in stock
// shows "3", with 0 or less the plus sign, and with the unlimited flag the count is ignored.
void ItemStateHandler::SetData(bool, bool isUnlock, bool isUnlimit, int32_t itemType, int32_t itemCount) {
    if (!isUnlock) {
        ResetToLockInit();
        return;
    }
    if (isUnlimit) {
        Shows(false, true, false, false, true);
    } else if (itemCount > 0) {
        Shows(false, false, false, true, false);
        if (toolkit::Label* text = mCountText.get()) text->set_text(std::to_string(itemCount));
    } else {
        Shows(false, false, true, false, false);
    }
    if (toolkit::Sprite* sprite = mPopItem.get()) {
        sprite->set_spriteName(BubbleSprite::GetUri(itemType));
        sprite->MarkAsChanged();
    }
}

}  // namespace quillon
