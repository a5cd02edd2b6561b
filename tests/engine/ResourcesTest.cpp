/*
 * Writes small files into a temporary resources folder and loads them back by path, checking what
 * is found, what is shared and what is refused. The fixture collects error logs through a hook, so
 * a test can tell a quiet miss from a refusal. Loaded objects are destroyed after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ResourceFolder.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this fixture, so TearDown must remove it before the fixture goes.
        hook = engine::Debug::AddLogHook([this](std::string_view text, std::string_view, engine::LogType type) {
            if (type == engine::LogType::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        engine::Debug::RemoveLogHook(hook);
        engine::Object::DestroyAll();
    }
    void Write(const std::string& name, std::string_view bytes) { folder.Write(name, bytes); }

    testsupport::ResourceFolder folder;
    // Refers into `folder`, so it has to be declared after it.
    const fs::path& dir = folder.path();
    int hook = 0;
    std::vector<std::string> errors;
};

TEST_F(ResourcesTest, LoadsAFileByItsPathWithoutExtension) {
    Write("lumo3_idx.txt", "base.lumo3");
    // The length 8 is given because the header contains zero bytes, where a plain literal would be
    // cut off.
    Write("Png/Logo.tex", std::string("\x02\x00\x01\x00\x04\x01\x01\x00", 8) + std::string(8, 'p'));
    Write("Png/Logo.tex.meta", "ignored");
    Write("mat/logo.mat", R"({"mainTexture":"png/logo","renderQueue":3000})");

    auto* idx = Resources::Load<engine::TextAsset>("lumo3_idx");
    ASSERT_TRUE(idx);
    EXPECT_EQ(idx->text(), "base.lumo3");
    EXPECT_EQ(Resources::Load("lumo3_idx"), idx);
    // A resource of another type gives null and logs no error.
    EXPECT_EQ(Resources::Load<engine::Texture2D>("lumo3_idx"), nullptr);

    auto* logo = Resources::Load<engine::Texture2D>("png/logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width(), 2);
    // Letter case is ignored, and the material's texture is the very object loaded above.
    auto* mat = Resources::Load<engine::Material>("MAT/LOGO");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->mainTexture(), logo);
    EXPECT_EQ(mat->renderQueue(), 3000);

    auto request = Resources::LoadAsync("lumo3_idx", engine::TextAsset::StaticType());
    engine::AsyncOperation::TickAll();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), idx);

    EXPECT_EQ(Resources::Load("missing"), nullptr);
    EXPECT_EQ(Resources::Load("png"), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourcesTest, UnsafePathsAreRefused) {
    Write("inside/a.txt", "a");
    // This file really exists, so the null for its path comes from the refusal and not from a
    // missing file.
    std::ofstream(dir.parent_path() / ("quillon-res-outside-" + std::to_string(::getpid()) + ".txt")) << "secret";
    const std::string outside = "../quillon-res-outside-" + std::to_string(::getpid());
    // In turn: a climb out, a climb through a real folder, an absolute path, a backslash and an
    // embedded zero byte. Each logs one error.
    const std::vector<std::string> paths{outside, "inside/../../x", dir.string() + "/inside/a", "inside\\a",
                                         std::string("inside/a\0b", 10)};
    for (const std::string& path : paths) {
        EXPECT_EQ(Resources::Load(path), nullptr) << path;
    }
    EXPECT_EQ(errors.size(), 5u);
    fs::remove(dir.parent_path() / ("quillon-res-outside-" + std::to_string(::getpid()) + ".txt"));
}

}  // namespace
