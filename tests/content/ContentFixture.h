// A device for the content tests: an install folder with its application package, a
// persistent folder, a built-in resource folder, the catalogue freed around each test,
// and helpers that write bundles, packages and signatures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/Lumo3Reader.h"
#include "content/PkgFunctions.h"
#include "engine/Application.h"
#include "engine/AssetBundleLayout.h"
#include "engine/Debug.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "host/Ed25519.h"
#include "host/Lumo3Writer.h"
#include "platform/qv_gameware.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"

namespace contenttest {

namespace fs = std::filesystem;

inline fs::path SourceDir() {
    return testsupport::SourceDir();
}

inline fs::path KeyPath(const char* file) { return SourceDir() / "tests" / "keys" / file; }

inline std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The view carries its length, so a std::string with zero bytes, such as a raw texture, is written
// whole. A plain char pointer ends at its first zero byte.
inline void WriteText(const fs::path& path, std::string_view text) { WriteFile(path, Bytes(text)); }

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct BundleAsset {
    std::string path;
    std::string text;
    engine::AssetKind kind = engine::AssetKind::TextAsset;
};

// The sources only point into the assets' texts, which must stay unchanged until Encode returns.
// EXPECT is used because ASSERT needs a function returning void; after a failure the caller still
// gets whatever is in the buffer.
inline std::vector<uint8_t> BundleBytes(const std::vector<BundleAsset>& assets) {
    std::vector<engine::AssetBundleLayout::Source> sources;
    for (const BundleAsset& a : assets) {
        sources.push_back(
            {a.kind, a.path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(a.text.data()), a.text.size())});
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(engine::AssetBundleLayout::Encode(sources, out, error)) << error;
    return out;
}

struct PackageEntry {
    std::string name;
    std::string text;
    uint8_t kind = 0;
};

// An entry's id is its place in the list, starting at 0, so reordering the items changes the ids.
// The entries point into the items' texts. A failed ASSERT leaves just this function, and the
// calling test runs on.
inline void WritePackage(const fs::path& path, const std::vector<PackageEntry>& items) {
    fs::create_directories(path.parent_path());
    std::vector<host::Lumo3Writer::Entry> entries;
    for (size_t i = 0; i < items.size(); ++i) {
        host::Lumo3Writer::Entry e;
        e.id = static_cast<int32_t>(i);
        e.kind = items[i].kind;
        e.name = items[i].name;
        e.size = static_cast<uint32_t>(items[i].text.size());
        e.data = reinterpret_cast<const uint8_t*>(items[i].text.data());
        entries.push_back(e);
    }
    std::string error;
    ASSERT_TRUE(host::Lumo3Writer::Write(path.string(), entries, error)) << error;
}

// Call it after the last write to the file, since the signature holds for the contents at that
// moment. TrustTestKey sets the public half of this key.
inline void Sign(const fs::path& file) {
    const std::string key = ReadText(KeyPath("test-ed25519.pem"));
    std::string error;
    ASSERT_TRUE(host::Ed25519::SignFile(file.string(), key, &error)) << error;
}

// Each test gets a folder tree of its own, and the global state of the engine and the content
// layer is pointed at it, then cleared. A derived fixture runs this SetUp before it writes files,
// as the folders are made here, and this TearDown after its own clean-up.
class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, the counter the tests
        // within one: process 4242 uses quillon-content-4242-0, then quillon-content-4242-1.
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("quillon-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids come round again, so a folder left by an earlier run may bear this name.
        fs::remove_all(root);
        fs::create_directories(assets());
        fs::create_directories(persistent());
        fs::create_directories(resources());
        engine::Settings::Clear();
        engine::Application::set_dataPath((root / "app" / "data").string());
        engine::Application::set_persistentDataPath(persistent().string());
        engine::Application::set_resourcesPath(resources().string());
        // The reload comes after the paths are set; before them it would run against the previous
        // test's folders.
        engine::PlayerPrefs::Reload();
        quillon::qv_gameware::dataPath = apk().string();
        quillon::AssetBundleUri::Reset();
    }

    void TearDown() override {
        quillon::AssetBundleManager::Free();
        quillon::AssetBundleManager::mResAssetInfos.reset();
        quillon::AssetBundleManager::mPkgAssetInfosDic.reset();
        quillon::Lumo3Reader::clear();
        quillon::PkgFunctions::releaseAllPkg();
        engine::Debug::DeliverQueued();
        engine::Settings::Clear();
        engine::PlayerPrefs::Reload();
        quillon::AssetBundleUri::Reset();
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The application package is a plain directory here, which lets tests write straight into its
    // assets folder.
    fs::path apk() const { return root / "app" / "base.apk"; }
    fs::path assets() const { return apk() / "assets"; }
    fs::path persistent() const { return root / "persist"; }
    fs::path update() const { return persistent() / "update"; }
    fs::path resources() const { return root / "res"; }

    // Call it after SetUp, which clears the settings. Tests that do not call it run without this
    // override.
    void TrustTestKey() { engine::Settings::Override("update_public_key", KeyPath("test-ed25519.pub.pem").string()); }

    fs::path root;
};

}  // namespace contenttest
