/*
 * Cuts sprites out of one texture on first use and finds them by name. The template setters only
 * store data and clear mBuilt; Build does the cutting when a lookup, a listing or a sort first
 * needs the list. Lookups go through mSpriteIndices, which may lag behind mSprites after a sort or
 * a new list, so GetSprite checks each hit and rebuilds the map when it is wrong. Sprites made by
 * Build are tracked apart from the current list, because only those are destroyed here.
 */
#include "ui/PackedSpriteSheet.h"

#include <algorithm>
#include <cctype>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"

namespace quillon {
namespace {

std::string Lower(std::string_view s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters from `b`
    // as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const engine::Sprite* Named(const engine::Ref<engine::Sprite>& s) {
    const engine::Sprite* sprite = s.get();
    return sprite && !sprite->name().empty() ? sprite : nullptr;
}

}  // namespace

void PackedSpriteSheet::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    // Names and rectangles go through setters so that loading them marks the sheet unbuilt. As
    // building waits for first use, the three fields may arrive in any order.
    fields.Field("spriteTexture", &PackedSpriteSheet::mSpriteTexture)
        .Field("spriteNames", &PackedSpriteSheet::set_spriteNames, &PackedSpriteSheet::spriteNames)
        .Field("spriteRects", &PackedSpriteSheet::set_spriteRects, &PackedSpriteSheet::spriteRects);
}

void PackedSpriteSheet::set_spriteNames(const std::vector<std::string>& names) {
    mNames = names;
    mBuilt = false;
}

void PackedSpriteSheet::set_spriteRects(const std::vector<int>& rects) {
    mRects = rects;
    mBuilt = false;
}

void PackedSpriteSheet::Build() {
    if (mBuilt) return;
    // Set before the work, so a sheet with missing data warns once and not at each lookup. A later
    // change of names or rectangles clears it again; a change of mSpriteTexture alone does not.
    mBuilt = true;
    mSprites.clear();
    DestroyBuiltSprites();
    engine::Texture2D* tex = mSpriteTexture.get();
    if (!tex || mRects.size() != mNames.size() * 4) {
        engine::Debug::LogWarning("Quillon.PackedSpriteSheet " + (gameObject() ? gameObject()->name() : name()) +
                                  ": needs spriteTexture and 4 numbers of spriteRects for each of spriteNames; "
                                  "sprites without them are left out");
    }
    if (!tex) return;
    // Stops at the first name without four numbers: with 3 names and 10 numbers, name 1 needs
    // index 7 and is cut, name 2 needs index 11 and ends the loop, leaving two sprites.
    for (size_t i = 0; i < mNames.size() && i * 4 + 3 < mRects.size(); ++i) {
        const engine::Rect r{static_cast<float>(mRects[i * 4]), static_cast<float>(mRects[i * 4 + 1]),
                             static_cast<float>(mRects[i * 4 + 2]), static_cast<float>(mRects[i * 4 + 3])};
        // A rectangle outside the texture makes no sprite (engine log); the others still do.
        if (engine::Sprite* s = engine::Sprite::Create(mNames[i], tex, r)) mSprites.emplace_back(s);
    }
    // A second list of the same sprites, so they can still be destroyed after set_spriteList has
    // replaced mSprites.
    mBuiltSprites = mSprites;
}

void PackedSpriteSheet::DestroyBuiltSprites() {
    for (const engine::Ref<engine::Sprite>& s : mBuiltSprites) {
        if (engine::Sprite* sprite = s.get()) engine::Object::DestroyImmediate(sprite);
    }
    mBuiltSprites.clear();
}

void PackedSpriteSheet::OnDestroy() {
    mSpriteIndices.clear();
    // Sprites handed in through set_spriteList are not touched, as they were never in
    // mBuiltSprites.
    DestroyBuiltSprites();
}

bool PackedSpriteSheet::IndexHolds(int32_t index, std::string_view name) const {
    if (index < 0 || static_cast<size_t>(index) >= mSprites.size()) return false;
    const engine::Sprite* s = mSprites[static_cast<size_t>(index)].get();
    return s && s->name() == name;
}

const PackedSpriteSheet::SpriteList& PackedSpriteSheet::spriteList() {
    Build();
    return mSprites;
}

void PackedSpriteSheet::set_spriteList(SpriteList list) {
    // Counts as built, so that a later Build does not overwrite the given list with the template's
    // sprites. The name map is left alone and catches up in GetSprite.
    mBuilt = true;
    mSprites = std::move(list);
}

void PackedSpriteSheet::MarkSpriteListAsChanged() {
    mSpriteIndices.clear();
    for (size_t i = 0; i < mSprites.size(); ++i) {
        if (const engine::Sprite* s = mSprites[i].get()) mSpriteIndices.insert_or_assign(s->name(), static_cast<int32_t>(i));
    }
}

