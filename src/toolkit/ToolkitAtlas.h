// A sprite atlas: one material (whose main texture holds every sprite) and the list of
// sprites, each a named rectangle of the texture in texels (x, y from the texture's top
// left) with an optional border for sliced drawing. An atlas may hand its role to a
// replacement: sprites of an atlas draw with the last atlas of its replacement chain.
//
// In templates the sprites are parallel arrays: "spriteNames", "spriteRects" (x, y,
// width, height per sprite) and "spriteBorders" (left, bottom, right, top per sprite,
// optional).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Material.h"
#include "engine/Texture2D.h"

namespace toolkit {

struct SpriteData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool hasBorder() const { return borderLeft != 0 || borderBottom != 0 || borderRight != 0 || borderTop != 0; }
};

class ToolkitAtlas : public engine::Behaviour {
    ENGINE_TYPE(ToolkitAtlas, engine::Behaviour, "Toolkit")
public:
    // Longest replacement chain followed; a longer one (or a cycle) ends there.
    static constexpr int kMaxReplacements = 8;

    ToolkitAtlas() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The atlas's own material (the strong material field).
    engine::Material* material() const { return mMaterial.get(); }
    void set_material(engine::Material* m) { mMaterial = m; }
    ToolkitAtlas* replacement() const { return mReplacement.get(); }
    void set_replacement(ToolkitAtlas* atlas);
    // The last atlas of the replacement chain (this one without a replacement).
    const ToolkitAtlas* finalAtlas() const;
    // The material sprites of this atlas draw with: that of the last atlas of the chain.
    engine::Material* spriteMaterial() const;
    engine::Texture2D* texture() const;
    // Units per texel of the sprites.
    float pixelSize() const { return mPixelSize; }
    void set_pixelSize(float s) { mPixelSize = s > 0 ? s : 1; }
    bool premultipliedAlpha() const;

    const std::vector<SpriteData>& spriteList() const;
    // The sprite of that name in the last atlas of the chain; null when none has it.
    const SpriteData* GetSprite(std::string_view name) const;
    void AddSprite(SpriteData sprite);
    void ClearSprites();

    void Awake() override;

private:
    void set_spriteNames(const std::vector<std::string>& names);
    void set_spriteRects(const std::vector<int>& rects);
    void set_spriteBorders(const std::vector<int>& borders);
    // Builds the sprite list from the template's arrays.
    void Build() const;

    engine::Ref<engine::Material> mMaterial;
    engine::Ref<ToolkitAtlas> mReplacement;
    float mPixelSize = 1;
    mutable std::vector<SpriteData> mSprites;
    std::vector<std::string> mNames;
    std::vector<int> mRects;
    std::vector<int> mBorders;
    mutable bool mBuilt = true;
};

}  // namespace toolkit
