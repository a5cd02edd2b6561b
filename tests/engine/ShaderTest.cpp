#include <gtest/gtest.h>

#include "ResourceFolder.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Shader.h"

namespace {

using engine::Shader;

TEST(ShaderTest, FindServesTheNamesOfTheBuiltinList) {
    engine::Player player;
    testsupport::ResourceFolder folder;
    EXPECT_EQ(Shader::Find("Unlit/Transparent Colored"), nullptr) << "no list, no shaders";

    folder.Write("builtin_shaders.txt",
                 "\xEF\xBB\xBFUnlit/Transparent Colored\r\n\n  Mobile/Particles/Additive \r\nSprites/Default");
    Shader* unlit = Shader::Find("Unlit/Transparent Colored");
    ASSERT_TRUE(unlit);
    EXPECT_EQ(unlit->name(), "Unlit/Transparent Colored");
    EXPECT_TRUE(unlit->isSupported());
    EXPECT_EQ(Shader::Find("Unlit/Transparent Colored"), unlit) << "one object per name";
    EXPECT_TRUE(Shader::Find("Mobile/Particles/Additive"));
    EXPECT_TRUE(Shader::Find("Sprites/Default")) << "the last line needs no line end";

    for (const char* unknown : {"unlit/transparent colored", "Unlit", "", "Sprites/Default/Extra"}) {
        EXPECT_EQ(Shader::Find(unknown), nullptr) << unknown;
    }

    engine::Object::DestroyAll();
    Shader* again = Shader::Find("Sprites/Default");
    ASSERT_TRUE(again) << "a shader is made anew once the old one has gone";
    EXPECT_FALSE(again->destroyed());
}

}  // namespace