engine::Sprite* PackedSpriteSheet::GetSprite(std::string_view name) {
    Build();
    if (name.empty() || mSprites.empty()) return nullptr;
    // A differing size shows that the list grew or shrank since the map was made. A change that
    // keeps the size is caught below by IndexHolds or by the scan.
    if (mSpriteIndices.size() != mSprites.size()) MarkSpriteListAsChanged();
    if (auto it = mSpriteIndices.find(name); it != mSpriteIndices.end()) {
        // A list sorted or edited in place leaves stale indices: a wrong one rebuilds the map.
        if (!IndexHolds(it->second, name)) {
            // Example: the map says b=0, a=1 and a sort makes the list a, b. Looking up "a" finds
            // index 1, which now holds "b"; the rebuild gives a=0 and the second find succeeds.
            MarkSpriteListAsChanged();
            it = mSpriteIndices.find(name);
            if (it == mSpriteIndices.end()) return nullptr;
        }
        return mSprites[static_cast<size_t>(it->second)].get();
    }
    // The map can lack a name although the sizes agree, for instance after one entry was swapped
    // for another sprite. The scan finds it, and the rebuild makes the next lookup direct.
    for (const engine::Ref<engine::Sprite>& s : mSprites) {
        if (const engine::Sprite* sprite = Named(s); sprite && sprite->name() == name) {
            MarkSpriteListAsChanged();
            return s.get();
        }
    }
    return nullptr;
}

std::optional<std::string> PackedSpriteSheet::GetRandomSprite(std::string_view startsWith) {
    // An empty prefix gets null from GetSprite and falls through to the draw, where every named
    // sprite begins with it.
    if (const engine::Sprite* exact = GetSprite(startsWith); exact && exact->name() == startsWith) {
        return std::string(startsWith);
    }
    std::vector<std::string> names;
    for (const engine::Ref<engine::Sprite>& s : spriteList()) {
        if (const engine::Sprite* sprite = Named(s); sprite && sprite->name().starts_with(startsWith)) {
            names.push_back(sprite->name());
        }
    }
    if (names.empty()) return std::nullopt;
    // The upper bound is exclusive, so three names give index 0, 1 or 2. A name borne by two
    // sprites is in the vector twice and is twice as likely.
    return names[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(names.size())))];
}

void PackedSpriteSheet::SortAlphabetically() {
    Build();
    auto key = [](const engine::Ref<engine::Sprite>& s) -> std::string_view {
        const engine::Sprite* sprite = s.get();
        // Dead sprites count as having an empty name and gather at the front; the stable sort
        // keeps their order among themselves.
        return sprite ? std::string_view(sprite->name()) : std::string_view();
    };
    std::stable_sort(mSprites.begin(), mSprites.end(), [&](const auto& a, const auto& b) {
        const std::string la = Lower(key(a)), lb = Lower(key(b));
        // Letters compare ignoring case first; two that differ only in case go by their bytes.
        return la != lb ? la < lb : key(a) < key(b);
    });
}

std::vector<std::string> PackedSpriteSheet::GetListOfSprites() {
    std::vector<std::string> names;
    for (const engine::Ref<engine::Sprite>& s : spriteList()) {
        if (const engine::Sprite* sprite = Named(s)) names.push_back(sprite->name());
    }
    return names;
}

std::vector<std::string> PackedSpriteSheet::GetListOfSprites(std::string_view match) {
    if (match.empty()) return GetListOfSprites();
    const SpriteList& list = spriteList();
    for (const engine::Ref<engine::Sprite>& s : list) {
        // The whole list is tried for a full match before words are considered, so "Coin" gives
        // just that sprite even when "CoinBag" comes earlier. The result has the sprite's own
        // spelling.
        if (const engine::Sprite* sprite = Named(s); sprite && EqualsIgnoreCase(sprite->name(), match)) {
            return {sprite->name()};
        }
    }
    std::vector<std::string> words;
    for (size_t at = 0; at < match.size();) {
        const size_t blank = match.find(' ', at);
        const size_t end = blank == std::string_view::npos ? match.size() : blank;
        // Empty pieces from leading or doubled blanks are dropped: "red  btn" gives "red" and
        // "btn". A match of blanks alone leaves no words, and all_of over none is true, so every
        // named sprite is returned.
        if (end > at) words.push_back(Lower(match.substr(at, end - at)));
        at = end + 1;
    }
    std::vector<std::string> names;
    for (const engine::Ref<engine::Sprite>& s : list) {
        const engine::Sprite* sprite = Named(s);
        if (!sprite) continue;
        const std::string lower = Lower(sprite->name());
        if (std::all_of(words.begin(), words.end(), [&](const std::string& w) { return lower.find(w) != lower.npos; })) {
            names.push_back(sprite->name());
        }
    }
    return names;
}

}  // namespace quillon
