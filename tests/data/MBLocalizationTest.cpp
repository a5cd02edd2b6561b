// Localisation: the language chosen at start, lookups by id over the English base and the
// language's file, the language switch, asset replacements, script text tables and the
// update screen's text arrays.
#include "data/MBLocalization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "content/AssetBundleUri.h"
#include "data/MBFixture.h"
#include "engine/Application.h"

namespace {

using namespace std::string_literals;
using quillon::MBLocalization;

// Both prefixes end in a slash, so a file name is appended directly. The ""s suffix on the name at
// each use makes the sum a std::string, since two char pointers cannot be added.
constexpr const char* kEnglish = "l10n-stable/en_us/text/";
constexpr const char* kChinese = "l10n-stable/zh_cn/text/";

class MBLocalizationTest : public mbtest::MBTest {
protected:
    // The base set-up runs first because the data path below is built from SaveFolder::dir.
    void SetUp() override {
        MBTest::SetUp();
        // Catalogue names without a package come from the application's data folder.
        previousData = engine::Application::dataPath();
        engine::Application::set_dataPath((SaveFolder::dir / "app" / "data").string());
        quillon::AssetBundleUri::Reset();
    }
    // The component is static and would outlive the test, so it is freed while the test's folder
    // and data path still stand. The base comes last, mirroring SetUp.
    void TearDown() override {
        MBLocalization::Free();
        engine::Application::set_dataPath(previousData);
        MBTest::TearDown();
    }

    // Writes the bytes exactly as given, with no newline added. The code is read when the
    // component starts, so call this before Start.
    void StoreCode(const std::string& code) { savetest::WriteBytes(cfg() / "l10n.db", code); }
    // (Re)starts the component, the previous one gone.
    MBLocalization& Start() {
        MBLocalization::Free();
        MBLocalization::Init();
        // The reference belongs to this start only. Take it anew after another Start or a Free.
        return *MBLocalization::instance;
    }
    // Copies the view, so the result stays usable after a language switch drops the loaded files.
    // "(none)" keeps an absent result apart from an empty text, which is a valid one.
    static std::string Text(std::string_view id) {
        const std::optional<std::string_view> t = MBLocalization::Find(id);
        return t ? std::string(*t) : "(none)";
    }

    std::string previousData;
};

// A code becomes a folder name, so "../x" must be refused. Sixteen characters pass and seventeen
// do not; each refused code ends in en_us.
TEST_F(MBLocalizationTest, TheStoredCodeCountsOnlyWhenItIsACode) {
    const struct {
        std::optional<std::string> stored;
        const char* language;
    } cases[] = {
        {std::nullopt, "en_us"},
        {"ja_jp", "ja_jp"},
        {"Zh-Hant_2", "Zh-Hant_2"},
        {"abcdefghijklmnop", "abcdefghijklmnop"},  // 16
        {"abcdefghijklmnopq", "en_us"},            // 17
        {"../x", "en_us"},
        {"zh_cn\n", "en_us"},  // taken as read, not trimmed
        {"", "en_us"},
    };
    for (const auto& c : cases) {
        // Removing the file first keeps the rows independent of their order: a row without a
        // stored code must find no file, not an empty one.
        std::filesystem::remove(cfg() / "l10n.db");
        if (c.stored) StoreCode(*c.stored);
        const MBLocalization& l = Start();
        EXPECT_EQ(l.zoneName, c.language) << (c.stored ? *c.stored : "none");
        EXPECT_EQ(l.mbTextDir, "l10n-stable/"s + c.language + "/text/");
        EXPECT_EQ(l.mbFileDir, "l10n-stable/"s + c.language + "/file/");
    }
    // An empty configuration text falls back to the stored code.
    Write("l10n-stable/l10n-config.txt", "");
    // ja_jp differs from the default, so the result proves that the stored code was used and not
    // en_us.
    StoreCode("ja_jp");
    EXPECT_EQ(Start().zoneName, "ja_jp");
}

TEST_F(MBLocalizationTest, TheConfigurationTextWinsTrimmed) {
    // The two sources name different languages, so the result shows which wins. Unlike the stored
    // code, this text may carry blanks and a line end.
    Write("l10n-stable/l10n-config.txt", "  zh_cn \r\n");
    StoreCode("ja_jp");
    EXPECT_EQ(Start().zoneName, "zh_cn");
    EXPECT_TRUE(MBLocalization::GetIsL10n("zh_cn"));
    EXPECT_FALSE(MBLocalization::GetIsL10n("ZH_CN"));
}

TEST_F(MBLocalizationTest, AnIdNamesAFileAndAKeyOverTheEnglishBase) {
    // Row shapes: a row without a tab has an empty text, a backslash followed by n becomes a line
    // break, a third column is dropped, and a quoted key writes its quote twice. Ids split at the
    // first dot, so "f.a.b" is key "a.b" of file f.
    Put(kEnglish + "f.txt"s,
        "a\tA en\nb\tB en\na.b\tdotted\nempty\nline\tx\\ny\t(ignored)\n\"q\"\"k\"\tquoted\n\tno key\n");
    // Replaces b, adds c and leaves a to the English text. The CRLF ends must not reach the texts.
    Put(kChinese + "f.txt"s, "b\t乙\r\nc\t丙\r\n");
    Put(kChinese + "h.txt"s, "x\t只有中文\n");
    StoreCode("zh_cn");
    MBLocalization& l = Start();
    // An empty id gives no result at all, while an id that cannot be resolved comes back as
    // itself.
    EXPECT_EQ(Text(""), "(none)");
    // Starting loads no text file; the first lookup naming a file does.
    EXPECT_TRUE(l.mbTextFiles.empty());
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"nodot", "nodot"},
        {".x", ".x"},
        {"f.", "f."},  // the file is read all the same
        {"f.a", "A en"},
        {"f.b", "乙"},
        {"f.c", "丙"},
        {"f.a.b", "dotted"},
        {"f.empty", ""},
        {"f.line", "x\ny"},
        {"f.q\"k", "quoted"},
        {"f.missing", "f.missing"},
        {"h.x", "h.x"},  // no English file: the language's is not read either
        {"h.x", "h.x"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text) << c.id;
    // "nodot" and ".x" name no file, so only f and h are listed.
    ASSERT_EQ(l.mbTextFiles.size(), 2u);
    EXPECT_EQ(l.mbTextFiles[0].name, "f");
    EXPECT_FALSE(l.mbTextFiles[1].tb) << "a file that failed stays listed without texts";
    // h.x is looked up twice but logged once: the listed failure keeps the file from being tried
    // again.
    EXPECT_EQ(log.Count("failed load gui text file l10n-stable/en_us/text/h"), 1) << log.Dump();
}

