// The level package writer and the level clipboard.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "content/AssetBundleUri.h"
#include "data/JsonHelper.h"

namespace editortest {
namespace {

using quillon::AssetBundleUri;
using quillon::OrderedJson;
using quillon::BubbleData::Json;
using quillon::BubbleData::LevelList;
using LevelPtr = std::shared_ptr<LEVEL>;


// A level as the editor builds one: no key, the seven colours, five start colours.
LevelPtr EditorLevel(int32_t moves = 40, int32_t num = 0) {
    auto level = std::make_shared<LEVEL>();
    // A num that differs from the slot the level will land in lets a test see whether Save
    // renumbered it. The first test passes 7 and expects 0 afterwards.
    level->num = num;
    level->bubbles = {Record(1, 0, 0, 3), Record(2, 1, 0, 99)};
    level->covers = {Record(1, 0, 16, 0)};
    level->boardCondition.color = {0, 1, 2, 3, 4, 5, 6};
    level->boardCondition.startColor = {0, 1, 2, 3, 4};
    level->boardCondition.starScore = {0, 0, 0};
    level->boardCondition.moveCount = moves;
    return level;
}

// Member names of a JSON object, in file order.
std::vector<std::string> Keys(const OrderedJson& object) {
    std::vector<std::string> keys;
    // The order checks rest on OrderedJson keeping members in the order they were parsed. A
    // container that sorts its keys would hide a writer that puts them in the wrong order.
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The package levels as loaded, numbered as a load numbers them.
void LoadLevels(int count) {
    LevelList levels;
    for (int i = 0; i < count; ++i) {
        // Move counts, numbers and keys all follow the index, so a level can be recognised after
        // it has moved. LoadLevels(3) gives moves 10, 11, 12, nums 0, 1, 2 and keys level0 to
        // level2.
        levels.push_back(EditorLevel(10 + i, i));
        levels.back()->key = "level" + std::to_string(i);
    }
    // The list is assigned into the package object already in place, so mPackage must not be null
    // here and its pointer stays the same.
    BubbleGlobal::mPackage->levels = levels;
}

// Copies the numbers out of the records. A saved LevelList shares its LEVEL objects with the
// package, so comparing two lists compares pointers and would not notice a level renumbered in
// place. Comparing the numbers does.
std::vector<int32_t> Nums(const LevelList& levels) {
    std::vector<int32_t> nums;
    for (const LevelPtr& level : levels) nums.push_back(level->num);
    return nums;
}

// Calls DoraraDezozid directly, with no editor scene open. A save is checked on two sides, the
// levels held by BubbleGlobal and the file below persistent().
class PackageTest : public EditorTest {
protected:
    // The file's text without its byte-order mark, parsed.
    OrderedJson ReadPackage(const fs::path& file) {
        const std::string text = contenttest::ReadText(file);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns JSON.
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with the byte-order mark";
        // substr(3) throws on a text shorter than three bytes, so such a text goes to the parser
        // whole.
        return quillon::JsonHelper::Parse(text.size() >= 3 ? text.substr(3) : text);
    }
    // No file at all under the persistent folder's `res/`.
    bool NothingWritten() const { return !fs::exists(persistent() / "res"); }
};

TEST_F(PackageTest, WithNoPackageLoadedOneLevelIsWrittenWithTheMarkAndInMemberOrder) {
    const LevelPtr level = EditorLevel(25, 7);
    // Index -1 without the update flag appends. In an empty package that is slot 0, which is why
    // num goes from 7 to 0.
    DoraraDezozid::Save(level, -1, false);

    ASSERT_TRUE(fs::exists(PackageFile("novice")));
    const OrderedJson package = ReadPackage(PackageFile("novice"));
    EXPECT_EQ(Keys(package), std::vector<std::string>{"target"});
    ASSERT_EQ(package["target"].size(), 1u);
    const OrderedJson& written = package["target"][0];
    EXPECT_EQ(Keys(written), (std::vector<std::string>{"key", "num", "isSpinner", "rubberDuckCount", "bubbles", "covers",
                                                        "creators", "boardCondition"}));
    EXPECT_EQ(Keys(written["boardCondition"]),
              (std::vector<std::string>{"color", "startColor", "starScore", "moveCount"}));
    EXPECT_EQ(Keys(written["bubbles"][0]), (std::vector<std::string>{"x", "y", "c", "t"}));
    EXPECT_EQ(written["key"], "");
    EXPECT_EQ(written["num"], 0);
    EXPECT_EQ(written["creators"], OrderedJson::array());
    EXPECT_EQ(written["boardCondition"]["color"], OrderedJson::parse("[0,1,2,3,4,5,6]"));
    EXPECT_EQ(written["boardCondition"]["moveCount"], 25);
    EXPECT_NE(contenttest::ReadText(PackageFile("novice")).find("\n    "), std::string::npos) << "pretty-printed";

    // Memory holds what the file holds.
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 1u);
    // Save keeps the caller's own shared pointer and not a copy, so the new number can be read
    // through level.
    EXPECT_EQ(BubbleGlobal::GetLevels()[0], level);
    EXPECT_EQ(level->num, 0) << "renumbered";
}

TEST_F(PackageTest, AnInsertRenumbersTheLevelsAfterItAndAReplaceKeepsTheCount) {
    LoadLevels(3);
    // A copy of the list and not a reference, because the save below changes what GetLevels
    // returns. The pointers in it keep the old levels recognisable.
    const LevelList before = BubbleGlobal::GetLevels();
    const LevelPtr inserted = EditorLevel(99, 5);
    // The insert index names the slot the new level takes. With 0 it goes to the front and level0
    // to level2 move from slots 0, 1, 2 to 1, 2, 3.
    DoraraDezozid::Save(inserted, 0, false);

    const LevelList& after = BubbleGlobal::GetLevels();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], inserted);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(Nums(after), (std::vector<int32_t>{0, 1, 2, 3}));
    const OrderedJson package = ReadPackage(PackageFile("novice"));
    std::vector<std::string> keys;
    for (const OrderedJson& level : package["target"]) {
        // keys grows by one per level, so its size before the push is the slot of the level being
        // read.
        EXPECT_EQ(level["num"], keys.size());
        keys.push_back(level["key"]);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "level0", "level1", "level2"}));

    const LevelPtr replacement = EditorLevel(5, 0);
    // Slot 2 holds level1 since the insert. The update puts the new record there and gives it num
    // 2, without moving its neighbours.
    DoraraDezozid::Save(replacement, 2, true);
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 4u);
    EXPECT_EQ(BubbleGlobal::GetLevels()[2], replacement);
    EXPECT_EQ(replacement->num, 2);
    EXPECT_EQ(ReadPackage(PackageFile("novice"))["target"][2]["boardCondition"]["moveCount"], 5);
}

