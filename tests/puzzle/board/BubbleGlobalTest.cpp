/*
 * Covers loading level packages by name, from the packaged catalogue or from loose files, and the
 * script functions that query and change the current package. Tests write their files first, then
 * call Start, which builds the catalogue and starts the script host; after that they load through
 * script or directly and inspect BubbleGlobal's static state. Because that state outlives a test,
 * the fixture resets it before and after each one. The last two tests need no host and check
 * record comparison and the JSON round trip alone.
 */
#include "puzzle/board/BubbleGlobal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/ContentFixture.h"
#include "content/Lumo3Reader.h"
#include "content/PkgFunctions.h"
#include "engine/Application.h"
#include "platform/qv_gameware.h"
#include "puzzle/board/BubbleData.h"
#include "script/runtime/HostFixture.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using quillon::AssetBundleManager;
using quillon::BubbleGlobal;
using quillon::JsonHelper;
using quillon::BubbleData::Bubble;
using quillon::BubbleData::Json;
using quillon::BubbleData::LEVEL;
using testing::StartsWith;

// A package text of `count` levels, each with one cell.
std::string Levels(int count) {
    // Each level is numbered 9, so its real place can come only from its position, and its one
    // cell carries the index in x. A count of 0 gives an empty "target" array.
    std::string text = R"({"target":[)";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        text += R"({"num":9,"bubbles":[{"x":)" + std::to_string(i) + R"(,"y":1,"c":2,"t":0}]})";
    }
    return text + "]}";
}

// The numbers 7, 7 and 0 are repeated and out of order to show the renumbering. The first level
// has a member the reader does not know, the second has just its number, and the third has an
// empty board condition.
const char* const kNovice = R"({"target":[
  {"key":"k","num":7,"isSpinner":true,"rubberDuckCount":2,
   "bubbles":[{"x":1,"y":2,"c":3,"t":4},{"x":5,"y":6,"c":99,"t":0}],
   "covers":[{"x":1,"y":2,"c":0,"t":21}],"creators":[],
   "boardCondition":{"color":[0,1,2],"startColor":[1],"starScore":[10,20,30],"moveCount":25},
   "unknown":{"a":1}},
  {"num":7},
  {"num":0,"boardCondition":{}}]})";

// A started script host over a content catalogue: packaged entries in the application
// package, loose override files under the persistent folder's `res/`.
class BubbleGlobalTest : public hosttest::HostTest {
protected:
    // Only folders, paths and static state are prepared here. The host stays unstarted until
    // Start, so that a test can put its loose files in place first.
    void SetUp() override {
        HostTest::SetUp();
        engine::Application::set_dataPath((dir / "app" / "data").string());
        engine::Application::set_persistentDataPath(persistent().string());
        quillon::qv_gameware::dataPath = (dir / "app" / "base.apk").string();
        fs::create_directories(res());
        quillon::AssetBundleUri::Reset();
        BubbleGlobal::Reset();
    }
    // The package state is dropped while the host still exists. The catalogue, readers and open
    // packages are static too, so they are released here to keep one test's entries out of the
    // next.
    void TearDown() override {
        BubbleGlobal::Reset();
        HostTest::TearDown();
        AssetBundleManager::Free();
        AssetBundleManager::mResAssetInfos.reset();
        AssetBundleManager::mPkgAssetInfosDic.reset();
        quillon::Lumo3Reader::clear();
        quillon::PkgFunctions::releaseAllPkg();
        quillon::AssetBundleUri::Reset();
    }
    fs::path persistent() const { return dir / "persist"; }
    fs::path res() const { return persistent() / "res"; }