TEST_F(MBLocalizationTest, AFileThatIsNotUtf8IsAFailedLoadNamingItsByte) {
    Put(kEnglish + "f.txt"s, "a\tA en\nb\tB en\n");
    // Offsets count from zero and name the start of the broken sequence: b, tab, three bytes,
    // newline, c and tab fill 0 to 7, so the cut sequence starts at 8.
    Put(kChinese + "f.txt"s, "b\t\xE4\xB9\x99\nc\t\xE4\xB9\n");  // a sequence cut off at byte 8
    Put(kEnglish + "g.txt"s, "k\tgee\xFF\n");
    StoreCode("zh_cn");
    Start();
    // Drops what the start logged, so that the total of three below is exact.
    log.Clear();
    // The language's file does not lay over the English one; the English file fails whole.
    EXPECT_EQ(Text("f.b") + "|" + Text("f.c") + "|" + Text("g.k"), "B en|f.c|g.k");
    EXPECT_EQ(log.Count("l10n-stable/zh_cn/text/f is not UTF-8 at byte 8"), 1) << log.Dump();
    EXPECT_EQ(log.Count("l10n-stable/en_us/text/g is not UTF-8 at byte 5"), 1) << log.Dump();
    EXPECT_EQ(log.Count("failed load gui text file l10n-stable/en_us/text/g"), 1) << log.Dump();
    // One line for the language's f and two for the English g. The bad language file adds no
    // "failed load" line, because f still loaded from English.
    EXPECT_EQ(log.lines().size(), 3u) << log.Dump();
}

TEST_F(MBLocalizationTest, EachFileIsReadOnceALanguage) {
    Put(kEnglish + "f.txt"s, "a\tA en\nb\tB en\n");
    Put(kEnglish + "longer_name.txt"s, "k\tlong\n");
    Put(kEnglish + "g.txt"s, "k\tgee\n");
    Start();
    EXPECT_EQ(Text("f.a"), "A en");
    // With the file gone, a second read would fail and f.b would come back as its id.
    std::filesystem::remove(SaveFolder::dir / "res" / kEnglish / "f.txt");
    EXPECT_EQ(Text("f.b"), "B en") << "the English file was read once";
    // Files sort by name length first: the search finds each among several.
    EXPECT_EQ(Text("longer_name.k") + Text("g.k") + Text("f.a"), "longgeeA en");
}

TEST_F(MBLocalizationTest, RetryLoadSwitchesToAnotherValidCodeOnly) {
    Put(kEnglish + "f.txt"s, "b\tB en\n");
    Put(kChinese + "f.txt"s, "b\t乙\n");
    StoreCode("zh_cn");
    MBLocalization& l = Start();
    EXPECT_EQ(Text("f.b"), "乙");
    // The first two equal the current code when case is ignored; the others are not valid codes.
    for (const char* same : {"ZH_CN", "zh_cn", "../x", "", "abcdefghijklmnopq"}) {
        l.RetryLoad(same);
        EXPECT_EQ(l.zoneName, "zh_cn") << same;
        EXPECT_EQ(l.mbTextFiles.size(), 1u) << same << ": the loaded files stay";
    }
    // From a script, through the constant table.
    ASSERT_EQ(Run("Quillon.CONST.SetL10nName('ja_jp')"), "");
    EXPECT_EQ(l.zoneName, "ja_jp");
    EXPECT_EQ(l.mbTextDir, "l10n-stable/ja_jp/text/");
    // The switch drops the loaded texts at once, and the next lookup reads them for the new
    // language. The instance stays, so l is still good.
    EXPECT_TRUE(l.mbTextFiles.empty());
    EXPECT_EQ(Text("f.b"), "B en");
    l.RetryLoad("zh_cn");
    EXPECT_EQ(Text("f.b"), "乙");
}

