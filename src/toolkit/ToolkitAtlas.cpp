/*
 * Resolves which material and sprite rectangles a sprite draws with. Lookups go to the last atlas
 * of the replacement chain; there GetMaterial returns a living material or loads one by name, and
 * GetSprite searches a list built on demand from the template's parallel arrays. The loader and
 * the listener are shared by all atlases. Unload and UnloadData undo a lazy load, after which the
 * next GetMaterial loads again.
 */
#include "toolkit/ToolkitAtlas.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "toolkit/ToolkitDrawCall.h"

namespace toolkit {
namespace {
ToolkitAtlas::MaterialLoader& Loader() {
    static ToolkitAtlas::MaterialLoader loader;
    return loader;
}
ToolkitAtlas::LazyLoadListener& Listener() {
    static ToolkitAtlas::LazyLoadListener listener;
    return listener;
}
}  // namespace

void ToolkitAtlas::SetMaterialLoader(MaterialLoader loader) { Loader() = std::move(loader); }
void ToolkitAtlas::SetLazyLoadListener(LazyLoadListener listener) { Listener() = std::move(listener); }

void ToolkitAtlas::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("material", &ToolkitAtlas::mMaterial)
        .Field("replacement", &ToolkitAtlas::mReplacement)
        .Field("lazy", &ToolkitAtlas::mLazy)
        .Field("fileUri", &ToolkitAtlas::set_fileUriText, &ToolkitAtlas::fileUri)
        .Field("unloadFrame", &ToolkitAtlas::mUnloadFrame)
        .Field("pixelSize", &ToolkitAtlas::set_pixelSize, &ToolkitAtlas::pixelSize)
        .Field("spriteNames", &ToolkitAtlas::set_spriteNames, &ToolkitAtlas::spriteNames)
        .Field("spriteRects", &ToolkitAtlas::set_spriteRects, &ToolkitAtlas::spriteRects)
        .Field("spriteBorders", &ToolkitAtlas::set_spriteBorders, &ToolkitAtlas::spriteBorders);
}

void ToolkitAtlas::Awake() { Build(); }

// Naming itself as replacement counts as having none.
void ToolkitAtlas::set_replacement(ToolkitAtlas* atlas) { mReplacement = atlas == this ? nullptr : atlas; }

ToolkitAtlas* ToolkitAtlas::finalAtlas() const {
    // Reading the chain changes nothing; the atlas it ends at may still load its material.
    ToolkitAtlas* a = const_cast<ToolkitAtlas*>(this);
    // Stops when the chain leads back to this atlas, so A to B to A ends at B. A cycle further
    // along, such as A to B to C to B, is cut by the step limit: after 8 steps it ends at C.
    for (int i = 0; i < kMaxReplacements; ++i) {
        ToolkitAtlas* next = a->mReplacement.get();
        if (!next || next == this) break;
        a = next;
    }
    return a;
}

engine::Material* ToolkitAtlas::spriteMaterial() const { return finalAtlas()->GetMaterial(); }

void ToolkitAtlas::set_fileUri(std::string_view uri) {
    if (mUri == uri) return;
    mUri = uri;
    // Only the weak material is let go. A strong one stays and still comes first in GetMaterial,
    // whatever the name.
    mWeakMaterial.reset();
    mLazyFail = false;
}

// A missing loader counts as a failed load too, so install the loader before the first use;
// setting it later does not clear the mark.
engine::Material* ToolkitAtlas::LoadMaterial() {
    if (mUri.empty() || mLazyFail) return nullptr;
    engine::Material* m = Loader() ? Loader()(mUri) : nullptr;
    if (!m) mLazyFail = true;
    return m;
}

engine::Material* ToolkitAtlas::GetMaterial() {
    if (engine::Material* m = mMaterial.get()) return m;
    if (!mLazy) {
        mMaterial = LoadMaterial();
        return mMaterial.get();
    }
    if (engine::Material* m = mWeakMaterial.get()) return m;
    engine::Material* m = LoadMaterial();
    if (!m) return nullptr;
    // Stored before the listener runs, so that a listener asking this atlas for its texture finds
    // the new material and starts no second load.
    mWeakMaterial = m;
    if (Listener()) Listener()(*this);
    return m;
}

engine::Texture2D* ToolkitAtlas::GetTexture() const {
    // Reads the weak material directly, because GetMaterial would load it. The texture method, in
    // contrast, follows the replacement chain and may load.
    const engine::Material* m = mLazy ? mWeakMaterial.get() : nullptr;
    return m ? m->mainTexture() : nullptr;
}

