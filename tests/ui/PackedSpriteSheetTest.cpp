// The packed sprite sheet: lookups through a lazily rebuilt map (also after the list was
// replaced or sorted), random picks by prefix and name matching by words.
#include "ui/PackedSpriteSheet.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"

namespace {

using quillon::PackedSpriteSheet;

class PackedSpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        texture = engine::Texture2D::Create("sheet", 16, 16);
        sheet = engine::GameObject::Create("sheet")->AddComponent<PackedSpriteSheet>();
        sheet->set_spriteList(List({"StarBig", "star", "coin_gold", "gold_coin_big", "coin_red", "Coin"}));
    }
    PackedSpriteSheet::SpriteList List(std::initializer_list<const char*> names) {
        PackedSpriteSheet::SpriteList list;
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

    sheet->set_spriteList(List({"star", "moon", "sun", "comet", "nova", "void", "dust"}));
    ASSERT_NE(sheet->GetSprite("dust"), nullptr) << "a longer list rebuilds the map";
    EXPECT_EQ(sheet->mSpriteIndices.size(), 7u);

    sheet->SortAlphabetically();
    for (const char* n : {"star", "moon", "dust"}) {
        ASSERT_NE(sheet->GetSprite(n), nullptr) << n;
        EXPECT_EQ(sheet->GetSprite(n)->name(), n) << "a stale index after sorting rebuilds the map";
    }
    EXPECT_EQ(sheet->GetListOfSprites(),
              (std::vector<std::string>{"comet", "dust", "moon", "nova", "star", "sun", "void"}));

    sheet->set_spriteList(List({"b", "Ab", "a", "B", "A"}));
    sheet->SortAlphabetically();
    EXPECT_EQ(sheet->GetListOfSprites(), (std::vector<std::string>{"A", "a", "Ab", "B", "b"}))
        << "case ignored, ties by their bytes";
}

TEST_F(PackedSpriteSheetTest, OfTwoEqualNamesTheLaterWins) {
    sheet->set_spriteList(List({"gem", "ruby", "gem"}));
    const engine::Sprite* later = sheet->spriteList()[2].get();
    EXPECT_EQ(sheet->GetSprite("gem"), later);
    sheet->MarkSpriteListAsChanged();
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
    EXPECT_EQ(sheet->GetRandomSprite("star"), "star");
    EXPECT_EQ(sheet->GetRandomSprite("moon"), std::nullopt);
    std::set<std::string> picked;
    for (int seed = 0; seed < 40; ++seed) {
        engine::Random::InitState(seed);
        picked.insert(sheet->GetRandomSprite("coin_").value_or("(none)"));
    }
    EXPECT_EQ(picked, (std::set<std::string>{"coin_gold", "coin_red"}));
}

}  // namespace
