/*
 * Checks how AssetBundleManager builds its catalogue of names and answers lookups and folder
 * listings from it. A test writes bundles and packages into the update folder or the shipped
 * assets, lists the shipped ones in ab_idx.txt or lumo3_idx.txt, and then calls Init. Everything
 * has to be in place before that call, because Init reads the sources and a later Init does
 * nothing until Free has dropped the catalogue. Tests that loop over cases therefore end each
 * round with Free. The last test walks a package's file list on its own, without the manager.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ContentFixture.h"
#include "content/AssetBundleManager.h"
#include "content/AssetNameComparer.h"
#include "content/PkgFileList.h"

namespace contenttest {
namespace {

using quillon::AssetBundleManager;
using quillon::AssetState;
using quillon::LoadType;
using quillon::SourceType;

class AssetBundleManagerTest : public ContentFixture {
protected:
    // Source kind, index and the name of the bundle or package file that holds `name`.
    std::string Where(std::string_view name) {
        // After Init, this lookup adds a built-in-resource entry for a name that no source holds,
        // so Where would answer "resources" and change the catalogue. Tests for an absent name use
        // Exists, which adds nothing.
        auto info = AssetBundleManager::GetAssetInfo(name);
        if (!info) return "none";
        switch (info->mSourceType) {
            case SourceType::AssetBundle:
                return "bundle " + AssetBundleManager::mAssetBundleInfos.at(info->mSourceData).name;
            case SourceType::Package:
                return "package " +
                       fs::path(AssetBundleManager::mPackageInfos.at(info->mSourceData).fileUri).filename().string();
            case SourceType::Resources:
                return "resources";
        }
        return "?";
    }

    // The signature is made from the file as it stands, so a test that rewrites the file
    // afterwards gets a mismatch. With sign false there is no signature at all.
    void WriteUpdateBundle(const std::string& file, const std::vector<BundleAsset>& assets, bool sign = true) {
        WriteFile(update() / file, BundleBytes(assets));
        if (sign) Sign(update() / file);
    }
};

// The sources rank in this order: update bundles, shipped bundles, update packages, shipped
// packages. So shared/b comes from the shipped s.bytes although the update package p.lumo3 has it
// too, and shared/c comes from p.lumo3 before base.lumo3.
TEST_F(AssetBundleManagerTest, FirstSourceThatNamesAnEntryKeepsIt) {
    TrustTestKey();
    WriteUpdateBundle("u.bytes", {{"assets/data/ui/main.png", "u"}, {"Assets/Data/shared/a.txt", "u"}});
    WriteFile(assets() / "s.bytes",
              BundleBytes(
                  {{"Assets/Data/shared/a.txt", "s"}, {"Assets/Data/shared/b.txt", "s"}, {"assets/other/x.png", "s"}}));
    // Listed twice: the update folder's bundle of that name wins, the line is skipped.
    WriteFile(assets() / "u.bytes", BundleBytes({{"Assets/Data/shared/z.txt", "s"}}));
    // The blanks around s.bytes have to be trimmed, or the line would name a file that does not
    // exist.
    WriteText(resources() / "ab_idx.txt", " s.bytes \nu.bytes");
    WritePackage(update() / "p.lumo3", {{"shared/b", "p"}, {"shared/c", "p"}, {"ui/main", "p"}});
    Sign(update() / "p.lumo3");
    WritePackage(assets() / "base.lumo3", {{"shared/c", "base"}, {"shared/d", "base", 0x52}, {"ui/main", "base"}});
    WriteText(resources() / "lumo3_idx.txt", "base.lumo3");

    testsupport::LogCapture log;
    AssetBundleManager::Init();

    EXPECT_EQ(Where("ui/main"), "bundle u.bytes");
    EXPECT_EQ(Where("shared/a"), "bundle u.bytes");
    EXPECT_EQ(Where("shared/b"), "bundle s.bytes");
    EXPECT_EQ(Where("assets/other/x.png"), "bundle s.bytes");
    EXPECT_EQ(Where("shared/c"), "package p.lumo3");
    EXPECT_EQ(Where("shared/d"), "package base.lumo3");
    // shared/z is found in no other source, so its absence shows that the shipped u.bytes was
    // skipped as a whole, not just its clashing names.
    EXPECT_FALSE(AssetBundleManager::Exists("shared/z"));

    auto main = AssetBundleManager::GetAssetInfo("UI/Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main, AssetBundleManager::GetAssetInfo("ui/main"));
    EXPECT_EQ(main->name, "ui/main");
    EXPECT_TRUE(main->flag & static_cast<uint8_t>(AssetState::InResources));
    // The entry is known by its short name, without folder prefix and extension, while the bundle
    // keeps the full one. mFileData leads from the first to the second.
    EXPECT_EQ(AssetBundleManager::mAssetBundleInfos[main->mSourceData].mAssetNames.at(main->mFileData),
              "assets/data/ui/main.png");
    EXPECT_FALSE(AssetBundleManager::GetAssetInfo("assets/other/x.png")->flag &
                 static_cast<uint8_t>(AssetState::InResources));
    auto d = AssetBundleManager::GetAssetInfo("shared/d");
    EXPECT_EQ(d->mFileType, 2);
    EXPECT_EQ(d->mLoadType, LoadType::PrefabRef);

    EXPECT_EQ(log.Count("[AssetBundleManager]init start"), 1);
    EXPECT_EQ(log.Count("[AssetBundleManager]init done"), 1);
    EXPECT_TRUE(log.Has("load ab : " + (update() / "u.bytes").string())) << log.Dump();
    EXPECT_TRUE(log.Has("load ab : " + apk().string() + "!assets/s.bytes")) << log.Dump();
    EXPECT_TRUE(log.Has("load lumo3 : " + (update() / "p.lumo3").string()));
    EXPECT_TRUE(log.Has("load inner lumo3 : base.lumo3@" + apk().string()));
    EXPECT_FALSE(log.Has("init assets error")) << log.Dump();
    EXPECT_TRUE(fs::is_directory(persistent() / "vers") && fs::is_directory(persistent() / "CACHE"));

    // A second Init does nothing; after Free the catalogue builds again.
    log.Clear();
    AssetBundleManager::Init();
    EXPECT_FALSE(log.Has("init start"));
    AssetBundleManager::Free();
    EXPECT_FALSE(AssetBundleManager::Exists("ui/main"));
    AssetBundleManager::Init();
    EXPECT_EQ(Where("ui/main"), "bundle u.bytes");
}

TEST_F(AssetBundleManagerTest, ABundleWrittenByTheToolIsCatalogued) {
    const char* binary = std::getenv("QUILLON_BINARY_DIR");
    // Without the variable, the tool is looked for relative to the running test: two levels up
    // from the executable, then tools/lumo3. A test at build/tests/x thus finds build/tools/lumo3.
    const fs::path tool = binary ? fs::path(binary) / "tools" / "lumo3"
                                 : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "lumo3";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    WriteText(root / "src" / "ui" / "hello.txt", "hello");
    WriteText(root / "src" / "ui" / "main.mat", R"({"mainTexture":"Assets/Data/ui/main.tex"})");
    WriteFile(root / "src" / "ui" / "main.tex", {1, 0, 1, 0, 4, 1, 1, 0, 9, 9, 9, 9});
    const std::string command = "'" + tool.string() + "' bundle '" + (root / "src").string() + "' '" +
                                (assets() / "ui.bytes").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteText(resources() / "ab_idx.txt", "ui.bytes");
    AssetBundleManager::Init();
    EXPECT_EQ(AssetBundleManager::GetFiles("ui"), (std::vector<std::string>{"ui/hello", "ui/main"}));
    // Two assets with one logical name: the first in the bundle keeps it.
    auto mat = AssetBundleManager::GetAssetInfo("ui/main");
    EXPECT_EQ(AssetBundleManager::mAssetBundleInfos[0].mAssetNames.at(mat->mFileData), "Assets/Data/ui/main.mat");
}

// A signature is tied to the content it was made for: forged.bytes changed after signing, and
// swapped.lumo3 carries the signature of another package, so both are left out. The two bundles
// named game_update and Cloud_Update are signed properly and still ignored, because their names
// are excluded.
TEST_F(AssetBundleManagerTest, UpdateContentCountsOnlyWithAVerifiedSignature) {
    WriteUpdateBundle("game_update.bytes", {{"Assets/Data/game/x.txt", "g"}});
    WriteUpdateBundle("Cloud_Update.bytes", {{"Assets/Data/cloud/x.txt", "c"}});
    WriteUpdateBundle("signed.bytes", {{"Assets/Data/signed/x.txt", "s"}});
    WriteUpdateBundle("unsigned.bytes", {{"Assets/Data/unsigned/x.txt", "u"}}, false);
    WriteUpdateBundle("forged.bytes", {{"Assets/Data/forged/x.txt", "f"}});
    WriteFile(update() / "forged.bytes", BundleBytes({{"Assets/Data/forged/x.txt", "changed after signing"}}));
    WritePackage(update() / "signed.lumo3", {{"pkg/signed", "s"}});
    Sign(update() / "signed.lumo3");
    WritePackage(update() / "swapped.lumo3", {{"pkg/swapped", "s"}});
    fs::copy_file(update() / "signed.lumo3.sig", update() / "swapped.lumo3.sig");
    // The shipped copy of an untrusted update bundle still serves.
    WriteFile(assets() / "unsigned.bytes", BundleBytes({{"Assets/Data/unsigned/x.txt", "shipped"}}));
    WriteText(resources() / "ab_idx.txt", "game_update.bytes\nunsigned.bytes");

    struct Case {
        bool trusted;
        std::vector<std::string> found, missing;
    };
    const Case cases[] = {
        {true, {"signed/x", "pkg/signed", "unsigned/x"}, {"game/x", "cloud/x", "forged/x", "pkg/swapped"}},
        {false, {"unsigned/x"}, {"signed/x", "pkg/signed", "game/x", "forged/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trusted ? "with the test key" : "without a key");
        // Drops the key trusted in the round before; otherwise the second case would also verify
        // signatures.
        engine::Settings::Clear();
        if (c.trusted) TrustTestKey();
        testsupport::LogCapture log;
        AssetBundleManager::Init();
        for (const auto& name : c.found) EXPECT_TRUE(AssetBundleManager::Exists(name)) << name;
        for (const auto& name : c.missing) EXPECT_FALSE(AssetBundleManager::Exists(name)) << name;
        EXPECT_EQ(Where("unsigned/x"), "bundle unsigned.bytes");
        EXPECT_EQ(AssetBundleManager::mAssetBundleInfos.back().fileUri, apk().string() + "!assets/unsigned.bytes");
        EXPECT_TRUE(log.Has("unverified ab : " + (update() / "unsigned.bytes").string())) << log.Dump();
        EXPECT_TRUE(log.Has("unverified ab : " + (update() / "forged.bytes").string()));
        EXPECT_TRUE(log.Has("unverified lumo3 : " + (update() / "swapped.lumo3").string()));
        EXPECT_EQ(log.Has("unverified ab : " + (update() / "signed.bytes").string()), !c.trusted);
        // The excluded name leaves no line at all, neither as unverified nor as a failed entry of
        // ab_idx.txt, which lists it too.
        EXPECT_FALSE(log.Has("game_update.bytes"));
        AssetBundleManager::Free();
    }
}

TEST_F(AssetBundleManagerTest, IndexLinesThatDoNotOpenAreReportedTogether) {
    WriteText(resources() / "ab_idx.txt", "missing.bytes\n../escape.bytes");
    WritePackage(assets() / "base.lumo3", {{"a", "a"}});
    WritePackage(root / "app" / "outside.lumo3", {{"outside", "x"}});
    WriteText(resources() / "lumo3_idx.txt", "base.lumo3\n../outside.lumo3\n");
    TrustTestKey();
    WriteText(update() / "broken.lumo3", "not a package");  // signed, but does not open
    Sign(update() / "broken.lumo3");
    testsupport::LogCapture log;
    AssetBundleManager::Init();
    EXPECT_TRUE(AssetBundleManager::Exists("a"));
    EXPECT_FALSE(AssetBundleManager::Exists("outside"));
    ASSERT_EQ(log.Count("init assets error : "), 1) << log.Dump();
    // Every item on a line of its own, the update package's too.
    const std::string expected = "init assets error : \nfail ab : " + apk().string() + "!assets/missing.bytes" +
                                 "\nfail ab : " + apk().string() + "!assets/../escape.bytes" +
                                 "\nfail lumo3 : " + (update() / "broken.lumo3").string() +
                                 "\nfail inner lumo3 : ../outside.lumo3\nfail inner lumo3 : ";
    EXPECT_TRUE(log.Has(expected)) << log.Dump();
}

// A folder matches up to a slash and without regard to case, so uix/a and u stay out and UI/a is
// listed in its own spelling. An empty folder name gives nothing rather than the whole catalogue.
TEST_F(AssetBundleManagerTest, GetFilesListsAFolderInSortedOrder) {
    WritePackage(assets() / "base.lumo3",
                 {{"ui/b", ""}, {"UI/a", ""}, {"uix/a", ""}, {"ui/sub/c", ""}, {"u", ""}, {"other/ui/d", ""}});
    WriteText(resources() / "lumo3_idx.txt", "base.lumo3");
    AssetBundleManager::Init();
    AssetBundleManager::GetAssetInfo("ui/zz");  // a built-in-resource entry: never listed

    const std::vector<std::string> expected{"UI/a", "ui/b", "ui/sub/c"};
    EXPECT_EQ(AssetBundleManager::GetFiles("ui"), expected);
    EXPECT_EQ(AssetBundleManager::GetFiles("ui/"), expected);
    EXPECT_EQ(AssetBundleManager::GetFiles("Ui"), expected);
    EXPECT_EQ(AssetBundleManager::GetFiles("ui/sub"), std::vector<std::string>{"ui/sub/c"});
    EXPECT_TRUE(AssetBundleManager::GetFiles("").empty());
    EXPECT_TRUE(AssetBundleManager::GetFiles("nothing").empty());
}

TEST_F(AssetBundleManagerTest, GetFilesIsSortedWhateverTheListingOrder) {
    // Descending names: every name starts a run of its own.
    std::vector<PackageEntry> reversed;
    // The names run from r/1199 down to r/1000. All have four digits, so their order as text is
    // their order as numbers.
    for (int i = 199; i >= 0; --i) reversed.push_back({"r/" + std::to_string(1000 + i), ""});
    WritePackage(assets() / "a.lumo3", reversed);
    // The character _ (0x5F) lies between the upper case and the lower case letters, so its place
    // relative to b shows which case the comparison uses.
    WritePackage(assets() / "b.lumo3", {{"r/A", ""}, {"r/_", ""}, {"r/b", ""}});
    WriteText(resources() / "lumo3_idx.txt", "a.lumo3\nb.lumo3");
    AssetBundleManager::Init();
    const std::vector<std::string> files = AssetBundleManager::GetFiles("r");
    ASSERT_EQ(files.size(), 203u);
    EXPECT_EQ(files.front(), "r/1000");
    // Letters compare as upper case: "A" < "B" < "_".
    EXPECT_EQ(std::vector<std::string>(files.end() - 3, files.end()), (std::vector<std::string>{"r/A", "r/b", "r/_"}));
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end(), quillon::AssetNameComparer()));
}

// Without a catalogue the listing comes from the files under Data, subfolders included, with
// extensions cut and .meta files left out. A folder name that could lead outside is refused with a
// log line and an empty list.
TEST_F(AssetBundleManagerTest, GetFilesWithoutACatalogueListsTheDataFolderAndRefusesUnsafeNames) {
    const fs::path data = apk() / "Data";
    WriteText(data / "ui" / "b.png", "");
    WriteText(data / "ui" / "b.png.meta", "");
    WriteText(data / "ui" / "sub" / "a.txt", "");
    WriteText(root / "app" / "secret.txt", "");
    EXPECT_EQ(AssetBundleManager::GetFiles("ui"), (std::vector<std::string>{"ui/b", "ui/sub/a"}));
    testsupport::LogCapture log;
    for (const char* unsafe : {"../", "ui/../..", "/etc", "ui\\sub"}) {
        SCOPED_TRACE(unsafe);
        EXPECT_TRUE(AssetBundleManager::GetFiles(unsafe).empty());
    }
    EXPECT_EQ(log.Count("GetFiles refused unsafe folder name"), 4);
}

// Exists just looks, while GetAssetInfo enters an unknown name as a built-in resource, whether or
// not a file stands behind it. AssetToAddResources makes a new entry even for a known name, and
// later lookups give that one.
TEST_F(AssetBundleManagerTest, LookupsAddBuiltInResourceEntries) {
    AssetBundleManager::Init();
    EXPECT_FALSE(AssetBundleManager::Exists("png/logo"));
    auto first = AssetBundleManager::GetAssetInfo("png/logo");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mSourceType, SourceType::Resources);
    EXPECT_TRUE(AssetBundleManager::Exists("PNG/Logo"));
    EXPECT_EQ(AssetBundleManager::GetAssetInfo("PNG/LOGO"), first);
    auto replaced = AssetBundleManager::AssetToAddResources("png/logo");
    EXPECT_NE(replaced, first);
    EXPECT_EQ(AssetBundleManager::GetAssetInfo("png/logo"), replaced);
    EXPECT_FALSE(AssetBundleManager::GetAssetInfo(""));
    EXPECT_FALSE(AssetBundleManager::Exists(""));
}

TEST_F(AssetBundleManagerTest, OverflowIsLoggedAndTheCatalogueStillWorks) {
    for (const size_t count : {34999u, 35000u, 35002u}) {
        SCOPED_TRACE(count);
        std::vector<PackageEntry> entries(count);
        for (size_t i = 0; i < count; ++i) entries[i].name = "n/" + std::to_string(i);
        WritePackage(assets() / "big.lumo3", entries);
        WriteText(resources() / "lumo3_idx.txt", "big.lumo3");
        testsupport::LogCapture log;
        AssetBundleManager::Init();
        // The note appears as soon as the count reaches the limit, so 35000 entries log "35000 <
        // 35000" while 34999 log nothing. It is no more than a note: the last name is still found
        // and listed.
        const std::string line = "cMaxFileCount overflow : 35000 < " + std::to_string(count);
        EXPECT_EQ(log.Count(line), count > 34999 ? 1 : 0);
        EXPECT_TRUE(AssetBundleManager::Exists("n/" + std::to_string(count - 1)));
        EXPECT_EQ(AssetBundleManager::GetFiles("n").size(), count);
        AssetBundleManager::Free();
    }
}

// A source is kept by an index with room for 256 values, 0 to 255. Of 258 packages and 258
// bundles, the last two of each are therefore logged and left out, and the names that they alone
// hold do not exist.
TEST_F(AssetBundleManagerTest, SourcesBeyondTheIndexWidthAreLeftOut) {
    std::string pkgIndex, abIndex;
    for (int i = 0; i < 258; ++i) {
        const std::string n = std::to_string(i);
        WritePackage(assets() / ("p" + n + ".lumo3"), {{"p/" + n, n}});
        WriteFile(assets() / ("b" + n + ".bytes"), BundleBytes({{"Assets/Data/b/" + n + ".txt", n}}));
        pkgIndex += (i ? "\n" : "") + ("p" + n + ".lumo3");
        abIndex += (i ? "\n" : "") + ("b" + n + ".bytes");
    }
    WriteText(resources() / "lumo3_idx.txt", pkgIndex);
    WriteText(resources() / "ab_idx.txt", abIndex);
    testsupport::LogCapture log;
    AssetBundleManager::Init();
    EXPECT_EQ(AssetBundleManager::mPackageInfos.size(), 256u);
    EXPECT_EQ(AssetBundleManager::mAssetBundleInfos.size(), 256u);
    EXPECT_EQ(Where("p/255"), "package p255.lumo3");
    EXPECT_EQ(Where("b/255"), "bundle b255.bytes");
    // The first slot still belongs to p0: the package with index 256 did not wrap round to 0.
    EXPECT_EQ(Where("p/0"), "package p0.lumo3");
    for (const char* name : {"p/256", "p/257", "b/256", "b/257"})
        EXPECT_FALSE(AssetBundleManager::Exists(name)) << name;
    EXPECT_EQ(log.Count("more than 256 packages, left out : p25"), 2) << log.Dump();
    EXPECT_EQ(log.Count("more than 256 bundles, left out : "), 2);
}

TEST_F(AssetBundleManagerTest, InsideTheEditorNothingIsBuilt) {
    engine::Application::set_platform(engine::RuntimePlatform::LinuxEditor);
    WritePackage(assets() / "base.lumo3", {{"a", "a"}});
    WriteText(resources() / "lumo3_idx.txt", "base.lumo3");
    testsupport::LogCapture log;
    AssetBundleManager::Init();
    // The platform is a setting of the whole process, so it is put back right after Init, before a
    // check can end the test.
    engine::Application::set_platform(engine::RuntimePlatform::Android);
    EXPECT_TRUE(log.Has("[AssetBundleManager]init failed"));
    EXPECT_FALSE(AssetBundleManager::Exists("a"));
}

TEST_F(AssetBundleManagerTest, NameHelpers) {
    struct Case {
        const char* path;
        int32_t ext;
    };
    // The length includes the dot, so .png gives 4, and just the last extension counts: x.tar.gz
    // gives 3 for .gz. A dot in a folder name is no extension, with either kind of slash after it.
    for (const Case& c : {Case{"ui/main.png", 4},
                          {"ui/main", 0},
                          {"a.b/c", 0},
                          {"a.b\\c", 0},
                          {"x.tar.gz", 3},
                          {"", 0},
                          {".hidden", 7}}) {
        EXPECT_EQ(AssetBundleManager::GetFileExtLength(c.path), c.ext) << c.path;
    }
    EXPECT_TRUE(AssetBundleManager::CheckASSETS_PREFIX("Assets/x"));
    EXPECT_TRUE(AssetBundleManager::CheckASSETS_PREFIX("assets\\x"));
    // The prefix has to be followed by something, so Assets/ alone does not count. The case of the
    // first letter is free, but ASSETS is not accepted.
    EXPECT_FALSE(AssetBundleManager::CheckASSETS_PREFIX("Assets/"));
    EXPECT_FALSE(AssetBundleManager::CheckASSETS_PREFIX("ASSETS/xy"));
    EXPECT_TRUE(AssetBundleManager::CheckIgnoreBundle("GAME_UPDATE.bytes"));
    EXPECT_FALSE(AssetBundleManager::CheckIgnoreBundle("game_update.bytes.sig"));
}

// Next must go by the bytes that are there and not by the count in front, which promises more
// records than follow. count() still reports the 3 that was read, and cutShort() tells the caller
// that the list ended early.
TEST(PkgFileListTest, StopsAtTheEndOfTheList) {
    // The count claims three files; the list holds two records.
    std::vector<uint8_t> list{3, 0, 0, 0, 7, 0, 0, 0, 0x10, 2, 'a', 'b', 9, 0, 0, 0, 0x02, 1, 'c'};
    // The second round drops the last byte, the c that is the whole name of the second record. A
    // record that is not complete is not handed out, so only ab remains.
    for (const size_t size : {list.size(), list.size() - 1}) {
        quillon::PkgFileList walk;
        walk.Attach(list.data(), size);
        std::vector<std::string> names;
        quillon::PkgFileList::Record r;
        while (walk.Next(r)) names.emplace_back(r.name);
        EXPECT_TRUE(walk.cutShort());
        EXPECT_EQ(walk.count(), 3);
        EXPECT_EQ(names, size == list.size() ? (std::vector<std::string>{"ab", "c"}) : std::vector<std::string>{"ab"});
    }
}

}  // namespace
}  // namespace contenttest
