// A basic sprite that shows a named sprite of an atlas, with the atlas's material and
// the sprite's border.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/BasicSprite.h"
#include "toolkit/ToolkitAtlas.h"

namespace toolkit {

class Sprite : public BasicSprite {
    ENGINE_TYPE(Sprite, BasicSprite, "Toolkit")
public:
    Sprite() = default;
    static void DescribeFields(engine::FieldList& fields);

    ToolkitAtlas* atlas() const { return mAtlas.get(); }
    void set_atlas(ToolkitAtlas* atlas);
    const std::string& spriteName() const { return mSpriteName; }
    void set_spriteName(std::string_view name);
    // The sprite drawn; null when the atlas has none of that name.
    const SpriteData* GetAtlasSprite() const;

    engine::Material* material() const override;
    engine::Vector4 border() const override;
    float pixelSize() const override;
    bool premultipliedAlpha() const override;
    // Simple and filled sprites, and sprites without a border, take the sprite's size.
    void MakePixelPerfect() override;
    void OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs,
                GrowList<engine::Color>& cols) override;

private:
    void set_atlasRef(engine::Ref<ToolkitAtlas> atlas) { set_atlas(atlas.get()); }
    void set_spriteNameText(const std::string& name) { set_spriteName(name); }

    engine::Ref<ToolkitAtlas> mAtlas;
    std::string mSpriteName;
};

}  // namespace toolkit
