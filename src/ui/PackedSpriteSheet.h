// The sprites cut from one packed texture, found by name through a name-to-index map that
// is rebuilt lazily when it no longer matches the list. The sprite pool hands its sprites
// out by atlas and sprite name. In templates the sprites are "spriteTexture" (an asset),
// "spriteNames" and "spriteRects" (x, y, width, height per sprite, in texels from the
// texture's bottom left; pivot at the centre), made into sprites on first use.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace quillon {

class PackedSpriteSheet : public engine::Behaviour {
    ENGINE_TYPE(PackedSpriteSheet, engine::Behaviour, "")
public:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using SpriteList = std::vector<engine::Ref<engine::Sprite>>;

    PackedSpriteSheet() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<engine::Texture2D> mSpriteTexture;
    int32_t mPMA = -1;  // not used
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> mSpriteIndices;

    const SpriteList& spriteList();
    void set_spriteList(SpriteList list);
    engine::Texture2D* spriteTexture() const { return mSpriteTexture.get(); }

    // The sprite of that exact name; null for an empty name or when none has it.
    engine::Sprite* GetSprite(std::string_view name);
    // Maps every sprite's name to its index, the later of two equal names winning.
    void MarkSpriteListAsChanged();
    // `startsWith` itself when a sprite has that name; else a random one of the names that
    // begin with it; nothing when none does.
    std::optional<std::string> GetRandomSprite(std::string_view startsWith);
    // By name, ignoring case first; the map follows at the next lookup.
    void SortAlphabetically();
    // The names of every live sprite with a name, in list order.
    std::vector<std::string> GetListOfSprites();
    // The one name equal to `match` ignoring case; else the names holding every blank-
    // separated word of `match` (ignoring case); every name for an empty match.
    std::vector<std::string> GetListOfSprites(std::string_view match);
    bool Upgrade() { return false; }
    void MarkAsChanged() {}

protected:
    void OnDestroy() override;

private:
    void set_spriteNames(const std::vector<std::string>& names);
    void set_spriteRects(const std::vector<int>& rects);
    const std::vector<std::string>& spriteNames() const { return mNames; }
    const std::vector<int>& spriteRects() const { return mRects; }
    // Makes the sprites the template describes.
    void Build();
    // Destroys the sprites Build made: nothing else owns them.
    void DestroyBuiltSprites();
    // The sprite at `index` lives and bears `name`.
    bool IndexHolds(int32_t index, std::string_view name) const;

    SpriteList mSprites;
    SpriteList mBuiltSprites;
    std::vector<std::string> mNames;
    std::vector<int> mRects;
    bool mBuilt = true;
};

}  // namespace quillon