TEST_F(PackageTest, BadIndexesAndNamesChangeNothingAndWriteNothing) {
    LoadLevels(2);
    const auto package = BubbleGlobal::mPackage;
    const LevelList before = BubbleGlobal::GetLevels();
    struct Case {
        const char* what;
        std::string name;
        int32_t index;
        bool isUpdate;
    };
    // With two levels loaded, a replace may name slot 0 or 1. The bad names come with -1 and no
    // update, a valid append, so the name alone can make them fail. The NUL case passes its length
    // because a plain literal would end at the NUL and become the valid name "x".
    const Case cases[] = {
        {"replace before the first", "NOVICE", -1, true},
        {"replace past the last", "NOVICE", 2, true},
        {"insert past the end", "NOVICE", 3, false},
        {"insert before the first", "NOVICE", -2, false},
        {"a parent folder", "../x", -1, false},
        {"a sub-folder", "a/b", -1, false},
        {"no name", "", -1, false},
        {"a NUL", std::string("x\0", 2), -1, false},
        {"a blank", "my level", -1, false},
        {"not ASCII", "h\xC3\xA4rd", -1, false},
    };
    for (const Case& c : cases) {
        BubbleGlobal::mPackageName = c.name;
        const LevelPtr level = EditorLevel(40, 9);
        EXPECT_ANY_THROW(DoraraDezozid::Save(level, c.index, c.isUpdate)) << c.what;
        EXPECT_EQ(BubbleGlobal::mPackage, package) << c.what;
        EXPECT_EQ(BubbleGlobal::GetLevels(), before) << c.what;
        EXPECT_EQ(Nums(before), (std::vector<int32_t>{0, 1})) << c.what;
        EXPECT_EQ(level->num, 9) << c.what;
        EXPECT_TRUE(NothingWritten()) << c.what;
    }
    BubbleGlobal::mPackageName = "../x";
    // The loop has already shown that this name throws. This call pins the message, in which the
    // rejected name is quoted.
    try {
        DoraraDezozid::Save(EditorLevel(), -1, false);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the level package name \"../x\" is not made of letters, digits, '_' and '-'");
    }
}

