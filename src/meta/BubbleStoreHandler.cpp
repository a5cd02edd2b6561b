/*
 * Start runs a coroutine that empties the shared dictionary, waits for the end of the frame,
 * spawns and binds the rows, and finishes in the short view. Both views look rows up by id and
 * walk a running y downward from 0, passing over ids with no live row. Script calls can switch the
 * view later: they act on the shared rows, while the handler passed in supplies just the scroll
 * list to reset. While the dictionary is empty, both views return without doing anything.
 */
#include "meta/BubbleStoreHandler.h"

#include <string>

#include "app/CoroutineTool.h"
#include "data/MBInfoMgr.h"
#include "engine/GameObject.h"
#include "meta/BubbleStoreItem.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/VexUIScrollObjects.h"

namespace quillon {
namespace {

// A starting reservation, not a limit: a full build registers up to 14 ids, and the map can grow.
constexpr size_t kItemsCapacity = 12;
constexpr std::string_view kHeadFillName = "cost-pack-0";
constexpr std::string_view kButtonFillName = "cost-pack-92000";
constexpr std::string_view kFreeADSName = "cost-pack-11000";
constexpr std::string_view kBuildRoutine = "CoBuildItems";

// Steps down the list, row by row.
constexpr float kHeadStep = 70;
// Matched by index to GoodIDArray: the step at i is the drop after the offer at i, so id 11009 at
// index 1 is followed by 192. Reorder both together; a longer GoodIDArray would get steps of 0
// until values are added here.
constexpr std::array<float, BubbleStoreHandler::GoodIDArray.size()> kShortSteps = {162, 192, 132, 122};
constexpr float kFreeADSStep = 162;
constexpr float kPackStep = 220;
constexpr float kNoADSStep = 192;
constexpr float kGoldStep = 132;
constexpr float kButtonStep = 128;

std::unordered_map<int32_t, engine::Ref<BubbleStoreItem>> MakeItemsDic() {
    std::unordered_map<int32_t, engine::Ref<BubbleStoreItem>> dic;
    dic.reserve(kItemsCapacity);
    return dic;
}

void Place(BubbleStoreItem* item, float y) {
    item->transform()->set_localPosition({0, y, 0});
    item->gameObject()->SetActive(true);
}

void ScaleOne(BubbleStoreItem* item) { item->transform()->set_localScale(engine::Vector3::one()); }

}  // namespace

std::unordered_map<int32_t, engine::Ref<BubbleStoreItem>> BubbleStoreHandler::mItemsDic = MakeItemsDic();

void BubbleStoreHandler::Awake() { mTarget = GetComponent<VexUIScrollObjects>(); }

void BubbleStoreHandler::Start() { StartCoroutine(kBuildRoutine, CoBuildItems()); }

engine::Routine BubbleStoreHandler::CoBuildItems() {
    // Cleared before the wait, so lookups and view switches during it find no rows of an earlier
    // popup.
    mItemsDic.clear();
    co_yield CoroutineTool::waitForEndOfFrame;

    engine::GameObject* parent = gameObject();
    AddItem(BubbleStoreItem::CreateHeadSpace(parent), kHeadFillName, HeadFill);
    AddItem(BubbleStoreItem::CreateButtonItem(parent), kButtonFillName, ButtonFill);
    AddItem(BubbleStoreItem::CreateFreeADS(parent), kFreeADSName, FreeADS);
    for (const int32_t id : PackIDArray) {
        // An id missing from the table gets no row, and the views then spend no step on it.
        if (const mb_data_store_list* row = mb_data_store_list::Find(id)) {
            AddItem(BubbleStoreItem::CreatePack(parent), row->cost, row->id);
        }
    }
    if (const mb_data_store_list* row = mb_data_store_list::Find(NoADS)) {
        AddItem(BubbleStoreItem::CreateNoADS(parent), row->cost, row->id);
    }
    for (const int32_t id : GoldIDArray) {
        if (const mb_data_store_list* row = mb_data_store_list::Find(id)) {
            AddItem(BubbleStoreItem::CreateGold(parent), row->cost, row->id);
        }
    }
    ShowLess();
}

void BubbleStoreHandler::AddItem(BubbleStoreItem* item, std::string_view name, int32_t id) {
    if (!item) return;
    item->gameObject()->set_name(name);
    ScaleOne(item);
    item->SetData(id);
    // An id whose row has gone counts as free: the dead handle stands for nothing.
    engine::Ref<BubbleStoreItem>& slot = mItemsDic[id];
    // The first live row under an id keeps the slot; a later one with the same id is still named
    // and bound but cannot be looked up.
    if (!slot) slot = item;
}

BubbleStoreItem* BubbleStoreHandler::Item(int32_t id) {
    // Unlike operator[], find adds no entry for an unknown id, so a mere lookup cannot make an
    // empty dictionary look filled.
    const auto it = mItemsDic.find(id);
    return it != mItemsDic.end() ? it->second.get() : nullptr;
}

void BubbleStoreHandler::ShowLess() {
    if (mItemsDic.empty()) return;
    // Hides the live rows first, because the long view may have left some on that the short view
    // does not place again.
    for (const auto& [id, ref] : mItemsDic) {
        if (BubbleStoreItem* item = ref.get()) item->gameObject()->SetActive(false);
    }
    float y = 0;
    if (BubbleStoreItem* head = Item(HeadFill)) {
        ScaleOne(head);
        Place(head, y);
        y -= kHeadStep;
    }
    // With every row live, the head is at 0, free ads at -70, pack 11009 at -232, gold 11001 at
    // -424, gold 11004 at -556 and the button at -678.
    for (size_t i = 0; i < GoodIDArray.size(); ++i) {
        if (BubbleStoreItem* item = Item(GoodIDArray[i])) {
            Place(item, y);
            y -= kShortSteps[i];
        }
    }
    if (BubbleStoreItem* button = Item(ButtonFill)) {
        ScaleOne(button);
        Place(button, y);
    }
    if (VexUIScrollObjects* list = mTarget.get()) list->ResetPosition(true);
}

// Needs no hiding pass, since the ids of the short view are all among those placed here.
void BubbleStoreHandler::ShowMore() {
    if (mItemsDic.empty()) return;
    float y = 0;
    if (BubbleStoreItem* head = Item(HeadFill)) {
        ScaleOne(head);
        Place(head, y);
        y -= kHeadStep;
    }
    if (BubbleStoreItem* freeAds = Item(GoodIDArray[0])) {
        Place(freeAds, y);
        y -= kFreeADSStep;
    }
    for (const int32_t id : PackIDArray) {
        if (BubbleStoreItem* pack = Item(id)) {
            ScaleOne(pack);
            Place(pack, y);
            y -= kPackStep;
        }
    }
    // Takes back the step spent after the last pack, because from here on the step comes before
    // the placing. With all five packs live, the last sits at -1112 and y has reached -1332; this
    // returns it to -1112.
    y += kPackStep;
    // The step hangs on the table row, not on the live item, so the space is kept even when the
    // item is gone.
    if (mb_data_store_list::Find(NoADS)) {
        y -= kNoADSStep;
        if (BubbleStoreItem* noAds = Item(NoADS)) {
            ScaleOne(noAds);
            Place(noAds, y);
        }
    }
    // Continuing that example, no ads is at -1304, the gold rows run from -1436 to -1964 and the
    // button ends at -2092.
    for (const int32_t id : GoldIDArray) {
        if (BubbleStoreItem* gold = Item(id)) {
            ScaleOne(gold);
            y -= kGoldStep;
            Place(gold, y);
        }
    }
    if (BubbleStoreItem* button = Item(ButtonFill)) {
        ScaleOne(button);
        y -= kButtonStep;
        Place(button, y);
    }
    if (VexUIScrollObjects* list = mTarget.get()) list->ResetPosition(true);
}

int BubbleStoreHandler::TOLUA_GetStoreItem(lua_State* /*L*/) {
    BubbleStoreItem* item = Item(LuaRgsHelper::Get<int32_t>(1));
    // One value is pushed in either case, to match the returned count of 1.
    LuaToAddonMgr::PushObject(item ? item->gameObject() : nullptr);
    return 1;
}

int BubbleStoreHandler::TOLUA_ShowMoreItem(lua_State* /*L*/) {
    if (BubbleStoreHandler* handler = LuaRgsHelper::GetComponent<BubbleStoreHandler>(1)) handler->ShowMore();
    return 0;
}

int BubbleStoreHandler::TOLUA_ShowLessItem(lua_State* /*L*/) {
    if (BubbleStoreHandler* handler = LuaRgsHelper::GetComponent<BubbleStoreHandler>(1)) handler->ShowLess();
    return 0;
}

void BubbleStoreHandler::Register(lua_State* /*state*/) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("GetStoreItem", TOLUA_GetStoreItem);
    LuaRgsHelper::FunctionX("ShowMore", TOLUA_ShowMoreItem);
    LuaRgsHelper::FunctionX("ShowLess", TOLUA_ShowLessItem);
}

}  // namespace quillon
