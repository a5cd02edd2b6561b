/*
 * Fills one row of the store list: StoreType decides both which child objects Awake looks up and
 * which table values SetData writes into them. The handles stored by Awake link the two steps, so
 * SetData has to come after it; a child that was not found leaves an empty handle, and the write
 * to it is skipped. The Create functions spawn a row from a fixed template under the given parent,
 * and the caller then binds it by store id. Gold offers and packs show table data, while SetData
 * leaves the other kinds as they are.
 */
#include "meta/BubbleStoreItem.h"

#include <string>

#include "content/PrefabPoolExtensions.h"
#include "data/MBInfoMgr.h"
#include "engine/GameObject.h"
#include "toolkit/Label.h"
#include "ui/LazyTexture.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {
namespace {

constexpr std::string_view kMoreChild = "more";
constexpr std::string_view kRestoreChild = "RESTORE";
constexpr std::string_view kGoldLabel = "TEXT";
constexpr std::string_view kGoldPicture = "Buy/SCALE/GOLD";
constexpr std::string_view kPackPicture = "SCALE/PACK";
constexpr std::string_view kSlotPrefix = "Item-";
constexpr std::string_view kSlotLabel = "TEXT";
constexpr std::string_view kSlotPicture = "GOLD";

std::string Amount(int32_t count) { return "x" + std::to_string(count); }

void SetPicture(LazyTexture* picture, std::string_view uri) {
    if (!picture) return;
    // The address goes in before the sizing call, so that the sizing concerns the new picture and
    // not the previous one.
    picture->set_fileUri(uri);
    picture->MakePixelPerfect();
}

void SetText(toolkit::Label* label, int32_t count) {
    if (label) label->set_text(Amount(count));
}

void Show(const engine::Ref<engine::GameObject>& go, bool show) {
    if (engine::GameObject* g = go.get()) g->SetActive(show);
}

}  // namespace

// The views point at string literals, which last as long as the program, so GetUri can hand them
// out without copying. Ids 11000 and 11006 have no entry, as free ads and no ads take no picture
// from here.
const std::unordered_map<int32_t, std::string_view> BubbleStoreItem::mPacksUriDic = {
    {11001, "addons/textures/STORE-02"},      {11002, "addons/textures/STORE-03"},
    {11003, "addons/textures/STORE-04"},      {11004, "addons/textures/STORE-05"},
    {11005, "addons/textures/STORE-06"},      {11007, "addons/textures/STORE-PACK-01"},
    {11008, "addons/textures/STORE-PACK-02"}, {11009, "addons/textures/STORE-PACK-03"},
    {11010, "addons/textures/STORE-PACK-04"}, {11011, "addons/textures/STORE-PACK-05"},
};

const engine::Type& BubbleStoreItem::StoreItemType() {
    // Built once, on the first call, and kept from then on, so the returned reference stays valid.
    static const engine::Type type("BubbleStoreItem", "StoreItem",
                                   {{"PackageItem", 0},
                                    {"GoldItem", 1},
                                    {"NoAdsItem", 2},
                                    {"FreeAdsItem", 3},
                                    {"HeadSpaceItem", 4},
                                    {"ButtonItem", 5}});
    return type;
}

void BubbleStoreItem::DescribeFields(engine::FieldList& fields) {
    // The base call keeps the inherited fields described alongside StoreType.
    Behaviour::DescribeFields(fields);
    fields.Field("StoreType", &BubbleStoreItem::StoreType, StoreItemType());
}

