/*
 * Tests reading files out of packages, from opening them to finding an entry by name and getting
 * its bytes or its place in the holding file. Opened packages feed one shared index in which a
 * later package wins, so the order of opening decides what a name gives. Packages from the update
 * folder must be signed with a trusted key first. The last test covers how the updater reports
 * missing files.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/Lumo3Reader.h"
#include "content/Lumo3Updater.h"

namespace contenttest {
namespace {

using quillon::Lumo3Reader;

class Lumo3ReaderTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        Lumo3Reader::initPkgSystem();
    }

    // Keeps three outcomes apart: no entry of that name, an entry whose bytes can't be read, and
    // real content, which may be empty.
    static std::string Content(std::string_view path) {
        auto file = Lumo3Reader::openFile(path);
        if (!file) return "<none>";
        auto bytes = file->getFile();
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<failed>";
    }
};

TEST_F(Lumo3ReaderTest, ALaterPackageOverridesAnEarlierOne) {
    // Names match without regard to case, so UI/main in the second package replaces ui/Main of the
    // first.
    WritePackage(assets() / "first.lumo3", {{"ui/Main", "first"}, {"only/first", "1"}});
    WritePackage(assets() / "second.lumo3", {{"UI/main", "second"}, {"bundle", "xy", 0x51}});
    ASSERT_TRUE(Lumo3Reader::openPkgInAssets("first.lumo3"));
    ASSERT_TRUE(Lumo3Reader::openPkgInAssets("second.lumo3"));
    EXPECT_FALSE(Lumo3Reader::openPkgInAssets("missing.lumo3"));
    EXPECT_EQ(Lumo3Reader::allPkgOpened.size(), 2u);

    EXPECT_EQ(Content("ui/main"), "second");
    EXPECT_EQ(Content("UI/MAIN"), "second");
    EXPECT_EQ(Content("only/first"), "1");
    EXPECT_EQ(Content("nothing"), "<none>");
    // Four entries were written, but two share a name, which leaves three.
    EXPECT_EQ(Lumo3Reader::getAllFiles().size(), 3u);

    auto bundle = Lumo3Reader::openFile("bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->fileType(), 0x51);
    EXPECT_EQ(bundle->getSize(), 2);
    std::vector<uint8_t> part(1);
    // Reads from offset 1 into a buffer of one byte, which gives the second letter of xy.
    EXPECT_EQ(bundle->readBuffer(1, part), 1);
    EXPECT_EQ(part[0], 'y');
    int32_t offset = 0;
    std::string holder;
    ASSERT_TRUE(bundle->getFileInfo(offset, holder));
    EXPECT_GT(offset, 0);
    // The file that holds the bundle, named as the engine opens files of the application package.
    EXPECT_EQ(holder, apk().string() + "!assets/second.lumo3");

    auto folder = Lumo3Reader::allPkgOpened[0]->listFile("ui");
    ASSERT_TRUE(folder);
    // A package lists its own entries in their original spelling, even those that a later package
    // overrides. The list ends with an empty string, which callers have to expect.
    EXPECT_EQ(*folder, (std::vector<std::string>{"ui/Main", ""}));
    EXPECT_FALSE(Lumo3Reader::allPkgOpened[0]->listFile("none"));

    Lumo3Reader::clear();
    EXPECT_TRUE(Lumo3Reader::getAllFiles().empty());
    EXPECT_EQ(quillon::PkgFunctions::countOfFileOpened(), 0);
}

TEST_F(Lumo3ReaderTest, AFileWithoutARawOffsetHasNoLocation) {
    WritePackage(assets() / "a.lumo3", {{"a", "a"}});
    ASSERT_TRUE(Lumo3Reader::openPkgInAssets("a.lumo3"));
    // The package holds a single file, so 99 refers to nothing in it.
    const Lumo3Reader::Lumo3File ghost("ghost", Lumo3Reader::allPkgOpened[0], 99, 0);
    int32_t offset = 5;
    std::string holder = "x";
    EXPECT_FALSE(ghost.getFileInfo(offset, holder));
    // A failed lookup also clears the holder, so no stale path is left for the caller.
    EXPECT_TRUE(holder.empty());
    EXPECT_FALSE(ghost.getFile());
}

TEST_F(Lumo3ReaderTest, UpdatePackagesOpenOnlyWhenSigned) {
    WritePackage(update() / "u.lumo3", {{"u", "u"}});
    testsupport::LogCapture log;
    EXPECT_FALSE(Lumo3Reader::openPkg("u.lumo3"));
    EXPECT_TRUE(log.Has("unverified package left closed: " + (update() / "u.lumo3").string()));
    EXPECT_FALSE(Lumo3Reader::openPkg("../persist/update/u.lumo3"));
    // The earlier refusal leaves nothing behind that blocks a retry: the same name opens once the
    // key is trusted and the file is signed.
    TrustTestKey();
    Sign(update() / "u.lumo3");
    EXPECT_TRUE(Lumo3Reader::openPkg("u.lumo3"));
    EXPECT_EQ(Content("u"), "u");
}

TEST_F(Lumo3ReaderTest, UpdaterPatchesAPackage) {
    const fs::path pkg = assets() / "p.lumo3";
    WritePackage(pkg, {{"a", "a"}});
    try {
        quillon::Lumo3Updater missing((root / "none.lumo3").string());
        // FAIL returns from the test and throws nothing by default, so the handler below does not
        // swallow it.
        FAIL() << "no error for a missing package";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "can't open package: " + (root / "none.lumo3").string());
    }
    quillon::Lumo3Updater updater(pkg.string());
    // A missing patch is reported by the return value, whereas a missing package makes the
    // constructor throw.
    EXPECT_FALSE(updater.applyPatch((root / "none.patch").string()));
    updater.Dispose();
    // Disposing a second time must do no harm.
    updater.Dispose();
}

}  // namespace
}  // namespace contenttest
