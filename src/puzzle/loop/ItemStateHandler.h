// One booster button of the playing screen: a lock, the stock count, a plus sign when the
// stock is empty, or an unlimited mark with a glow on the level that introduces the
// booster; the button's own sprite shows the booster. Its children are found when it is
// created. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"

namespace toolkit {
class Label;
class Sprite;
}  // namespace toolkit

namespace quillon {

class ItemStateHandler : public engine::Behaviour {
    ENGINE_TYPE(ItemStateHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kPlus = "ADD";
    static constexpr std::string_view kLock = "LOCK";
    static constexpr std::string_view kUnlimit = "UNLIMIT";
    static constexpr std::string_view kCount = "COUNT";
    static constexpr std::string_view kGlow = "POP/GLOW";

    // `isActive` is not shown.
    void SetData(bool isActive, bool isUnlock, bool isUnlimit, int32_t itemType, int32_t itemCount);
    void ResetToLockInit();

    engine::Ref<engine::GameObject> mItemPlus;
    engine::Ref<engine::GameObject> mItemLock;
    engine::Ref<engine::GameObject> mItemUnlimit;
    engine::Ref<engine::GameObject> mItemCount;
    engine::Ref<engine::GameObject> mGlowItem;
    engine::Ref<toolkit::Sprite> mPopItem;
    engine::Ref<toolkit::Label> mCountText;
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;

private:
    void Shows(bool lock, bool unlimit, bool plus, bool count, bool glow);
};

}  // namespace quillon