bool ToolkitAtlas::Unload() {
    const engine::Material* m = mLazy ? mWeakMaterial.get() : nullptr;
    // A material without a texture passes this check and can be unloaded, as no draw call counts
    // as using a null texture.
    if (!m || ToolkitDrawCall::CheckActiveTexture(m->mainTexture())) return false;
    return UnloadData();
}

bool ToolkitAtlas::UnloadData() {
    engine::Material* m = mWeakMaterial.get();
    if (!m) return false;
    engine::Debug::Log("AssetPool_Texture ToolkitAtlas Unload: " + (gameObject() ? gameObject()->name() : name()));
    // The atlas lets go first, and the texture is read before the material is detached from it;
    // after that line it could no longer be reached for destruction.
    mWeakMaterial.reset();
    engine::Texture2D* tex = m->mainTexture();
    m->set_mainTexture(nullptr);
    engine::Object::DestroyImmediate(m);
    if (tex) engine::Object::DestroyImmediate(tex);
    return true;
}

engine::Texture2D* ToolkitAtlas::texture() const {
    const engine::Material* m = spriteMaterial();
    return m ? m->mainTexture() : nullptr;
}

bool ToolkitAtlas::premultipliedAlpha() const {
    engine::Material* m = spriteMaterial();
    // Decided by the shader's name alone, and asking may load the material of a lazy atlas.
    return m && m->shaderName().find("Premultiplied") != std::string::npos;
}

const std::vector<SpriteData>& ToolkitAtlas::spriteList() const {
    Build();
    return mSprites;
}

const SpriteData* ToolkitAtlas::GetSprite(std::string_view name) const {
    if (name.empty()) return nullptr;
    // The first sprite of a name wins. The pointer goes into the atlas's own vector, so use it
    // before sprites are added, cleared or rebuilt.
    for (const SpriteData& s : finalAtlas()->spriteList()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

void ToolkitAtlas::AddSprite(SpriteData sprite) {
    // A pending build has to run first, or it would later clear the list and lose the added
    // sprite. Setting any of the three arrays afterwards still rebuilds the list from them alone.
    Build();
    mSprites.push_back(std::move(sprite));
}

void ToolkitAtlas::ClearSprites() {
    Build();
    mSprites.clear();
}

void ToolkitAtlas::set_spriteNames(const std::vector<std::string>& names) {
    // Only marks the list as stale. The three arrays arrive one at a time, and building between
    // them would pair names with the wrong number of rectangles.
    mNames = names;
    mBuilt = false;
}

void ToolkitAtlas::set_spriteRects(const std::vector<int>& rects) {
    mRects = rects;
    mBuilt = false;
}

void ToolkitAtlas::set_spriteBorders(const std::vector<int>& borders) {
    mBorders = borders;
    mBuilt = false;
}

void ToolkitAtlas::Build() const {
    if (mBuilt) return;
    mBuilt = true;
    mSprites.clear();
    const size_t n = mNames.size();
    // Borders may be absent altogether; a partial array is reported like a wrong number of
    // rectangles.
    if (mRects.size() != n * 4 || (!mBorders.empty() && mBorders.size() != n * 4)) {
        engine::Debug::LogWarning("Toolkit.ToolkitAtlas " + name() +
                                  ": spriteRects and spriteBorders need 4 numbers for each of spriteNames; "
                                  "sprites without them are left out");
    }
    // A sprite needs all four of its numbers: with 3 names and 8 numbers, indexes 3 and 7 exist
    // but 11 does not, so two sprites are made.
    for (size_t i = 0; i < n && i * 4 + 3 < mRects.size(); ++i) {
        SpriteData s;
        s.name = mNames[i];
        s.x = mRects[i * 4];
        s.y = mRects[i * 4 + 1];
        s.width = mRects[i * 4 + 2];
        s.height = mRects[i * 4 + 3];
        // A sprite past the end of the borders is kept, with a border of 0.
        if (i * 4 + 3 < mBorders.size()) {
            s.borderLeft = mBorders[i * 4];
            s.borderBottom = mBorders[i * 4 + 1];
            s.borderRight = mBorders[i * 4 + 2];
            s.borderTop = mBorders[i * 4 + 3];
        }
        mSprites.push_back(std::move(s));
    }
}

}  // namespace toolkit
