// Runs the built `lumo3` program the way a content build does.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/AnimatorOverrideController.h"
#include "engine/AssetBundle.h"
#include "engine/Player.h"
#include "host/Ed25519.h"
#include "host/Lumo3Patch.h"
#include "../host/PackageFixture.h"
#include "support/SourceTree.h"

namespace hosttest {
namespace {

using host::Lumo3Layout;

// `lumo3`, or `lumo3-game`.
fs::path ToolPath(const char* program = "lumo3") {
    if (const char* binary = std::getenv("QUILLON_BINARY_DIR")) return fs::path(binary) / "tools" / program;
    // Run by hand: the test program sits in <build>/tests.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / program;
}

fs::path KeyPath(const char* file) { return testsupport::SourceDir() / "tests" / "keys" / file; }

class Lumo3ToolTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test's body, so a missing tool is reported as such and
    // not as a row of failed runs.
    void SetUp() override { ASSERT_TRUE(fs::exists(ToolPath())) << ToolPath() << " is not built"; }

    // The exit code; the program's output (both streams) lands in `output`.
    int Run(const std::vector<std::string>& args, const char* program = "lumo3") {
        // Both strings are made before the fork and stay alive across it: in the child, argv
        // points into tool and args until execv replaces the process.
        const std::string tool = ToolPath(program).string();
        const std::string log = dir / "tool-output.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Both streams share this one open file and its offset, so their output is interleaved
            // and neither overwrites the other.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv{const_cast<char*>(tool.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv needs the null at the end. It returns only on failure, and then _exit leaves
            // at once with 127, without running the exit handlers or flushing the buffers copied
            // from the test program.
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Read after waitpid, when the tool has finished writing. output is replaced, so it holds
        // the last run alone.
        const std::vector<uint8_t> bytes = ReadAll(log);
        output.assign(bytes.begin(), bytes.end());
        fs::remove(log);
        // -1 stands for a tool that was ended by a signal; it matches none of the exit codes the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void WriteText(const std::string& relative, std::string_view text) { WriteAll(dir.path() / relative, Bytes(text)); }

    TempDir dir{"lumo3tool"};
    Lib lib;
    std::string output;
};

TEST_F(Lumo3ToolTest, PackListAndExtractRoundTrip) {
    WriteText("src/lua/src/module.json", "[\"lua/src/main\"]");
    // A plain literal would end at its first zero byte; the explicit length 8 keeps the whole
    // header in front of the 16 bytes of content.
    WriteText("src/png/logo.tex", std::string("\x02\x00\x02\x00\x04\x01\x01\x00", 8) + "rgbargbargbargba");
    WriteText("src/ui/main.ab", "bundle bytes");
    WriteText("src/prefabs/hero.prefab", "hero");
    WriteText("src/data/table.txt", "id\tname\n1\tred\n");
    WriteText("src/noext", "plain");
    // Hidden folders are left out: the expected list has no entry for this file, nor for the
    // manifest.
    WriteText("src/.git/config", "hidden");
    // An extension rule gives .prefab files a kind and a load type; a files rule addresses one
    // source path, extension included, and can also rename the entry.
    WriteText("src/lumo3.json", R"({
        "extensions": { ".prefab": { "kind": "AssetBundle", "load": "PrefabRef" } },
        "files": { "data/table.txt": { "load": "Common", "name": "mb/table" } }
    })");
    const std::string package = dir / "out.lumo3";
    ASSERT_EQ(Run({"pack", dir / "src", package}), 0) << output;

    void* pkg = lib.openPkg(package.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);
    const std::vector<Lib::Info> expected = {
        {0, Lumo3Layout::kFileRaw, "lua/src/module"},
        {1, Lumo3Layout::MakeKind(Lumo3Layout::kFileRaw, 1), "mb/table"},
        {2, Lumo3Layout::kFileRaw, "noext"},
        {3, Lumo3Layout::kFileTexture2D, "png/logo"},
        {4, Lumo3Layout::MakeKind(Lumo3Layout::kFileAssetBundle, 5), "prefabs/hero"},
        {5, Lumo3Layout::kFileAssetBundle, "ui/main"},
    };
    EXPECT_EQ(lib.AllFileInfo(pkg), expected);
    lib.closePkg(pkg);

    ASSERT_EQ(Run({"list", package}), 0) << output;
    EXPECT_NE(output.find("\tTexture2D\tNone\t"), std::string::npos) << output;
    EXPECT_NE(output.find("4\tAssetBundle\tPrefabRef\t"), std::string::npos) << output;
    EXPECT_NE(output.find("\tmb/table\n"), std::string::npos) << output;

