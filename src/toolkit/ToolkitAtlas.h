// A sprite atlas: one material (whose main texture holds every sprite) and the list of
// sprites, each a named rectangle of the texture in texels (x, y from the texture's top
// left) with an optional border for sliced drawing. An atlas may hand its role to a
// replacement: sprites of an atlas draw with the last atlas of its replacement chain.
//
// A lazy atlas ("lazy": true) names its material by content name ("fileUri") instead:
// the material loads on first use through the loader the content layer installs, is held
// only weakly, and can be unloaded again (material and texture destroyed) while no active
// draw call draws with its texture; the next use loads it again. Each lazy load is
// reported to the listener the texture pool installs. A failed load is not tried again
// until the name changes.
//
// In templates the sprites are parallel arrays: "spriteNames", "spriteRects" (x, y,
// width, height per sprite) and "spriteBorders" (left, bottom, right, top per sprite,
// optional).
#pragma once

#include <functional>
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

    // Loads a material by content name for `LoadMaterial`; null when there is none.
    using MaterialLoader = std::function<engine::Material*(std::string_view uri)>;
    // Hears every lazy load of a material.
    using LazyLoadListener = std::function<void(ToolkitAtlas& atlas)>;
    // An empty function removes the loader or the listener.
    static void SetMaterialLoader(MaterialLoader loader);
    static void SetLazyLoadListener(LazyLoadListener listener);

    ToolkitAtlas() = default;
    static void DescribeFields(engine::FieldList& fields);

    bool mLazy = false;
    // Frames the texture pool waits before it unloads this atlas.
    int32_t mUnloadFrame = 0;

    // The atlas's own material (the strong material field).
    engine::Material* material() const { return mMaterial.get(); }
    void set_material(engine::Material* m) { mMaterial = m; }
    ToolkitAtlas* replacement() const { return mReplacement.get(); }
    void set_replacement(ToolkitAtlas* atlas);
    // The last atlas of the replacement chain (this one without a replacement).
    ToolkitAtlas* finalAtlas() const;
    // The material sprites of this atlas draw with: `GetMaterial` of the last atlas of the chain.
    engine::Material* spriteMaterial() const;

    bool IsLazyAtlas() const { return mLazy; }
    const std::string& fileUri() const { return mUri; }
    // A new name drops the lazily held material and allows a new load.
    void set_fileUri(std::string_view uri);
    // The strong material when it lives; else the material loaded by name: kept strongly by
    // a plain atlas, weakly (and reported to the listener) by a lazy one.
    engine::Material* GetMaterial();
    // The material named `fileUri`; null without a name, after a failed load, or when it
    // does not load (which marks the failure).
    engine::Material* LoadMaterial();
    // The main texture of a lazy atlas's loaded material; null otherwise.
    engine::Texture2D* GetTexture() const;
    // `UnloadData` when the atlas is lazy, its material loaded and no active draw call
    // draws with that material's texture; false otherwise.
    bool Unload();
    // Destroys the lazily loaded material and its texture at once; false when none is loaded.
    bool UnloadData();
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
    void set_fileUriText(const std::string& uri) { set_fileUri(uri); }
    void set_spriteNames(const std::vector<std::string>& names);
    void set_spriteRects(const std::vector<int>& rects);
    void set_spriteBorders(const std::vector<int>& borders);
    const std::vector<std::string>& spriteNames() const { return mNames; }
    const std::vector<int>& spriteRects() const { return mRects; }
    const std::vector<int>& spriteBorders() const { return mBorders; }
    // Builds the sprite list from the template's arrays.
    void Build() const;

    engine::Ref<engine::Material> mMaterial;
    engine::Ref<ToolkitAtlas> mReplacement;
    std::string mUri;
    engine::Ref<engine::Material> mWeakMaterial;
    bool mLazyFail = false;
    float mPixelSize = 1;
    mutable std::vector<SpriteData> mSprites;
    std::vector<std::string> mNames;
    std::vector<int> mRects;
    std::vector<int> mBorders;
    mutable bool mBuilt = true;
};

}  // namespace toolkit