void BubbleStoreItem::Awake() {
    mTransformCache = transform();
    engine::GameObject* go = gameObject();
    switch (StoreType) {
        case StoreItem::ButtonItem:
            mMore = OrlUIPrefs::GO_FindCall_X(go, kMoreChild);
            mRestore = OrlUIPrefs::GO_FindCall_X(go, kRestoreChild);
            break;
        case StoreItem::GoldItem:
            mItemNumber = OrlUIPrefs::FindCallText(go, kGoldLabel);
            // This handle has two uses: the offer's picture in a gold row and the pack's picture
            // in a package row.
            mItemGold = OrlUIPrefs::FindCallLazySprite(go, kGoldPicture);
            break;
        case StoreItem::PackageItem:
            for (int k = 0; k < NUM; ++k) {
                // Slots are found by index, from Item-0 up to NUM - 1. A missing one leaves its
                // three handles empty without stopping the search for the rest.
                engine::GameObject* slot = OrlUIPrefs::GO_FindCall_X(go, std::string(kSlotPrefix) + std::to_string(k));
                if (!slot) continue;
                mItemNumArray[k] = OrlUIPrefs::FindCallText(slot, kSlotLabel);
                mItemArray[k] = OrlUIPrefs::FindCallLazySprite(slot, kSlotPicture);
                mGoItemArray[k] = slot;
                // Stays hidden until SetData knows whether the pack has items to show.
                slot->SetActive(false);
            }
            mItemGold = OrlUIPrefs::FindCallLazySprite(go, kPackPicture);
            break;
        default:
            break;
    }
}

BubbleStoreItem* BubbleStoreItem::Create(engine::GameObject* parent, std::string_view file) {
    // The result is passed on unchecked; the handler's AddItem ignores a null one.
    return PrefabPoolExtensions::Spawn<BubbleStoreItem>(parent, file, engine::Vector3::zero());
}

BubbleStoreItem* BubbleStoreItem::CreateHeadSpace(engine::GameObject* parent) {
    return Create(parent, kHeadSpaceTemplate);
}
BubbleStoreItem* BubbleStoreItem::CreateButtonItem(engine::GameObject* parent) {
    return Create(parent, kButtonTemplate);
}
BubbleStoreItem* BubbleStoreItem::CreateFreeADS(engine::GameObject* parent) { return Create(parent, kFreeADSTemplate); }
BubbleStoreItem* BubbleStoreItem::CreatePack(engine::GameObject* parent) { return Create(parent, kPackTemplate); }
BubbleStoreItem* BubbleStoreItem::CreateNoADS(engine::GameObject* parent) { return Create(parent, kNoADSTemplate); }
BubbleStoreItem* BubbleStoreItem::CreateGold(engine::GameObject* parent) { return Create(parent, kGoldTemplate); }

std::string_view BubbleStoreItem::GetUri(int32_t packId) {
    const auto it = mPacksUriDic.find(packId);
    // An unlisted id gives an empty view, which SetData hands to SetPicture unchanged.
    return it != mPacksUriDic.end() ? it->second : std::string_view();
}

void BubbleStoreItem::SetData(int32_t excelId) {
    const mb_data_store_list* row = mb_data_store_list::Find(excelId);
    // Without a table row, the item keeps what its template or an earlier call gave it. The
    // handler can therefore send its spacer and button ids through the same call as the offers.
    if (!row) return;
    switch (StoreType) {
        case StoreItem::GoldItem:
            SetPicture(mItemGold.get(), GetUri(row->id));
            SetText(mItemNumber.get(), row->addGold);
            break;
        case StoreItem::PackageItem:
            SetPicture(mItemGold.get(), GetUri(row->id));
            // Slot 0 stands for the gold and the slots from 1 on for the items, which share a
            // single count. With item 3 and addGold 500, slot 0 reads x500 and each other slot x3.
            if (row->item > 0) {
                for (int k = 1; k < NUM; ++k) {
                    SetText(mItemNumArray[k].get(), row->item);
                    // The icon is chosen by slot index, so BoosterIconUri must cover indexes 1 to
                    // NUM - 1. No pixel-perfect sizing is asked for here, unlike in SetPicture.
                    if (LazyTexture* picture = mItemArray[k].get()) picture->set_fileUri(BoosterIconUri[k]);
                    Show(mGoItemArray[k], true);
                }
                // Just the number and the visibility change; the picture of slot 0 is left alone.
                SetText(mItemNumArray[0].get(), row->addGold);
                Show(mGoItemArray[0], true);
            } else {
                // Slot 0 is hidden too, so a pack without items shows no gold number even if
                // addGold is set. The hiding also matters when the same row is bound again after a
                // pack that had turned its slots on.
                for (const engine::Ref<engine::GameObject>& slot : mGoItemArray) Show(slot, false);
            }
            break;
        default:
            break;
    }
}

}  // namespace quillon