    ASSERT_EQ(Run({"extract", package, dir / "all"}), 0) << output;
    const std::pair<const char*, const char*> files[] = {
        {"all/lua/src/module", "src/lua/src/module.json"}, {"all/mb/table", "src/data/table.txt"},
        {"all/noext", "src/noext"},                        {"all/png/logo", "src/png/logo.tex"},
        {"all/prefabs/hero", "src/prefabs/hero.prefab"},   {"all/ui/main", "src/ui/main.ab"},
    };
    size_t extracted = 0;
    // Counts the files so that an extra one would show; the loop below compares just the listed
    // ones.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "all")) extracted += entry.is_regular_file();
    EXPECT_EQ(extracted, std::size(files));
    for (const auto& [out, in] : files) EXPECT_EQ(ReadAll(dir.path() / out), ReadAll(dir.path() / in)) << out;

    // The name is matched without regard to case, but the file is written under the package's own
    // spelling, ui/main.
    ASSERT_EQ(Run({"extract", package, dir / "one", "UI/Main"}), 0) << output;
    EXPECT_EQ(ReadAll(dir.path() / "one/ui/main"), Bytes("bundle bytes"));
    EXPECT_FALSE(fs::exists(dir.path() / "one/noext"));
    EXPECT_EQ(Run({"extract", package, dir / "none", "missing"}), 1);
}

TEST_F(Lumo3ToolTest, PackRefusesFoldersItCannotPackFaithfully) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;
    };
    // Extensions are dropped from names, so a.txt and a.json both become a. The texture holds
    // seven bytes, one short of the 8-byte header. The manifest cases cover broken JSON, unknown
    // words, a path with no file, and names that would lead out of the folder on extraction.
    const Case cases[] = {
        {"two files, one name", {{"a.txt", "1"}, {"a.json", "2"}}},
        {"names differing only in case", {{"A.txt", "1"}, {"a.json", "2"}}},
        {"raw texture without its header", {{"t.tex", "1234567"}}},
        {"manifest not JSON", {{"a.txt", "1"}, {"lumo3.json", "{"}}},
        {"manifest with an unknown member", {{"a.txt", "1"}, {"lumo3.json", R"({"file": {}})"}}},
        {"manifest with an unknown kind", {{"a.txt", "1"}, {"lumo3.json", R"({"files": {"a.txt": {"kind": "Mesh"}}})"}}},
        {"manifest naming a missing file", {{"a.txt", "1"}, {"lumo3.json", R"({"files": {"b.txt": {"load": 1}}})"}}},
        {"manifest name climbing out", {{"a.txt", "1"}, {"lumo3.json", R"({"files": {"a.txt": {"name": "../a"}}})"}}},
        {"manifest name absolute", {{"a.txt", "1"}, {"lumo3.json", R"({"files": {"a.txt": {"name": "/a"}}})"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir / ("case" + std::to_string(n++));
        fs::create_directories(folder);
        for (const auto& [name, text] : c.files) WriteAll(fs::path(folder) / name, Bytes(text));
        const std::string package = folder + ".lumo3";
        EXPECT_EQ(Run({"pack", folder, package}), 1) << output;
        // A refusal must not leave a partly written package behind.
        EXPECT_FALSE(fs::exists(package));
    }
    EXPECT_EQ(Run({"pack", dir / "no-such-folder", dir / "x.lumo3"}), 1);
    // Exit code 2 is for a wrong command line, 1 for a command that ran and failed.
    EXPECT_EQ(Run({"pack"}), 2);
    EXPECT_EQ(Run({"frobnicate"}), 2);
}

TEST_F(Lumo3ToolTest, ExtractRefusesEntryNamesThatLeaveTheFolder) {
    for (const char* name : {"../evil", "a/../../evil", "/tmp/quillon-evil", "a\\evil"}) {
        SCOPED_TRACE(name);
        const std::string package = dir / "hostile.lumo3";
        // Written directly, since pack itself turns away names that climb out or are absolute. The
        // good entry comes first, so an extract that checked names one at a time would already
        // have written it and would fail the empty-folder check.
        ASSERT_TRUE(MakePackage(package, {{0, 0, "fine", Bytes("ok")}, {1, 0, name, Bytes("evil")}}));
        // Two levels deep, so that ../evil would land in the out folder of the test's own
        // directory, where it can be looked for.
        const fs::path out = dir.path() / "out" / "inner";
        fs::create_directories(out);
        EXPECT_EQ(Run({"extract", package, out.string()}), 1) << output;
        EXPECT_NE(output.find("refused unsafe entry name"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_empty(out)) << "nothing is written when any name is refused";
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "evil"));
        EXPECT_FALSE(fs::exists("/tmp/quillon-evil"));
    }
}

TEST_F(Lumo3ToolTest, PatchTurnsTheOldPackageIntoTheNewOne) {
    WriteText("old/keep.txt", "same");
    WriteText("old/change.txt", "before");
    WriteText("old/retype.txt", "same bytes");
    WriteText("old/drop.txt", "gone");
    WriteText("new/keep.txt", "same");
    WriteText("new/change.txt", "after, longer");
    WriteText("new/retype.txt", "same bytes");
    // The bytes of retype.txt are the same in both folders; its load type alone differs, which
    // makes it the second replaced entry next to change.txt.
    WriteText("new/lumo3.json", R"({"files": {"retype.txt": {"load": "Common"}}})");
    WriteText("new/sub/added.ab", "new bundle");
    const std::string oldPkg = dir / "old.lumo3", newPkg = dir / "new.lumo3", patch = dir / "update.lumo3patch";
    ASSERT_EQ(Run({"pack", dir / "old", oldPkg}), 0) << output;
    ASSERT_EQ(Run({"pack", dir / "new", newPkg}), 0) << output;
    ASSERT_EQ(Run({"patch", oldPkg, newPkg, patch}), 0) << output;
    EXPECT_NE(output.find("1 added, 2 replaced, 1 removed"), std::string::npos) << output;

    // applyPatch edits the old package file in place. It is closed before openPkg opens the same
    // path again to read the result.
    void* patching = lib.openPackage(oldPkg.c_str());
    ASSERT_NE(patching, nullptr);
    ASSERT_TRUE(lib.applyPatch(patching, patch.c_str()));
    lib.closePackage(patching);

    void* patched = lib.openPkg(oldPkg.c_str(), nullptr);
    void* wanted = lib.openPkg(newPkg.c_str(), nullptr);
    ASSERT_TRUE(patched && wanted);
    // Keyed by name, so the ids, which may differ between a patched and a freshly packed package,
    // stay out of the comparison.
    auto contents = [&](void* pkg) {
        std::map<std::string, std::pair<uint8_t, std::vector<uint8_t>>> out;
        for (const Lib::Info& info : lib.AllFileInfo(pkg)) {
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(lib.Read(pkg, info.id, bytes));
            out[info.name] = {info.kind, bytes};
        }
        return out;
    };
    EXPECT_EQ(contents(patched), contents(wanted));
    EXPECT_EQ(contents(patched).size(), 4u);
    lib.closePkg(patched);
    lib.closePkg(wanted);

    // Finding no difference is not an error: the tool exits with 0 and reports zero counts.
    ASSERT_EQ(Run({"patch", newPkg, newPkg, dir / "empty.lumo3patch"}), 0) << output;
    EXPECT_NE(output.find("0 added, 0 replaced, 0 removed"), std::string::npos) << output;
}

TEST_F(Lumo3ToolTest, PatchComparesNamesAsTheCatalogueDoes) {
    // Packages from other writers may hold names that differ only in case; the
    // catalogue finds the first of them. The patched package must look the same to it
    // as the new one.
    struct Case {
        const char* what;
        std::vector<Item> before, after;
    };
    // Items are id, kind, name and bytes. The packages are built directly, as pack refuses names
    // that differ only in case.
    const Case cases[] = {
        {"the new package holds a pair", {{0, 0, "a", Bytes("0")}}, {{0, 0, "a", Bytes("1")}, {1, 0, "A", Bytes("2")}}},
        {"a pair is added", {{0, 0, "keep", Bytes("k")}}, {{0, 0, "keep", Bytes("k")}, {1, 0, "b", Bytes("1")}, {2, 0, "B", Bytes("2")}}},
        {"a pair is removed", {{0, 0, "c", Bytes("1")}, {1, 0, "C", Bytes("2")}}, {{0, 0, "other", Bytes("o")}}},
        {"a name changes only its case", {{0, 0, "Readme", Bytes("1")}}, {{0, 0, "README", Bytes("2")}}},
    };
    // Name, folded, to the kind and bytes the catalogue would load.
    auto catalogueView = [&](const std::string& path) {
        std::map<std::string, std::pair<uint8_t, std::vector<uint8_t>>> out;
        void* pkg = lib.openPkg(path.c_str(), nullptr);
        EXPECT_NE(pkg, nullptr) << path;
        // A lambda that returns a value cannot use ASSERT_NE, so the failed open is recorded above
        // and the empty map is returned here.
        if (!pkg) return out;
        for (const Lib::Info& info : lib.AllFileInfo(pkg)) {
            std::string key = info.name;
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The first entry wins: with b holding 1 and then B holding 2, the key B keeps 1 and
            // the second entry is skipped.
            if (out.count(key)) continue;
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(lib.Read(pkg, info.id, bytes));
            out[key] = {info.kind, bytes};
        }
        lib.closePkg(pkg);
        return out;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = dir / ("case" + std::to_string(n++));
        const std::string oldPkg = stem + "-old.lumo3", newPkg = stem + "-new.lumo3", patch = stem + ".lumo3patch";
        ASSERT_TRUE(MakePackage(oldPkg, c.before));
        ASSERT_TRUE(MakePackage(newPkg, c.after));
        ASSERT_EQ(Run({"patch", oldPkg, newPkg, patch}), 0) << output;

        void* patching = lib.openPackage(oldPkg.c_str());
        ASSERT_NE(patching, nullptr);
        EXPECT_TRUE(lib.applyPatch(patching, patch.c_str()));
        lib.closePackage(patching);
        EXPECT_EQ(catalogueView(oldPkg), catalogueView(newPkg));
    }
}

TEST_F(Lumo3ToolTest, SignsAndVerifiesFiles) {
    const std::string file = dir / "content.lumo3";
    WriteText("content.lumo3", "signed content");
    const std::string privateKey = KeyPath("test-ed25519.pem").string();
    const std::string publicKey = KeyPath("test-ed25519.pub.pem").string();
    ASSERT_EQ(Run({"sign", file, privateKey}), 0) << output;
    // sign puts the signature in a file of its own, at SignaturePath, where verify looks when no
    // signature file is named.
    EXPECT_EQ(fs::file_size(host::Ed25519::SignaturePath(file)), host::Ed25519::kSignatureSize);
    EXPECT_EQ(Run({"verify", file, publicKey}), 0) << output;

    // Only the content is rewritten; the signature stays that of the earlier bytes.
    WriteText("content.lumo3", "signed content, then changed");
    EXPECT_EQ(Run({"verify", file, publicKey}), 1) << output;
    EXPECT_NE(output.find("failed"), std::string::npos) << output;
    WriteText("content.lumo3", "signed content");
    std::vector<uint8_t> signature = ReadAll(host::Ed25519::SignaturePath(file));
    // One flipped bit must be enough to fail. The altered copy goes to another file and is named
    // as an extra argument, so the real signature stays good for the next check.
    signature[0] ^= 1;
    WriteAll(dir.path() / "flipped.sig", signature);
    EXPECT_EQ(Run({"verify", file, publicKey, dir / "flipped.sig"}), 1) << output;
    EXPECT_EQ(Run({"verify", file, publicKey}), 0) << output;

    // A fresh pair: its signatures are not the test key's.
    const std::string newPrivate = dir / "new.pem", newPublic = dir / "new.pub.pem";
    ASSERT_EQ(Run({"keygen", newPrivate, newPublic}), 0) << output;
    // Masked with perms::all to compare just the permission bits: the private key is readable and
    // writable by its owner and by nobody else.
    EXPECT_EQ(fs::status(newPrivate).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Run({"verify", file, newPublic}), 1);
    // Signing again replaces the file's signature, so the new key now verifies and the old one
    // fails.
    ASSERT_EQ(Run({"sign", file, newPrivate}), 0) << output;
    EXPECT_EQ(Run({"verify", file, newPublic}), 0) << output;
    EXPECT_EQ(Run({"verify", file, publicKey}), 1);
    // newPrivate exists by now while the public path is unused, so it is the private key's file
    // that causes the refusal.
    EXPECT_EQ(Run({"keygen", newPrivate, dir / "other.pub.pem"}), 1) << "never overwrites a key";
    EXPECT_EQ(Run({"sign", file, newPublic}), 1) << "a public key cannot sign";
}

TEST_F(Lumo3ToolTest, BundlesAssetsThatReferToAssetsThatReferToOthers) {
    // An override names a controller, which names its clips; each is checked as the game loads it.
    WriteText("fx/anim/open.anim", R"({"length": 0.5})");
    // Without --prefix, files are stored under Assets/Data/, so references name this one
    // Assets/Data/anim/slow.anim.
    WriteText("fx/anim/slow.anim", R"({"length": 2})");
    WriteText("fx/ui/popup.controller",
              R"({"layers": [{"states": [{"name": "Open", "clip": "Assets/Data/anim/open.anim"}]}]})");
    WriteText("fx/ui/slow.overrideController", R"({"controller": "Assets/Data/ui/popup.controller",
                                                    "clips": [["Assets/Data/anim/open.anim", "Assets/Data/anim/slow.anim"]]})");
    const std::string out = (dir.path() / "fx.bundle").string();
    ASSERT_EQ(Run({"bundle", (dir.path() / "fx").string(), out}), 0) << output;

    engine::Player player;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(out);
    ASSERT_TRUE(bundle);
    auto* slow = static_cast<engine::AnimatorOverrideController*>(bundle->LoadAsset(
        "Assets/Data/ui/slow.overrideController", engine::AnimatorOverrideController::StaticType()));
    ASSERT_TRUE(slow);
    // Layer 0, state 0 plays open.anim, 0.5 s long, in the base controller; a length of 2 shows
    // that the override put slow.anim in its place.
    EXPECT_EQ(slow->Clip(0, 0)->length(), 2);

    // One broken reference fails the bundle of the whole folder, though the other assets are still
    // good.
    WriteText("fx/ui/broken.overrideController", R"({"controller": "Assets/Data/ui/none.controller"})");
    EXPECT_EQ(Run({"bundle", (dir.path() / "fx").string(), out}), 1);
    EXPECT_NE(output.find("base Assets/Data/ui/none.controller not found"), std::string::npos) << output;
}

