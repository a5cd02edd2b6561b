// The packed sprite sheet: lookups through a lazily rebuilt map (also after the list was
// replaced or sorted), random picks by prefix and name matching by words, and the sprites a
// template's sheet cuts going with the sheet.
#include "ui/PackedSpriteSheet.h"

#include <gtest/gtest.h>

#include <set>

#include "content/AssetPoolFixture.h"
#include "engine/ComponentFactory.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "engine/Random.h"

namespace {

using quillon::PackedSpriteSheet;

// Holds a sheet of six names that differ in case, word order and prefix, so that each matching
// rule selects a different subset.
class PackedSpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Created here and not in a constructor, so the player member already exists when the
        // first engine objects are made.
        texture = engine::Texture2D::Create("sheet", 16, 16);
        sheet = engine::GameObject::Create("sheet")->AddComponent<PackedSpriteSheet>();
        sheet->set_spriteList(List({"StarBig", "star", "coin_gold", "gold_coin_big", "coin_red", "Coin"}));
    }
    PackedSpriteSheet::SpriteList List(std::initializer_list<const char*> names) {
        PackedSpriteSheet::SpriteList list;
        // All sprites cut the same rectangle from one texture, since the tests tell them apart by
        // name or pointer.
        for (const char* n : names) list.emplace_back(engine::Sprite::Create(n, texture, {0, 0, 4, 4}));
        return list;
    }

    engine::Player player;
    engine::Texture2D* texture = nullptr;
    PackedSpriteSheet* sheet = nullptr;
};

TEST_F(PackedSpriteSheetTest, LookupsFollowAReplacedOrSortedList) {
    EXPECT_EQ(sheet->GetSprite(""), nullptr);
    ASSERT_NE(sheet->GetSprite("star"), nullptr);
    EXPECT_EQ(sheet->GetSprite("star")->name(), "star");
    EXPECT_EQ(sheet->GetSprite("STAR"), nullptr) << "names compare exactly";

    // Seven names replace six without any explicit request to rebuild the map; the next lookup has
    // to notice.
    sheet->set_spriteList(List({"star", "moon", "sun", "comet", "nova", "void", "dust"}));
    ASSERT_NE(sheet->GetSprite("dust"), nullptr) << "a longer list rebuilds the map";
    EXPECT_EQ(sheet->mSpriteIndices.size(), 7u);

    // Sorting moves the sprites under the map: "dust" was at index 6, where "void" now stands, and
    // moves to 1. A lookup therefore has to compare the name at the stored index before trusting
    // it.
    sheet->SortAlphabetically();
    for (const char* n : {"star", "moon", "dust"}) {
        ASSERT_NE(sheet->GetSprite(n), nullptr) << n;
        EXPECT_EQ(sheet->GetSprite(n)->name(), n) << "a stale index after sorting rebuilds the map";
    }
    EXPECT_EQ(sheet->GetListOfSprites(),
              (std::vector<std::string>{"comet", "dust", "moon", "nova", "star", "sun", "void"}));

    // Plain byte order would give A, Ab, B, a, b. Ignoring case puts both spellings of a letter
    // together, and the byte comparison then puts the capital first.
    sheet->set_spriteList(List({"b", "Ab", "a", "B", "A"}));
    sheet->SortAlphabetically();
    EXPECT_EQ(sheet->GetListOfSprites(), (std::vector<std::string>{"A", "a", "Ab", "B", "b"}))
        << "case ignored, ties by their bytes";
}

TEST_F(PackedSpriteSheetTest, OfTwoEqualNamesTheLaterWins) {
    // The map is filled in list order, so the entry for "gem" first gets index 0 and is then
    // overwritten with 2.
    sheet->set_spriteList(List({"gem", "ruby", "gem"}));
    const engine::Sprite* later = sheet->spriteList()[2].get();
    EXPECT_EQ(sheet->GetSprite("gem"), later);
    sheet->MarkSpriteListAsChanged();
    // Reads the map directly, before any lookup could rebuild it. The entry has to be present,
    // because at() throws on a missing key.
    EXPECT_EQ(sheet->mSpriteIndices.at("gem"), 2);
    EXPECT_EQ(sheet->GetSprite("gem"), later);
    EXPECT_EQ(sheet->GetSprite("ruby"), sheet->spriteList()[1].get());
}

