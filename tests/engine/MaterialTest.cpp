/*
 * Checks materials built in code, copied from one another and decoded from JSON, mostly by writing
 * a property and reading it back by name. A value the material holds wins over the shader's
 * default, and a name that neither knows reads as zero or null. Shaders and materials meet by
 * name, so parsing a shader is enough for a material that names it to find it. The fixture gives
 * each test its own Player, and the engine objects are created while it is alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/AssetBundleLayout.h"
#include "engine/AssetDecoder.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"

namespace {

// A view of the text's own bytes, without a copy, so the text must outlive the call that reads it.
// The string literals used here do.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class MaterialTest : public ::testing::Test {
protected:
    // A 1 x 1 RGBA32 texture.
    static engine::Texture2D* Texture(std::string_view name) {
        static const uint8_t raw[12] = {1, 0, 1, 0, 4, 1, 0, 0, 1, 2, 3, 4};
        return engine::Texture2D::CreateFromRaw(name, raw);
    }
    // Declares one property of each type but gives a default just to _SizeX and _Wave, so a test
    // can tell a written default from a built-in one.
    static engine::Shader* SheetShader() {
        std::string error;
        engine::Shader* s = engine::Shader::FromJson(Bytes(R"({"name": "Test/FrameSheet", "queue": 3000, "properties": [
            {"name": "_MainTex", "type": "Texture"}, {"name": "_SizeX", "type": "Float", "default": 4},
            {"name": "_Index", "type": "Int"}, {"name": "_TintColor", "type": "Color"},
            {"name": "_Wave", "type": "Vector", "default": [1, 2, 3, 4]}]})"),
                                                     error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a pointer. A failed parse still hands null to the caller.
        EXPECT_TRUE(s) << error;
        return s;
    }
    // Runs the decoder with a resolver that knows one name, fx/sheet.tex. Any other name yields
    // null, which the decoder reports as a texture not found. A refused material comes back as
    // null with the reason in error, so test the result before using it.
    static engine::Material* Decode(std::string_view json, std::string& error) {
        engine::Texture2D* sheet = Texture("sheet");
        auto resolve = [sheet](std::string_view name, const engine::Type&) -> engine::Object* {
            return name == "fx/sheet.tex" ? sheet : nullptr;
        };
        return static_cast<engine::Material*>(
            engine::AssetDecoder::Decode(engine::AssetKind::Material, "fx/m.mat", Bytes(json), resolve, error));
    }
    engine::Player player;
};

TEST_F(MaterialTest, TexturesByPropertyName) {
    engine::Texture2D* a = Texture("a");
    engine::Texture2D* b = Texture("b");
    engine::Material* m = engine::Object::Create<engine::Material>("m", "Unlit");
    m->SetTexture("_MainTex", a);
    m->SetTexture("_Mask", b);
    EXPECT_EQ(m->mainTexture(), a);
    EXPECT_EQ(m->GetTexture("_Mask"), b);
    EXPECT_EQ(m->GetTexture("_Other"), nullptr);
    engine::Object::DestroyImmediate(b);
    EXPECT_EQ(m->GetTexture("_Mask"), nullptr) << "a destroyed texture reads null";
}

TEST_F(MaterialTest, CopyTakesEverythingAndChangesApart) {
    engine::Texture2D* main = Texture("main");
    engine::Texture2D* mask = Texture("mask");
    engine::Material* source = engine::Object::Create<engine::Material>("ui", "Unlit/Transparent Colored");
    source->SetTexture("_MainTex", main);
    source->SetTexture("_Mask", mask);
    source->set_color({0.5f, 0.25f, 1, 0.75f});
    source->set_renderQueue(3001);

    // Passing a material in place of a name and shader makes a copy. The textures are shared, as
    // the same pointers come back, while the instance ID is new.
    engine::Material* copy = engine::Object::Create<engine::Material>(*source);
    EXPECT_NE(copy, source);
    EXPECT_NE(copy->GetInstanceID(), source->GetInstanceID());
    EXPECT_EQ(copy->name(), "ui");
    EXPECT_EQ(copy->shaderName(), "Unlit/Transparent Colored");
    EXPECT_EQ(copy->mainTexture(), main);
    EXPECT_EQ(copy->GetTexture("_Mask"), mask);
    EXPECT_EQ(copy->color(), (engine::Color{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(copy->renderQueue(), 3001);

    // One change of each sort on the copy: a colour, a queue, a cleared texture and an added one.
    // None may show in the source.
    copy->set_color({});
    copy->set_renderQueue(3005);
    copy->SetTexture("_Mask", nullptr);
    copy->SetTexture("_Extra", main);
    EXPECT_EQ(source->color(), (engine::Color{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(source->renderQueue(), 3001);
    EXPECT_EQ(source->GetTexture("_Mask"), mask);
    EXPECT_EQ(source->GetTexture("_Extra"), nullptr);

    engine::Object::DestroyImmediate(source);
    EXPECT_EQ(copy->mainTexture(), main) << "the copy outlives its source";
}

TEST_F(MaterialTest, ValuesByNameWithTheShadersDefaults) {
    engine::Material* m = engine::Object::Create<engine::Material>("m", SheetShader());
    EXPECT_EQ(m->shaderName(), "Test/FrameSheet");
    for (const char* declared : {"_MainTex", "_SizeX", "_Index", "_TintColor", "_Wave"}) {
        EXPECT_TRUE(m->HasProperty(declared)) << declared;
    }
    EXPECT_FALSE(m->HasProperty("_SizeY"));
    EXPECT_EQ(m->GetFloat("_SizeX"), 4) << "the shader's default";
    // The shader gives _TintColor no default, so white stands in for it.
    EXPECT_EQ(m->GetColor("_TintColor"), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(m->GetVector("_Wave"), (engine::Vector4{1, 2, 3, 4}));
    EXPECT_EQ(m->GetFloat("_SizeY"), 0);
    EXPECT_EQ(m->color(), (engine::Color{1, 1, 1, 1})) << "white unless set";

    // The shader does not declare _SizeY, yet the material takes it, and HasProperty turns from
    // false to true.
    m->SetFloat("_SizeY", 2.75f);
    m->SetInt("_Index", 7);
    m->SetVector("_Wave", {0, 0, 1, 0});
    m->SetColor("_TintColor", {0.5f, 0, 0, 1});
    EXPECT_TRUE(m->HasProperty("_SizeY")) << "a value the material holds";
    EXPECT_EQ(m->GetFloat("_SizeY"), 2.75f);
    EXPECT_EQ(m->GetInt("_SizeY"), 2) << "a float read as an integer is truncated";
    EXPECT_EQ(m->GetInt("_Index"), 7);
    // Numbers are readable both ways: the integer 7 reads as the float 7, and above 2.75 reads as
    // the integer 2.
    EXPECT_EQ(m->GetFloat("_Index"), 7);
    EXPECT_EQ(m->GetVector("_Wave"), (engine::Vector4{0, 0, 1, 0}));
    EXPECT_EQ(m->GetColor("_TintColor"), (engine::Color{0.5f, 0, 0, 1}));

    EXPECT_EQ(m->GetTextureScale("_MainTex"), (engine::Vector2{1, 1}));
    // Offset and scale are stored beside the texture, not in it, so they can be set before there
    // is one and survive its arrival.
    m->SetTextureOffset("_MainTex", {0.25f, 0.5f});
    m->SetTextureScale("_MainTex", {2, 2});
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), (engine::Vector2{0.25f, 0.5f}));
    EXPECT_EQ(m->mainTexture(), nullptr) << "an offset alone sets no texture";
    m->set_mainTexture(Texture("t"));
    EXPECT_EQ(m->GetTextureScale("_MainTex"), (engine::Vector2{2, 2})) << "the texture keeps its offset and scale";

    engine::Material* copy = engine::Object::Create<engine::Material>(*m);
    copy->SetFloat("_SizeY", 1);
    EXPECT_EQ(copy->GetInt("_Index"), 7);
    EXPECT_EQ(copy->GetTextureOffset("_MainTex"), (engine::Vector2{0.25f, 0.5f}));
    EXPECT_EQ(m->GetFloat("_SizeY"), 2.75f);
}

TEST_F(MaterialTest, RenderQueueMinusOneIsTheShaders) {
    engine::Material* sheet = engine::Object::Create<engine::Material>("sheet", SheetShader());
    engine::Material* plain = engine::Object::Create<engine::Material>("plain", "No/Such Shader");
    EXPECT_EQ(sheet->renderQueue(), 3000);
    // No shader of that name is loaded, so the queue falls back to 2000.
    EXPECT_EQ(plain->renderQueue(), 2000);
    sheet->set_renderQueue(3005);
    EXPECT_EQ(sheet->renderQueue(), 3005);
    sheet->set_renderQueue(-1);
    EXPECT_EQ(sheet->renderQueue(), 3000);
    // The setter clamps: 9000 is past the top of the range and reads back as 5000.
    sheet->set_renderQueue(9000);
    EXPECT_EQ(sheet->renderQueue(), 5000);

    // A material that names its shader finds it once the shader is loaded.
    engine::Material* later = engine::Object::Create<engine::Material>("later", "Test/Later");
    EXPECT_EQ(later->shader(), nullptr);
    std::string error;
    // Nothing touches the material between the two reads of its shader, so the lookup by name has
    // to happen when it is asked for, not just at creation.
    engine::Shader* shader = engine::Shader::FromJson(Bytes(R"({"name": "Test/Later", "queue": 2450})"), error);
    EXPECT_EQ(later->shader(), shader);
    EXPECT_EQ(later->renderQueue(), 2450);
}

TEST_F(MaterialTest, JsonPropertiesOfEveryKind) {
    // The result is dropped on purpose: parsing makes the shader findable by name, and the queue
    // of 3000 below comes from it.
    SheetShader();
    std::string error;
    // Four bare numbers mean a colour, so a vector needs its own wrapper object to be told apart.
    // _Speed and _Mask are not declared by the shader and are accepted all the same.
    engine::Material* m = Decode(R"({"shader": "Test/FrameSheet", "renderQueue": -1, "properties": {
        "_SizeX": 4, "_Speed": 0.5, "_TintColor": [1, 0, 0, 1], "_Wave": {"vector": [1, 2, 3, 4]},
        "_MainTex": {"texture": "fx/sheet.tex", "offset": [0.5, 0], "scale": [0.25, 0.5]}, "_Mask": {"texture": null}}})",
                                 error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->renderQueue(), 3000);
    EXPECT_EQ(m->GetInt("_SizeX"), 4);
    EXPECT_EQ(m->GetFloat("_Speed"), 0.5f);
    EXPECT_EQ(m->GetColor("_TintColor"), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(m->GetVector("_Wave"), (engine::Vector4{1, 2, 3, 4}));
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->name(), "sheet");
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), (engine::Vector2{0.5f, 0}));
    EXPECT_EQ(m->GetTextureScale("_MainTex"), (engine::Vector2{0.25f, 0.5f}));
    // A null texture still counts as a property the material holds.
    EXPECT_TRUE(m->HasProperty("_Mask"));
    EXPECT_EQ(m->GetTexture("_Mask"), nullptr);

    struct Case {
        const char* json;
        const char* error;
    };
    // Near misses of the accepted forms: three numbers are no colour, a texture object takes no
    // unknown member, 4294967296 is 2 to the 32nd and too large, and -1 is the lowest queue.
    const Case bad[] = {
        {R"({"properties": {"_A": "text"}})", "not a number, colour, vector or texture"},
        {R"({"properties": {"_A": [1, 2, 3]}})", "not a number, colour, vector or texture"},
        {R"({"properties": {"_A": {"vector": [1, 2]}}})", "not a number, colour, vector or texture"},
        {R"({"properties": {"_A": {"texture": "fx/none.tex"}}})", "material texture fx/none.tex not found"},
        {R"({"properties": {"_A": {"texture": null, "tint": 1}}})", "not a number, colour, vector or texture"},
        {R"({"properties": {"_A": 4294967296}})", "not a number, colour, vector or texture"},
        {R"({"properties": []})", "mistyped member \"properties\""},
        {R"({"renderQueue": -2})", "mistyped member \"renderQueue\""},
    };
    for (const Case& c : bad) {
        // Cleared so that a message left by the case before cannot satisfy the search below.
        error.clear();
        EXPECT_EQ(Decode(c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
    }
}

}  // namespace