    // Packs the entries into the application package and builds the catalogue, then
    // starts the host.
    void Start(const std::vector<contenttest::PackageEntry>& entries) {
        // The index file names the package to be read, so both must exist before Init builds the
        // catalogue. An empty entry list is allowed and leaves every packaged lookup without a
        // match.
        contenttest::WritePackage(dir / "app" / "base.apk" / "assets" / "base.lumo3", entries);
        contenttest::WriteText(dir / "lumo3_idx.txt", "base.lumo3");
        AssetBundleManager::Init();
        StartHost();
    }
    void WriteLoose(const std::string& name, const std::string& text) {
        // The name is used as given, extension and letter case included, since some tests depend
        // on the exact case of the file.
        contenttest::WriteText(res() / "bubble-package" / name, text);
    }
    int Count() const { return BubbleGlobal::mPackage->GetCount(); }
};

TEST_F(BubbleGlobalTest, PackagesLoadByTheirLowerCaseNameAndKeepTheNamePassed) {
    Start({{"bubble-package/novice_package", kNovice}});
    for (const char* name : {"NOVICE", "Novice"}) {
        // Both spellings lead to the entry novice_package, while the package name keeps the
        // spelling that was passed.
        ASSERT_EQ(Run(std::string("BubbleGlobal.LoadPackage('") + name + "')"), "");
        EXPECT_EQ(Eval("BubbleGlobal.GetPackageName()"), name);
        ASSERT_EQ(Count(), 3) << name;
        std::vector<int> nums;
        for (const auto& level : BubbleGlobal::GetLevels()) nums.push_back(level->num);
        EXPECT_EQ(nums, (std::vector<int>{0, 1, 2})) << "renumbered";
    }
    const LEVEL& first = *BubbleGlobal::GetLevels()[0];
    EXPECT_EQ(first.key, "k");
    EXPECT_TRUE(first.isSpinner);
    EXPECT_EQ(first.rubberDuckCount, 2);
    ASSERT_EQ(first.bubbles.size(), 2u);
    // A colour of 99 comes through unchanged; loading does not limit it to a range.
    EXPECT_EQ((std::vector<int>{first.bubbles[1]->x, first.bubbles[1]->y, first.bubbles[1]->c, first.bubbles[1]->t}),
              (std::vector<int>{5, 6, 99, 0}));
    ASSERT_EQ(first.covers.size(), 1u);
    EXPECT_EQ(first.covers[0]->t, 21);
    EXPECT_EQ(first.boardCondition.starScore, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(first.boardCondition.moveCount, 25);
    // Absent members keep their defaults.
    const LEVEL& second = *BubbleGlobal::GetLevels()[1];
    EXPECT_TRUE(second.bubbles.empty() && second.covers.empty() && second.boardCondition.color.empty());
    EXPECT_FALSE(second.isSpinner);
    EXPECT_EQ(second.boardCondition.moveCount, 40);
    // An empty boardCondition object gets the same default of 40 moves as a level that leaves the
    // member out.
    EXPECT_EQ(BubbleGlobal::GetLevels()[2]->boardCondition.moveCount, 40);
}

TEST_F(BubbleGlobalTest, MissingPackagesAreEmptyAndNamesStayInsideTheirFolders) {
    // Where "../../x" would lead from the package folder of `res/`.
    contenttest::WriteText(persistent() / "x_package.json", Levels(2));
    Start({});
    for (const char* name : {"Missing", "../../x", "..\\..\\x", ""}) {
        // NOVICE has no entry here either, so this load serves to set the name to something else.
        // Without it, the check of the name could pass on the value from the previous round.
        BubbleGlobal::LoadPackage("NOVICE");
        // The capture begins after the NOVICE load, so its lines come from the load under test
        // alone.
        testsupport::LogCapture log;
        BubbleGlobal::LoadPackage(name);
        EXPECT_EQ(Count(), 0) << name;
        EXPECT_FALSE(BubbleGlobal::mPackage->IsValidLevel(0)) << name;
        EXPECT_EQ(BubbleGlobal::mPackageName, name);
        // The log is checked for the plain missing name alone; the names with path parts and the
        // empty name may log.
        if (std::string(name) == "Missing") {
            EXPECT_TRUE(log.lines().empty()) << "a missing package is not logged\n" << log.Dump();
        }
    }
}

// A package that is absent replaces the current one with an empty package, but one that is present
// and unreadable replaces nothing. The five bad texts are broken syntax, a string for a number, a
// fraction for a whole number, a null level and an array at the top.
TEST_F(BubbleGlobalTest, AFailedLoadKeepsThePreviousPackageAndName) {
    Start({{"bubble-package/good_package", Levels(2)},
           {"bubble-package/broken_package", R"({"target":[{"num":1},)"},
           {"bubble-package/number_package", R"({"target":[{"num":"1"}]})"},
           {"bubble-package/cell_package", R"({"target":[{"bubbles":[{"x":1.5}]}]})"},
           {"bubble-package/null_package", R"({"target":[null]})"},
           {"bubble-package/array_package", R"([{"num":1}])"}});
    ASSERT_EQ(Run("BubbleGlobal.LoadPackage('Good')"), "");
    const auto before = BubbleGlobal::mPackage;
    for (const char* name : {"broken", "number", "cell", "null", "array"}) {
        // The exception ends at the script boundary and comes back as the error text of the run,
        // so the host can go on to the next name.
        EXPECT_THAT(Run(std::string("BubbleGlobal.LoadPackage('") + name + "')"),
                    StartsWith("[SafeCall] : exception \n"))
            << name;
        // Compares with the package held before the loop, not just its level count, so a reload
        // with equal content would fail as well.
        EXPECT_EQ(BubbleGlobal::mPackage, before) << name;
        EXPECT_EQ(Eval("BubbleGlobal.GetPackageName()"), "Good") << name;
    }
}

TEST_F(BubbleGlobalTest, LooseFilesWinAndMayCarryTheNamesLetterCase) {
    WriteLoose("Hard_package.json", "\xEF\xBB\xBF" + Levels(3));  // a byte-order mark is skipped
    // The two spellings must be two files, which needs a file system that tells letter case apart.
    // Elsewhere the second write would replace the first and EXACT would find 5 levels.
    WriteLoose("exact_package.json", Levels(4));
    WriteLoose("Exact_package.json", Levels(5));
    WriteLoose("bare_package.json", R"({"levels":[{}]})");  // no "target": no levels
    Start({{"bubble-package/hard_package", Levels(1)}, {"bubble-package/exact_package", Levels(1)}});
    // HARD finds Hard_package.json with 3 levels although a packaged entry with 1 exists. EXACT
    // has two loose candidates, and the all lower-case one with 4 levels wins over the one with 5.
    const std::pair<const char*, int> cases[] = {{"HARD", 3}, {"hard", 3}, {"EXACT", 4}, {"Bare", 0}};
    for (const auto& [name, count] : cases) {
        BubbleGlobal::LoadPackage(name);
        EXPECT_EQ(Count(), count) << name;
    }
}

TEST_F(BubbleGlobalTest, TheScriptLibrary) {
    WriteLoose("looseonly_package.json", Levels(5));
    Start({{"bubble-package/packaged_package", Levels(1)}});
    EXPECT_EQ(Eval("BubbleGlobal.GetPackageName()"), "NOVICE");
    // The script accepts 0 when the package is empty, whereas the package's own IsValidLevel
    // refuses 0 in that state, as the test of missing packages shows.
    EXPECT_EQ(Eval("BubbleGlobal.IsValidLevel(0)"), "true") << "level 0 of an empty package";
    EXPECT_EQ(Eval("BubbleGlobal.IsValidLevel(1)"), "false");

    const auto before = BubbleGlobal::mPackage;
    // CreatePackage runs without an error but leaves the current package and its name as they
    // were.
    ASSERT_EQ(Run("BubbleGlobal.CreatePackage()"), "");
    EXPECT_EQ(BubbleGlobal::mPackage, before);
    EXPECT_EQ(BubbleGlobal::mPackageName, "NOVICE");

    EXPECT_EQ(Eval("BubbleGlobal.IsValidPackage('Packaged')"), "true");
    EXPECT_EQ(Eval("BubbleGlobal.IsValidPackage('LooseOnly')"), "false") << "only the catalogue counts";
    ASSERT_EQ(Run("BubbleGlobal.LoadPackage('LooseOnly')"), "");
    ASSERT_EQ(Count(), 5);
    // Script level numbers start at 1: with five levels, 1 and 5 are valid, 0 and 6 are not. Zero
    // is accepted just for the empty package above.
    const std::pair<const char*, const char*> levels[] = {{"0", "false"}, {"1", "true"}, {"5", "true"},
                                                          {"6", "false"}, {"-1", "false"}};
    for (const auto& [n, valid] : levels) {
        EXPECT_EQ(Eval(std::string("BubbleGlobal.IsValidLevel(") + n + ")"), valid) << n;
    }

    // The setters store what they get, negative numbers included, with no lower limit.
    ASSERT_EQ(Run("BubbleGlobal.SetBombItemCount(-3) BubbleGlobal.SetRocketItemCount(4) "
                  "BubbleGlobal.SetRainbowItemCount(5) BubbleGlobal.SetSilverKeyNum(6) "
                  "BubbleGlobal.SetGameLevelIndex(-7)"),
              "");
    EXPECT_EQ(BubbleGlobal::BombItemCount, -3);
    EXPECT_EQ(BubbleGlobal::RocketItemCount, 4);
    EXPECT_EQ(BubbleGlobal::RainbowItemCount, 5);
    EXPECT_EQ(BubbleGlobal::SilverKeyCount, 6);
    EXPECT_EQ(BubbleGlobal::LevelIndex, -7);
}

TEST(BubbleDataTest, SameBubbleComparesKindAndColourOfTwoRecords) {
    // The fields are x, y, colour and kind. The first two records differ in position and still
    // count as the same, while a change of colour or kind alone separates them.
    const Bubble a{1, 2, 3, 4}, b{7, 8, 3, 4}, otherColour{1, 2, 5, 4}, otherKind{1, 2, 3, 6};
    EXPECT_TRUE(BubbleGlobal::IsSameBubble(&a, &b));
    EXPECT_FALSE(BubbleGlobal::IsSameBubble(&a, &otherColour));
    EXPECT_FALSE(BubbleGlobal::IsSameBubble(&a, &otherKind));
    EXPECT_FALSE(BubbleGlobal::IsSameBubble(&a, nullptr));
    EXPECT_FALSE(BubbleGlobal::IsSameBubble(nullptr, &a));
}

TEST(BubbleDataTest, TheWritersTextReadsBackWithEveryMemberInOrder) {
    quillon::BubbleData::LevelList levels = Json::Deserialize(kNovice);
    ASSERT_EQ(levels.size(), 3u);
    const std::string text = JsonHelper::Serialize(levels, true);
    const quillon::OrderedJson doc = quillon::OrderedJson::parse(text);
    std::vector<std::string> members;
    // Looks at the second level, whose source text held only its number, so the other seven
    // members must have been written from their defaults. The ordered document keeps them in the
    // order of the text.
    for (const auto& [k, v] : doc["target"][1].items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"key", "num", "isSpinner", "rubberDuckCount", "bubbles", "covers",
                                                 "creators", "boardCondition"}));
    EXPECT_EQ(doc["target"][0]["bubbles"][0].dump(), R"({"x":1,"y":2,"c":3,"t":4})");
    EXPECT_EQ(doc["target"][0]["boardCondition"].dump(),
              R"({"color":[0,1,2],"startColor":[1],"starScore":[10,20,30],"moveCount":25})");
    // Reading the written text and writing it again must give the identical text, so nothing is
    // lost or reordered on the way.
    EXPECT_EQ(JsonHelper::Serialize(Json::Deserialize(text), true), text);
}

}  // namespace