TEST_F(PackedSpriteSheetTest, NamesMatchByCaseInsensitiveNameOrByEveryWord) {
    struct Case {
        const char* match;
        std::vector<std::string> names;
    } cases[] = {
        {"STAR", {"star"}},  // equal but for case: that name alone, though "StarBig" holds it
        {"coin gold", {"coin_gold", "gold_coin_big"}},
        {"  BIG  ", {"StarBig", "gold_coin_big"}},
        {"", {"StarBig", "star", "coin_gold", "gold_coin_big", "coin_red", "Coin"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sheet->GetListOfSprites(c.match), c.names) << "'" << c.match << "'";
}

TEST_F(PackedSpriteSheetTest, ARandomSpriteIsTheNameItselfOrOneOfThoseWithThePrefix) {
    // An exact name is returned as it is, with no draw. "StarBig" would not qualify as a prefix
    // match either, because case counts here.
    EXPECT_EQ(sheet->GetRandomSprite("star"), "star");
    EXPECT_EQ(sheet->GetRandomSprite("moon"), std::nullopt);
    std::set<std::string> picked;
    // Forty fixed seeds make the run repeatable and give both candidates ample chances to appear.
    // "gold_coin_big" contains the text but does not start with it.
    for (int seed = 0; seed < 40; ++seed) {
        engine::Random::InitState(seed);
        // A missing result becomes a visible entry in the set, so it fails the comparison below.
        picked.insert(sheet->GetRandomSprite("coin_").value_or("(none)"));
    }
    EXPECT_EQ(picked, (std::set<std::string>{"coin_gold", "coin_red"}));
}

// Uses real resource files, because a template's sheet loads its texture as an asset and cuts the
// sprites itself.
class PackedSpriteSheetTemplateTest : public contenttest::AssetPoolFixture {
protected:
    void WriteResources() override { contenttest::WriteText(resources() / "tex/icons.tex", contenttest::RawTexture(4, 2)); }
};

TEST_F(PackedSpriteSheetTemplateTest, TheSpritesATemplateDescribesGoWithTheSheet) {
    // The rectangles are one flat list with four numbers per name: star gets 0, 0, 2, 2 and coin
    // gets 2, 0, 2, 2, which together cover the 4 by 2 texture.
    const std::string json = R"({"name": "icons", "components": [{"type": "Quillon.PackedSpriteSheet",
        "spriteTexture": {"asset": "tex/icons"}, "spriteNames": ["star", "coin"], "spriteRects": [0, 0, 2, 2, 2, 0, 2, 2]}]})";
    // The type has to be registered before the template is instantiated, or its name in the JSON
    // could not be turned into a component.
    engine::ComponentFactory::Register<PackedSpriteSheet>();
    engine::ObjectTemplate* tpl =
        engine::ObjectTemplate::CreateFromJson("icons", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
    ASSERT_NE(tpl, nullptr);
    engine::GameObject* go = tpl->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* sheet = go->GetComponent<PackedSpriteSheet>();
    ASSERT_NE(sheet, nullptr);
    // These references only watch the sprites. If they kept them alive, the checks at the end
    // could not succeed.
    const engine::Ref<engine::Sprite> star = sheet->GetSprite("star");
    const engine::Ref<engine::Sprite> coin = sheet->GetSprite("coin");
    ASSERT_TRUE(star);
    ASSERT_TRUE(coin);
    engine::Object::Destroy(go);
    // Destroy takes effect at the end of the frame, so the sprites can be checked as gone only
    // after this.
    Frame();
    EXPECT_FALSE(star) << "nothing else owns the sprites the sheet cut";
    EXPECT_FALSE(coin);
}

}  // namespace
