/*
 * Checks the two sources of shaders: names listed in builtin_shaders.txt and JSON shader assets.
 * Find serves both, and a loaded asset takes precedence over a built-in shader of the same name.
 * The last part feeds malformed JSON to the parser and looks for the fitting reason.
 */
#include <gtest/gtest.h>

#include "ResourceFolder.h"
#include "engine/AssetBundleLayout.h"
#include "engine/AssetDecoder.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Shader.h"

namespace {

using engine::Shader;

TEST(ShaderTest, FindServesTheNamesOfTheBuiltinList) {
    engine::Player player;
    testsupport::ResourceFolder folder;
    // The list is written only after this miss, so a failed lookup must not be remembered.
    EXPECT_EQ(Shader::Find("Unlit/Transparent Colored"), nullptr) << "no list, no shaders";

    // The text mixes a byte order mark, both kinds of line end, an empty line and spaces around a
    // name. None of these may end up in a shader's name.
    folder.Write("builtin_shaders.txt",
                 "\xEF\xBB\xBFUnlit/Transparent Colored\r\n\n  Mobile/Particles/Additive \r\nSprites/Default");
    Shader* unlit = Shader::Find("Unlit/Transparent Colored");
    ASSERT_TRUE(unlit);
    EXPECT_EQ(unlit->name(), "Unlit/Transparent Colored");
    EXPECT_TRUE(unlit->isSupported());
    EXPECT_EQ(Shader::Find("Unlit/Transparent Colored"), unlit) << "one object per name";
    EXPECT_TRUE(Shader::Find("Mobile/Particles/Additive"));
    EXPECT_TRUE(Shader::Find("Sprites/Default")) << "the last line needs no line end";

    // Names match whole and with their case: a different case, a prefix, an empty name and a
    // longer name all miss.
    for (const char* unknown : {"unlit/transparent colored", "Unlit", "", "Sprites/Default/Extra"}) {
        EXPECT_EQ(Shader::Find(unknown), nullptr) << unknown;
    }

    // This ends the shaders found above, so `unlit` must not be used after it.
    engine::Object::DestroyAll();
    Shader* again = Shader::Find("Sprites/Default");
    ASSERT_TRUE(again) << "a shader is made anew once the old one has gone";
    EXPECT_FALSE(again->destroyed());
}

// Only a view; the text must outlive it.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ShaderTest, ShaderAssetsCarryQueueSupportAndProperties) {
    engine::Player player;
    testsupport::ResourceFolder folder;
    folder.Write("builtin_shaders.txt", "Unlit/Text\n");
    // The built-in shader is fetched first, so the asset decoded below has to win over an object
    // that already exists.
    Shader* builtin = Shader::Find("Unlit/Text");
    ASSERT_TRUE(builtin);
    EXPECT_EQ(builtin->renderQueue(), 2000);
    EXPECT_TRUE(builtin->properties().empty());

    std::string error;
    // The file name differs from the JSON name on purpose: the shader must take the latter.
    engine::Object* obj =
        engine::AssetDecoder::Decode(engine::AssetKind::Shader, "gl-shader/UI/Unlit - Text.shader",
                                     Bytes(R"({"name": "Unlit/Text", "supported": false, "queue": 3000,
                  "properties": [{"name": "_MainTex", "type": "Texture"}, {"name": "_Index", "type": "Int", "default": 2}]})"),
                                     nullptr, error);
    ASSERT_TRUE(obj) << error;
    auto* asset = static_cast<Shader*>(obj);
    EXPECT_EQ(asset->name(), "Unlit/Text") << "named as materials name it";
    EXPECT_FALSE(asset->isSupported());
    EXPECT_EQ(asset->renderQueue(), 3000);
    ASSERT_EQ(asset->properties().size(), 2u);
    EXPECT_EQ(asset->FindProperty("_Index")->type, engine::ShaderPropertyType::Int);
    // A single number as default lands in the first element.
    EXPECT_EQ(asset->FindProperty("_Index")->defaultValue[0], 2);
    EXPECT_EQ(asset->FindProperty("_Other"), nullptr);
    EXPECT_EQ(Shader::Find("Unlit/Text"), asset) << "a loaded shader comes before the built-in one";
    EXPECT_EQ(engine::AssetDecoder::KindForFile("a/b.SHADER"), engine::AssetKind::Shader);

    struct Case {
        const char* json;
        const char* error;
    };
    // The second member is a fragment to be found anywhere in the message. A queue of 6000 is
    // refused as mistyped although it is a number, while 3000 passed above.
    const Case bad[] = {
        {R"({"queue": 3000})", "needs a \"name\""},
        {R"({"name": ""})", "needs a \"name\""},
        {R"({"name": "a", "queue": 6000})", "mistyped member \"queue\""},
        {R"({"name": "a", "supported": 1})", "mistyped member \"supported\""},
        {R"({"name": "a", "colour": 1})", "unknown or mistyped member \"colour\""},
        {R"({"name": "a", "properties": [{"name": "_A", "type": "Matrix"}]})", "a \"type\" of Float"},
        {R"({"name": "a", "properties": [{"type": "Float"}]})", "needs a \"name\""},
        {R"({"name": "a", "properties": [{"name": "_A", "type": "Color", "default": 1}]})",
         "mistyped member \"default\""},
        {R"({"name": "a", "properties": [{"name": "_A", "type": "Texture", "default": "white"}]})", "\"default\""},
        {R"([[[[[["deep"]]]]]])", "nested too deeply"},
        {"not json", "not a JSON object"},
    };
    for (const Case& c : bad) {
        // Cleared so that an earlier message cannot satisfy this case.
        error.clear();
        EXPECT_EQ(Shader::FromJson(Bytes(c.json), error), nullptr) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
    }
}

}  // namespace
