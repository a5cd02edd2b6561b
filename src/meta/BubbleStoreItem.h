// One row of the store popup, on every row template: its kind (set in the template), the
// pictures, labels and buttons it finds under itself when it is created, and its binding
// to a row of the store table ("store_list"). Rows have no press handling of their own:
// the scripts fetch them by id and wire them up. The row factories spawn the row templates
// from the shared object pool.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/Behaviour.h"

namespace toolkit {
class Label;
}

namespace quillon {

class LazyTexture;

class BubbleStoreItem : public engine::Behaviour {
    ENGINE_TYPE(BubbleStoreItem, engine::Behaviour, "")
public:
    enum class StoreItem : int32_t {
        PackageItem = 0,
        GoldItem = 1,
        NoAdsItem = 2,
        FreeAdsItem = 3,
        HeadSpaceItem = 4,
        ButtonItem = 5,
    };
    static const engine::Type& StoreItemType();
    // Content slots of a pack row.
    static constexpr int NUM = 4;

    static constexpr std::string_view kHeadSpaceTemplate = "addons/briskos/HeadSpaceItem";
    static constexpr std::string_view kButtonTemplate = "addons/briskos/StoreButtonItem";
    static constexpr std::string_view kFreeADSTemplate = "addons/briskos/FreeADSItem";
    static constexpr std::string_view kPackTemplate = "addons/briskos/StoreItem";
    static constexpr std::string_view kNoADSTemplate = "addons/briskos/NoADSItem";
    static constexpr std::string_view kGoldTemplate = "addons/briskos/GoldBuyItem";

    // Picture by row id, for gold and pack rows.
    static const std::unordered_map<int32_t, std::string_view> mPacksUriDic;
    // The booster pictures of pack slots 1 to 3 (bomb, rocket, rainbow); slot 0 keeps its own.
    static constexpr std::array<std::string_view, NUM> BoosterIconUri = {"", "png/BBL-ITEM-BOMB", "png/BBL-ITEM-ROCKET",
                                                                         "png/BBL-ITEM-RAINBOW"};

    BubbleStoreItem() = default;
    // Templates: "StoreType" besides Behaviour's.
    static void DescribeFields(engine::FieldList& fields);

    StoreItem StoreType = StoreItem::GoldItem;
    engine::Ref<LazyTexture> mItemGold;
    engine::Ref<toolkit::Label> mItemNumber;
    engine::Ref<engine::Transform> mTransformCache;
    std::array<engine::Ref<LazyTexture>, NUM> mItemArray;
    std::array<engine::Ref<engine::GameObject>, NUM> mGoItemArray;
    std::array<engine::Ref<toolkit::Label>, NUM> mItemNumArray;

    // The button row's "more" and "RESTORE" children; null on other rows or when missing.
    engine::GameObject* mMoreButton() const { return mMore.get(); }
    engine::GameObject* mRestoreButton() const { return mRestore.get(); }

    // A new row of the template under `parent` at (0, 0, 0); null when the pool gives
    // nothing or the instance carries no row component.
    static BubbleStoreItem* CreateHeadSpace(engine::GameObject* parent);
    static BubbleStoreItem* CreateButtonItem(engine::GameObject* parent);
    static BubbleStoreItem* CreateFreeADS(engine::GameObject* parent);
    static BubbleStoreItem* CreatePack(engine::GameObject* parent);
    static BubbleStoreItem* CreateNoADS(engine::GameObject* parent);
    static BubbleStoreItem* CreateGold(engine::GameObject* parent);

    // Shows table row `excelId` on the row; nothing when the table has no such row.
    void SetData(int32_t excelId);
    // The picture of `packId`, or "".
    static std::string_view GetUri(int32_t packId);

    void Awake() override;

private:
    static BubbleStoreItem* Create(engine::GameObject* parent, std::string_view file);

    engine::Ref<engine::GameObject> mMore;
    engine::Ref<engine::GameObject> mRestore;
};

}  // namespace quillon