// A board template as the sample carries it: a sprite whose atlas is a child of the
// template, an animator and a renderer naming companions of the asset folder.
TEST_F(Lumo3ToolTest, TheGameToolBundlesTemplatesWhoseAssetsItFindsInTheAssetFolder) {
    WriteText("assets/addons/briskos/anim/Bubble.controller",
              R"({"parameters": [{"name": "Pop", "type": "Trigger"}], "layers": [{"states": [{"name": "Idle"}]}]})");
    WriteText("assets/addons/briskos/mat/Glow.mat", R"({"color": [1, 1, 1, 1]})");
    // ATLAS is a placeholder that board replaces; the search is case-sensitive and so passes over
    // the "atlas" key.
    const std::string sprite = R"({"name": "BBL", "components": [{"type": "Toolkit.Sprite", "spriteName": "ball",
                                   "atlas": ATLAS}]})";
    // Builds the template around the sprite. Atlas comes after BBL in the children, so the path
    // has to resolve to an object listed later. Nothing is written at its fileUri, and the lazy
    // atlas is still accepted.
    const auto board = [&](const std::string& atlas) {
        std::string bbl = sprite;
        bbl.replace(bbl.find("ATLAS"), 5, atlas);
        return R"({"name": "Bubble", "components": [
                   {"type": "Engine.Animator", "runtimeAnimatorController": {"asset": "addons/briskos/anim/Bubble"}},
                   {"type": "Engine.MeshRenderer", "sharedMaterial": {"asset": "addons/briskos/mat/Glow"}}],
                 "children": [)" + bbl + R"(,
                   {"name": "Atlas", "components": [{"type": "Toolkit.ToolkitAtlas", "lazy": true,
                    "fileUri": "addons/atlas/mat/bubbles", "spriteNames": ["ball"], "spriteRects": [0, 0, 64, 64]}]}]})";
    };
    WriteText("good/addons/briskos/Bubble.prefab", board(R"({"path": "Atlas"})"));
    WriteText("asset-atlas/addons/briskos/Bubble.prefab", board(R"({"asset": "addons/atlas/bubbles"})"));
    struct Case {
        const char* program;
        const char* folder;
        bool assets;
        int status;
        // Text that the run's output must contain, on top of the exit code in status.
        const char* says;
    };
    // The result turns on the program and its arguments: the asset references need --assets, and
    // Toolkit types are known to lumo3-game but not to lumo3. In the last case the atlas is a
    // component, which a template names by path and not as an asset.
    const Case cases[] = {
        {"lumo3-game", "good", true, 0, "bundled 1 assets"},
        {"lumo3-game", "good", false, 1, R"(refers to asset "addons/briskos/anim/Bubble", which is not found)"},
        {"lumo3", "good", true, 1, R"(object "Bubble/BBL": unknown component type "Toolkit.Sprite")"},
        {"lumo3-game", "asset-atlas", true, 1, R"(Toolkit.Sprite field "atlas" is not {"path": ...} or null)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"bundle", (dir.path() / c.folder).string(), dir / "board.bundle", "--prefix", ""};
        if (c.assets) args.insert(args.end(), {"--assets", dir / "assets"});
        EXPECT_EQ(Run(args, c.program), c.status) << c.program << " " << c.folder << "\n" << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.program << " " << c.folder << "\n" << output;
    }
}

}  // namespace
}  // namespace hosttest