TEST_F(MBLocalizationTest, AssetsMapToTheLanguagesReplacementIgnoringCase) {
    const auto files = SaveFolder::dir / "app" / "base.apk" / "Data" / "l10n-stable" / "zh_cn" / "file";
    savetest::WriteBytes(files / "png" / "Logo.png", "x");
    // The lookup name stops at the first dot, giving "png/x", while the returned path loses only
    // ".png".
    savetest::WriteBytes(files / "png" / "x.y.png", "x");
    savetest::WriteBytes(files / "Assets" / "ui" / "a.b.png", "x");
    StoreCode("zh_cn");
    Start();
    const struct {
        const char* asset;
        const char* uri;
    } cases[] = {
        {"PNG/logo", "l10n-stable/zh_cn/file/png/Logo"},
        {"png/x", "l10n-stable/zh_cn/file/png/x.y"},  // cut before the last '.'
        {"assets/UI/a.b", "l10n-stable/zh_cn/file/Assets/ui/a.b"},  // "Assets/" names keep theirs
        {"png/none", "png/none"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MBLocalization::MakeLangAssetUri(c.asset), c.uri) << c.asset;
    // The static calls work without an instance: names come back unchanged, lookups give nothing
    // and no language matches.
    MBLocalization::Free();
    EXPECT_EQ(MBLocalization::MakeLangAssetUri("png/logo"), "png/logo");
    EXPECT_EQ(Text("f.a"), "(none)");
    EXPECT_FALSE(MBLocalization::GetIsL10n("zh_cn"));
}

TEST_F(MBLocalizationTest, AScriptTextTableHoldsOneFileAlone) {
    Put(kEnglish + "t.txt"s, "a\tA\nb\tB\n");
    Put(kChinese + "t.txt"s, "b\t乙\nk\n\"q\"\"\"\tx\\ny\n");
    Put(kEnglish + "u.txt"s, "a\tonly English\n");
    StoreCode("zh_cn");
    Start();
    // Setting the global pops the table, so the stack is empty again for the next call. A failed
    // load must push a table too.
    const auto table = [&](const char* name) {
        const bool read = MBLocalization::LoadLuaTextFile(name);
        EXPECT_EQ(lua_gettop(L), 1) << "one table pushed";
        lua_setglobal(L, "t");
        std::string keys;
        EXPECT_EQ(Run("local ks = {} for k, v in pairs(t) do ks[#ks + 1] = k .. '=' .. v end table.sort(ks) "
                      "out = table.concat(ks, ',')"),
                  "");
        return (read ? "read:" : "failed:") + Eval("out");
    };
    // The English a is absent: the language's file replaces the English one here instead of lying
    // over it. English is read only when the language has no such file, as for u.
    EXPECT_EQ(table("t"), "read:b=乙,k=,q\"=x\ny");
    EXPECT_EQ(table("u"), "read:a=only English");
    EXPECT_EQ(table("v"), "failed:");
    EXPECT_EQ(log.Count("failed load ui lua text file l10n-stable/en_us/text/v"), 1) << log.Dump();
}

TEST(MBLocalizationArrayTest, TextArraysLayTheSecondTextOverTheFirst) {
    // Three rows plus three make five entries, since a is replaced and not repeated.
    const MBLocalization::TextArray texts =
        MBLocalization::LoadTextArray("b\tB\na\tA\nlonger\tL\n", "a\tA2\n\"c\"\"d\"\tq\\nr\ne\n");
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts.front().name, "a");
    EXPECT_EQ(texts.back().name, "longer") << "sorted by length first";
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"x.a", "A2"}, {"x.b", "B"}, {"c\"d", "q\nr"}, {"x.e", ""}, {"x.", "x."}, {"x.z", "x.z"}, {"x.longer", "L"},
    };
    // The part before the first dot is ignored here, and an id without a dot is the key itself, as
    // c"d shows. An unknown key gives back the whole id.
    for (const auto& c : cases) EXPECT_EQ(MBLocalization::Find(&texts, c.id), c.text) << c.id;
    EXPECT_EQ(MBLocalization::Find(nullptr, "x.a"), "x.a");
    EXPECT_TRUE(MBLocalization::LoadTextArray(std::nullopt, std::nullopt).empty());
    EXPECT_TRUE(MBLocalization::LoadTextArray("\xff\xfe bad", std::nullopt).empty()) << "malformed UTF-8";
}

}  // namespace
