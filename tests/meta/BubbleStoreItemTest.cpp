// The store popup's rows: what each kind finds under itself, how a row shows its table
// row, the picture table, and row templates as content may write them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "StoreFixture.h"
#include "content/AssetPoolFixture.h"
#include "engine/ObjectTemplate.h"
#include "meta/BubbleStoreItem.h"
#include "toolkit/Label.h"
#include "ui/LazyTexture.h"

namespace storetest {
namespace {

using quillon::LazyTexture;

// A label that was not found reads as "(none)", which keeps it apart from a label whose text is
// empty. Uri does the same for pictures.
std::string Text(const engine::Ref<toolkit::Label>& label) { return label ? label->text() : "(none)"; }
std::string Uri(const engine::Ref<LazyTexture>& picture) { return picture ? picture->fileUri() : "(none)"; }
// False for a missing object as well as for an inactive one, so a test that expects a hidden slot
// must first check that the slot exists.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

// The picture of gold offer 11001 is a 51 × 30 texture.
class StoreRowTest : public StoreTest {
protected:
    void WriteResources() override {
        // The odd width is what lets a later test see the rounding to an even size.
        contenttest::WriteText(resources() / "addons/textures/STORE-02.tex", contenttest::RawTexture(51, 30));
    }
};

TEST_F(StoreRowTest, APackShowsItsBoostersAndItsGoldOnlyWhenItHasItems) {
    // The function given to KeepRows may also edit the rows: it returns true for all of them, so
    // none is removed, but two packs lose their items. Zero and a negative number must both count
    // as none.
    KeepRows([](mb_data_store_list& row) {
        if (row.id == 11007) row.item = 0;
        if (row.id == 11010) row.item = -3;
        return true;
    });
    OpenBuiltPopup();
    const BubbleStoreItem* pack = Row(11008);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(Uri(pack->mItemGold), "addons/textures/STORE-PACK-02");
    EXPECT_TRUE(Shown(pack->mGoItemArray[0]));
    EXPECT_EQ(Text(pack->mItemNumArray[0]), "x800");
    EXPECT_EQ(Uri(pack->mItemArray[0]), "addons/textures/ICON-GOLD") << "slot 0 keeps the template's picture";
    // Slot 0 holds the gold and has its own checks above, so its place here is a filler that keeps
    // the index equal to the slot number. The loop starts at 1.
    const char* boosters[] = {"", "png/BBL-ITEM-BOMB", "png/BBL-ITEM-ROCKET", "png/BBL-ITEM-RAINBOW"};
    for (int k = 1; k < BubbleStoreItem::NUM; ++k) {
        EXPECT_TRUE(Shown(pack->mGoItemArray[k])) << k;
        EXPECT_EQ(Text(pack->mItemNumArray[k]), "x2") << k;
        EXPECT_EQ(Uri(pack->mItemArray[k]), boosters[k]) << k;
    }
    for (const int32_t id : {11007, 11010}) {
        const BubbleStoreItem* empty = Row(id);
        ASSERT_NE(empty, nullptr) << id;
        for (int k = 0; k < BubbleStoreItem::NUM; ++k) {
            // Checked first because Shown would also be false for a slot that was never found.
            ASSERT_TRUE(empty->mGoItemArray[k]) << id << " slot " << k;
            EXPECT_FALSE(Shown(empty->mGoItemArray[k])) << id << " slot " << k;
        }
        EXPECT_EQ(Uri(empty->mItemGold), BubbleStoreItem::GetUri(id)) << "the picture is bound all the same";
    }
}

TEST_F(StoreRowTest, AGoldOfferShowsItsAmountAndItsPictureAtItsSize) {
    OpenBuiltPopup();
    for (const int32_t id : BubbleStoreHandler::GoldIDArray) {
        const BubbleStoreItem* gold = Row(id);
        ASSERT_NE(gold, nullptr) << id;
        // The expected amount comes from the table, so this follows the sample's data. The fixed
        // "x100" after the loop guards against both sides being wrong in the same way.
        EXPECT_EQ(Text(gold->mItemNumber), "x" + std::to_string(mb_data_store_list::Find(id)->addGold));
        EXPECT_EQ(Uri(gold->mItemGold), BubbleStoreItem::GetUri(id));
    }
    EXPECT_EQ(Text(Row(11001)->mItemNumber), "x100");
    const LazyTexture* picture = Row(11001)->mItemGold.get();
    // The texture is 51 by 30: the width goes up to 52, while the height is already even and
    // stays.
    EXPECT_EQ(picture->width(), 52) << "pixel perfect, rounded up to even";
    EXPECT_EQ(picture->height(), 30);
}

TEST_F(StoreTest, TheButtonRowFindsItsButtonsAndOtherRowsHaveNone) {
    OpenBuiltPopup();
    const BubbleStoreItem* buttons = Row(BubbleStoreHandler::ButtonFill);
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->mMoreButton(), nullptr);
    EXPECT_EQ(buttons->mMoreButton()->transform()->parent(), buttons->transform());
    EXPECT_EQ(buttons->mMoreButton()->name(), "more");
    ASSERT_NE(buttons->mRestoreButton(), nullptr);
    EXPECT_EQ(buttons->mRestoreButton()->name(), "RESTORE");
    // One row of each other kind: head spacer, free ads, no ads, gold and pack. They must answer
    // null for both buttons, yet still have their own transform cached.
    for (const int32_t id : {91000, 11000, 11006, 11001, 11007}) {
        const BubbleStoreItem* row = Row(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->mMoreButton(), nullptr) << id;
        EXPECT_EQ(row->mRestoreButton(), nullptr) << id;
        EXPECT_EQ(row->mTransformCache.get(), row->transform()) << id;
    }
}

// Uses no fixture, since the picture table can be read without a popup or a store table.
TEST(BubbleStoreItemUri, PicturesByIdAndTheBoosterSlots) {
    struct Case {
        int32_t id;
        std::string_view uri;
    };
    // Gold offers 11001 to 11005 start at picture 02 and packs 11007 to 11011 at pack picture 01,
    // which makes the ten entries counted below. The free-ads row, the no-ads row and ids outside
    // the table give an empty string, not an error.
    const Case cases[] = {
        {11001, "addons/textures/STORE-02"},
        {11005, "addons/textures/STORE-06"},
        {11007, "addons/textures/STORE-PACK-01"},
        {11011, "addons/textures/STORE-PACK-05"},
        {11000, ""},
        {11006, ""},
        {11012, ""},
        {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BubbleStoreItem::GetUri(c.id), c.uri) << c.id;
    EXPECT_EQ(BubbleStoreItem::mPacksUriDic.size(), 10u);
    EXPECT_EQ(BubbleStoreItem::BoosterIconUri[2], "png/BBL-ITEM-ROCKET");
}

// Row templates as content writes them, made through the component factory.
TEST_F(StoreTest, RowTemplatesNameTheRowClassAndMayLeaveChildrenOut) {
    // The picture sits under Buy, SCALE and GOLD, where a gold row looks for it, but there is no
    // child for the amount label.
    const std::string noLabel = R"({"name": "Gold", "components": [
        {"type": "Quillon.BubbleStoreItem", "StoreType": "GoldItem"}], "children": [
        {"name": "Buy", "children": [{"name": "SCALE", "children": [{"name": "GOLD", "components": [
            {"type": "Quillon.LazyTexture"}]}]}]}]})";
    engine::ObjectTemplate* tpl = Template(noLabel);
    ASSERT_NE(tpl, nullptr) << log.Dump();
    auto* gold = tpl->Instantiate(ui)->GetComponent<BubbleStoreItem>();
    ASSERT_NE(gold, nullptr);
    EXPECT_FALSE(gold->mItemNumber);
    // With the label missing, filling the row must skip the amount and still bind the picture.
    gold->SetData(11003);
    EXPECT_EQ(Uri(gold->mItemGold), "addons/textures/STORE-04");

    struct Case {
        const char* storeType;
        BubbleStoreItem::StoreItem kind;
    };
    // A kind may be written as a number or by name, and a template that leaves it out gives a gold
    // row.
    const Case kinds[] = {
        {R"(, "StoreType": 2)", BubbleStoreItem::StoreItem::NoAdsItem},
        {R"(, "StoreType": "ButtonItem")", BubbleStoreItem::StoreItem::ButtonItem},
        {"", BubbleStoreItem::StoreItem::GoldItem},
    };
    for (const Case& c : kinds) {
        // The kind's text brings its own leading comma, so an empty one still leaves valid JSON.
        engine::ObjectTemplate* row = Template(std::string(R"({"name": "Row", "components": [
            {"type": "Quillon.BubbleStoreItem")") +
                                               c.storeType + "}]}");
        ASSERT_NE(row, nullptr) << c.storeType;
        const auto* item = row->Instantiate(ui)->GetComponent<BubbleStoreItem>();
        EXPECT_EQ(item->StoreType, c.kind) << c.storeType;
        EXPECT_FALSE(item->mItemGold) << c.storeType;
    }
    // An unknown kind name does not fall back to gold: the whole template is refused and creation
    // gives null.
    const std::string bad =
        R"({"name": "Row", "components": [{"type": "Quillon.BubbleStoreItem", "StoreType": "Big"}]})";
    EXPECT_EQ(engine::ObjectTemplate::CreateFromJson("bad", {reinterpret_cast<const uint8_t*>(bad.data()), bad.size()}),
              nullptr);
}

TEST_F(StoreTest, ARowWithoutATableRowKeepsWhatItShows) {
    OpenBuiltPopup();
    BubbleStoreItem* gold = Row(11002);
    // No table row has this id, so the call must change nothing: the amount and the picture are
    // still those of offer 11002, with neither blanked.
    gold->SetData(11099);
    EXPECT_EQ(Text(gold->mItemNumber), "x550");
    EXPECT_EQ(Uri(gold->mItemGold), "addons/textures/STORE-03");
}

}  // namespace
}  // namespace storetest
