#include "toolkit/ToolkitAtlas.h"

#include "engine/Debug.h"
#include "engine/Shader.h"

namespace toolkit {

void ToolkitAtlas::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("material", &ToolkitAtlas::mMaterial)
        .Field("replacement", &ToolkitAtlas::mReplacement)
        .Field("pixelSize", &ToolkitAtlas::set_pixelSize)
        .Field("spriteNames", &ToolkitAtlas::set_spriteNames)
        .Field("spriteRects", &ToolkitAtlas::set_spriteRects)
        .Field("spriteBorders", &ToolkitAtlas::set_spriteBorders);
}

void ToolkitAtlas::Awake() { Build(); }

void ToolkitAtlas::set_replacement(ToolkitAtlas* atlas) { mReplacement = atlas == this ? nullptr : atlas; }

const ToolkitAtlas* ToolkitAtlas::finalAtlas() const {
    const ToolkitAtlas* a = this;
    for (int i = 0; i < kMaxReplacements; ++i) {
        const ToolkitAtlas* next = a->mReplacement.get();
        if (!next || next == this) break;
        a = next;
    }
    return a;
}

engine::Material* ToolkitAtlas::spriteMaterial() const { return finalAtlas()->material(); }

engine::Texture2D* ToolkitAtlas::texture() const {
    engine::Material* m = spriteMaterial();
    return m ? m->mainTexture() : nullptr;
}

bool ToolkitAtlas::premultipliedAlpha() const {
    engine::Material* m = spriteMaterial();
    return m && m->shaderName().find("Premultiplied") != std::string::npos;
}

const std::vector<SpriteData>& ToolkitAtlas::spriteList() const {
    Build();
    return mSprites;
}

const SpriteData* ToolkitAtlas::GetSprite(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const SpriteData& s : finalAtlas()->spriteList()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

void ToolkitAtlas::AddSprite(SpriteData sprite) {
    Build();
    mSprites.push_back(std::move(sprite));
}

void ToolkitAtlas::ClearSprites() {
    Build();
    mSprites.clear();
}

void ToolkitAtlas::set_spriteNames(const std::vector<std::string>& names) {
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
    if (mRects.size() != n * 4 || (!mBorders.empty() && mBorders.size() != n * 4)) {
        engine::Debug::LogWarning("Toolkit.ToolkitAtlas " + name() +
                                  ": spriteRects and spriteBorders need 4 numbers for each of spriteNames; "
                                  "sprites without them are left out");
    }
    for (size_t i = 0; i < n && i * 4 + 3 < mRects.size(); ++i) {
        SpriteData s;
        s.name = mNames[i];
        s.x = mRects[i * 4];
        s.y = mRects[i * 4 + 1];
        s.width = mRects[i * 4 + 2];
        s.height = mRects[i * 4 + 3];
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
