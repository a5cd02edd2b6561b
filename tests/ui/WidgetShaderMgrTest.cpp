/*
 * Checks how a widget shader's name becomes a shader object. The tests write small content shaders
 * into the fixture's resource folder, each with a name of its own, so the name of the loaded
 * shader tells whether the content or the built-in one was taken. Content has to be written before
 * the Load that should find it.
 */
#include "ui/WidgetShaderMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "WidgetFixture.h"
#include "engine/Application.h"
#include "engine/Shader.h"

namespace {

using quillon::WidgetShaderMgr;

class WidgetShaderMgrTest : public uitest::WidgetTest {
protected:
    // One test switches play off; switching it on here restores it even when that test stops
    // early, and does so before the base class tears down.
    void TearDown() override {
        engine::Application::set_isPlaying(true);
        WidgetTest::TearDown();
    }
    // A content shader whose own name tells it from the built-in one.
    void Content(const std::string& file, const std::string& name, bool supported = true) {
        contenttest::WriteText(resources() / (file + ".shader"),
                               R"({"name": ")" + name + R"(", "supported": )" + (supported ? "true" : "false") + "}");
    }
    static std::string NameOf(const engine::Shader* s) { return s ? s->name() : "none"; }
};

// The folder is the same for the names checked here, and a "Hidden/Unlit/" start is dropped while
// the number at the end stays. Only some names get the "Unlit - " part, so the path cannot be
// worked out from the name by one rule.
TEST_F(WidgetShaderMgrTest, NamesMapToTheirContentUnderTheWidgetFolder) {
    const auto& table = WidgetShaderMgr::mShader2Path();
    EXPECT_EQ(table.size(), 32u);
    EXPECT_EQ(table.at("Unlit/Text"), "gl-shader/UI/Unlit - Text");
    EXPECT_EQ(table.at("Hidden/Unlit/Text 2"), "gl-shader/UI/Unlit - Text 2");
    EXPECT_EQ(table.at("Unlit/GrayShader"), "gl-shader/UI/GrayShader");
    EXPECT_EQ(table.at("Hidden/Unlit/BrightShader 3"), "gl-shader/UI/BrightShader 3");
    EXPECT_EQ(table.at("Unlit/Transparent Colored (Packed) (TextureClip)"),
              "gl-shader/UI/Unlit - Transparent Colored (Packed) (TextureClip)");
}

TEST_F(WidgetShaderMgrTest, LoadTakesSupportedContentElseTheBuiltinShader) {
    Content("gl-shader/UI/Unlit - Text", "content text");
    Content("gl-shader/UI/Unlit - Text 2", "content text 2");
    // Written as unsupported: by its table name the built-in shader replaces it, but by full path
    // it is still returned, since that way asks neither the table nor the device.
    Content("gl-shader/UI/GrayShader", "content gray", false);
    Content("gl-shader/x", "content x");
    struct Case {
        const char* name;
        bool fullPath;
        const char* expected;
    } cases[] = {
        {"Unlit/Text", false, "content text"},
        {"Hidden/Unlit/Text 2", false, "content text 2"},
        {"Unlit/GrayShader", false, "Unlit/GrayShader"},  // the device cannot run the content one
        {"gl-shader/x", false, "none"},                   // no table lookup, and no built-in of that name
        {"gl-shader/UI/GrayShader", true, "content gray"},  // a full path is loaded as it is
        {"gl-shader/UI/missing", true, "none"},
        {"Unlit/EffectFlowLight", false, "Unlit/EffectFlowLight"},  // not in the table
    };
    for (const Case& c : cases) EXPECT_EQ(NameOf(WidgetShaderMgr::Load(c.name, c.fullPath)), c.expected) << c.name;
}

TEST_F(WidgetShaderMgrTest, MissingContentOrNoPlayGoesToTheBuiltinShader) {
    EXPECT_EQ(NameOf(WidgetShaderMgr::Load("Unlit/Text", false)), "Unlit/Text") << "no content of that name";
    Content("gl-shader/UI/Unlit - Transparent Colored", "content colored");
    // Outside play a table name goes to the built-in shader although its content exists, while a
    // full path still loads the content.
    engine::Application::set_isPlaying(false);
    EXPECT_EQ(NameOf(WidgetShaderMgr::Load("Unlit/Transparent Colored", false)), "Unlit/Transparent Colored");
    EXPECT_EQ(NameOf(WidgetShaderMgr::Load("gl-shader/UI/Unlit - Transparent Colored", true)), "content colored");
}

}  // namespace