TEST_F(PackageTest, ACapitalisedNameIsWrittenLowerCaseOverTheOlderFileAndReadBackUnderItsName) {
    contenttest::WriteText(PackageFile("hard"), R"({"target":[{"key":"old"}]})");
    quillon::AssetBundleUri::Reset();
    BubbleGlobal::LoadPackage("Hard");
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 1u);
    ASSERT_EQ(BubbleGlobal::GetLevels()[0]->key, "old");

    DoraraDezozid::Save(EditorLevel(31), -1, false);
    EXPECT_FALSE(fs::exists(PackageFile("Hard"))) << "no second file beside the lower-case one";
    // Loading again replaces the two levels in memory, so the checks below read what the save put
    // on disk.
    BubbleGlobal::LoadPackage("Hard");
    EXPECT_EQ(BubbleGlobal::mPackageName, "Hard");
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 2u);
    EXPECT_EQ(BubbleGlobal::GetLevels()[0]->key, "old");
    EXPECT_EQ(BubbleGlobal::GetLevels()[1]->boardCondition.moveCount, 31);
}

TEST_F(PackageTest, ASaveIntoAFreshDataFolderIsFoundByTheNextLoad) {
    ASSERT_FALSE(fs::exists(persistent() / "res"));
    ASSERT_FALSE(AssetBundleUri::mIsExistsRes());
    DoraraDezozid::Save(EditorLevel(12), -1, false);
    EXPECT_TRUE(AssetBundleUri::mIsExistsRes()) << "the override flag tested again";
    // An empty package takes the place of the saved one, so the level found below can come only
    // from the file.
    BubbleGlobal::mPackage = std::make_shared<quillon::BubbleData::PACKAGE>();
    BubbleGlobal::LoadPackage("NOVICE");
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 1u);
    EXPECT_EQ(BubbleGlobal::GetLevels()[0]->boardCondition.moveCount, 12);
}

TEST_F(PackageTest, AWriteThatFailsLeavesThePackageAsItWasAndNoTemporaryFile) {
    LoadLevels(2);
    const auto package = BubbleGlobal::mPackage;
    const LevelList before = BubbleGlobal::GetLevels();
    // The rename over a folder fails.
    fs::create_directories(PackageFile("novice"));
    const LevelPtr level = EditorLevel(40, 9);
    // A failed write is a runtime_error, while a bad name is an invalid_argument. Neither type
    // derives from the other, so a caller can tell them apart.
    EXPECT_THROW(DoraraDezozid::Save(level, 0, false), std::runtime_error);
    EXPECT_EQ(BubbleGlobal::mPackage, package);
    EXPECT_EQ(BubbleGlobal::GetLevels(), before);
    EXPECT_EQ(Nums(before), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(level->num, 9);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(PackageFile("novice").parent_path())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"novice_package.json"}) << "only the folder in the way";
}

TEST_F(PackageTest, TheClipboardHoldsOneLevelAndReadsBackEqualInEveryMember) {
    EXPECT_EQ(DoraraDezozid::ReadFromJsonInfo(), nullptr) << "empty at start";
    // Gives the package and its file some content first, so the end of the test can show that the
    // clipboard calls left both alone.
    DoraraDezozid::Save(EditorLevel(), -1, false);
    const std::string file = contenttest::ReadText(PackageFile("novice"));
    auto level = EditorLevel(17, 4);
    level->key = "clip";
    level->isSpinner = true;
    level->rubberDuckCount = 3;
    level->creators = {Record(2, 1, 26, 0)};
    level->boardCondition.starScore = {100, 200, 300};
    DoraraDezozid::CopyToJsonInfo(level);

    const OrderedJson text = quillon::JsonHelper::Parse(DoraraDezozid::JsonLevelInfo);
    ASSERT_EQ(text["target"].size(), 1u) << "a whole package text of one level";
    const LevelPtr first = DoraraDezozid::ReadFromJsonInfo();
    const LevelPtr second = DoraraDezozid::ReadFromJsonInfo();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "a fresh record each time";
    // The two records are different objects holding pointers of their own, so they are compared
    // through their JSON, which goes by value.
    EXPECT_EQ(quillon::JsonHelper::WriteValue(*first), quillon::JsonHelper::WriteValue(*level));
    EXPECT_EQ(first->key, "clip");
    EXPECT_EQ(first->creators.size(), 1u);

    DoraraDezozid::CopyToJsonInfo(std::make_shared<LEVEL>());
    EXPECT_EQ(DoraraDezozid::ReadFromJsonInfo()->key, "") << "a level without a key reads back with an empty key";
    EXPECT_EQ(BubbleGlobal::GetLevels().size(), 1u) << "the package is not touched";
    EXPECT_EQ(contenttest::ReadText(PackageFile("novice")), file);
}

}  // namespace
}  // namespace editortest
