/*
 * Exercises the static path, version and folder helpers against the temporary folders of the
 * fixture. The helpers keep process-wide state that is worked out once, so a test that changes the
 * data path or a setting calls Reset before it reads a folder back. Persisted preferences and the
 * application version are shared in the same way, and the version test clears or restores them
 * itself.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/AssetBundleUri.h"
#include "host/HostActivity.h"

namespace contenttest {
namespace {

using quillon::AssetBundleUri;

class AssetBundleUriTest : public ContentFixture {};

TEST_F(AssetBundleUriTest, FoldersHangOffOneRoot) {
    // The path has to be in place before Reset, which takes the folders and the resource flag from
    // it.
    engine::Application::set_persistentDataPath(persistent().string() + "/");
    AssetBundleUri::Reset();
    const std::string root = persistent().string() + "/";
    EXPECT_EQ(AssetBundleUri::m_dir_root(), root);
    EXPECT_EQ(AssetBundleUri::MakeRootPath(), root);
    EXPECT_EQ(AssetBundleUri::m_dir_update(), root + "update/");
    EXPECT_EQ(AssetBundleUri::m_dir_vers(), root + "vers/");
    EXPECT_EQ(AssetBundleUri::m_dir_res(), root + "res/");
    EXPECT_EQ(AssetBundleUri::m_dir_cache(), root + "CACHE/");
    EXPECT_EQ(AssetBundleUri::m_dir_cfg(), root + "cfg/");
    EXPECT_EQ(AssetBundleUri::dataPath(), apk().string());
    EXPECT_EQ(AssetBundleUri::m_app_sign(), "Pro");

    // Taken once: a resource folder made later is not seen until the next start, or
    // until the writer that made it has it tested again.
    EXPECT_FALSE(AssetBundleUri::mIsExistsRes());
    fs::create_directories(persistent() / "res");
    EXPECT_FALSE(AssetBundleUri::mIsExistsRes());
    AssetBundleUri::RefreshExistsRes();
    EXPECT_TRUE(AssetBundleUri::mIsExistsRes());
    // Plain remove works because the folder is empty. The refresh has to turn the flag off as well
    // as on.
    fs::remove(persistent() / "res");
    AssetBundleUri::RefreshExistsRes();
    EXPECT_FALSE(AssetBundleUri::mIsExistsRes());
    EXPECT_EQ(AssetBundleUri::m_dir_res(), root + "res/") << "the folders stay";
    fs::create_directories(persistent() / "res");
    AssetBundleUri::Reset();
    EXPECT_TRUE(AssetBundleUri::mIsExistsRes());
}

TEST_F(AssetBundleUriTest, TheExternalUpdateFolderNeedsTheDeveloperSetting) {
    const fs::path external = root / "sdcard" / "korv";
    struct Case {
        bool setting;
        bool exists;
        bool external;
    };
    // The external folder wins when the setting is on and the folder exists. With {true, false,
    // false} the setting is on but nothing is there, so updates stay under the persistent folder.
    for (const Case& c : {Case{false, true, false}, {true, false, false}, {true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.setting) + std::to_string(c.exists));
        fs::remove_all(external);
        if (c.exists) fs::create_directories(external);
        // Overrides outlive a row, so each row starts from cleared settings.
        engine::Settings::Clear();
        if (c.setting) engine::Settings::Override("dev_sdcard_update", "true");
        AssetBundleUri::Reset(external.string());
        EXPECT_EQ(AssetBundleUri::m_dir_update(),
                  c.external ? external.string() + "/" : (persistent() / "update").string() + "/");
        EXPECT_EQ(AssetBundleUri::m_dir_vers(), (persistent() / "vers").string() + "/");
    }
}

TEST_F(AssetBundleUriTest, CurrentVersionIsMadeOnceFromTheApplicationVersion) {
    struct Case {
        const char* app;
        const char* expected;
    };
    const Case cases[] = {{"2.0.7.1", "2.0.8.1"}, {"1.4.20.7", "1.4.21.7"}, {"2.0.x.1", "2.0.x.1"},
                          {"1.4.20", "1.4.20"},   {"1.2.-1.0", "1.2.0.0"},  {"1.2.2147483647.0", "1.2.2147483647.0"}};
    const std::string saved = engine::Application::version();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        // Without this, the version stored by the row before would be returned and the new one
        // never worked out.
        engine::PlayerPrefs::DeleteKey("korvenalClientVer");
        engine::Application::set_version(c.app);
        testsupport::LogCapture log;
        EXPECT_EQ(AssetBundleUri::currentVersion(), c.expected);
        EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalClientVer"), c.expected);
        EXPECT_EQ(log.Count(std::string("初始化版本号, ") + c.expected), 1) << log.Dump();
        log.Clear();
        // A different application version shows that the second call answers from the stored
        // value; the silent log shows that nothing was initialised again.
        engine::Application::set_version("9.9.9.9");
        EXPECT_EQ(AssetBundleUri::currentVersion(), c.expected);
        EXPECT_TRUE(log.lines().empty());
    }
    engine::Application::set_version(saved);
}

TEST_F(AssetBundleUriTest, VerifyDirMakesEveryMissingFolder) {
    const fs::path c = persistent() / "a" / "b" / "c";
    // mkdir makes one folder at a time: c exists only once a and a/b were made before it.
    EXPECT_TRUE(AssetBundleUri::VerifyDir(c.string()));
    EXPECT_TRUE(fs::is_directory(c));
    EXPECT_TRUE(AssetBundleUri::VerifyDir(c.string() + "/"));
    // The last part is taken as a file name, so x and x/y are made but file.txt is not.
    EXPECT_TRUE(AssetBundleUri::VerifyFileDir((persistent() / "x" / "y" / "file.txt").string()));
    EXPECT_TRUE(fs::is_directory(persistent() / "x" / "y"));
    EXPECT_FALSE(fs::exists(persistent() / "x" / "y" / "file.txt"));

    // A regular file cannot be a parent folder. That failure surfaces as an exception, not as a
    // false result.
    WriteText(persistent() / "plain", "a file");
    EXPECT_THROW(AssetBundleUri::VerifyDir((persistent() / "plain" / "sub").string()), fs::filesystem_error);
}

TEST_F(AssetBundleUriTest, SaveImg2GalleryAsksTheHostActivity) {
    host::HostActivity::Reset();
    AssetBundleUri::SaveImg2Gallery("/tmp/shot.png");
    // Fatal on purpose: back() on an empty list is undefined.
    ASSERT_FALSE(host::HostActivity::calls().empty());
    EXPECT_EQ(host::HostActivity::calls().back().method, "save_into_gallery");
    EXPECT_EQ(host::HostActivity::calls().back().args, std::vector<std::string>{"/tmp/shot.png"});
}

}  // namespace
}  // namespace contenttest
