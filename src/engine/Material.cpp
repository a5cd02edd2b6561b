/*
 * Stores a material's property values and falls back on its shader for those it does not set.
 * Setters go through Slot, which finds or creates the named entry and stamps it with the setter's
 * type. Number and colour getters use the material's own entry if its type fits, then the shader's
 * declared default, then a fixed value; texture getters skip the shader. The shader itself is held
 * directly or found by name.
 */
#include "engine/Material.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool IsNumber(ShaderPropertyType t) { return t == ShaderPropertyType::Float || t == ShaderPropertyType::Int; }
bool IsFour(ShaderPropertyType t) { return t == ShaderPropertyType::Color || t == ShaderPropertyType::Vector; }

}  // namespace

Shader* Material::shader() const {
    if (Shader* s = mShader.get()) return s;
    if (mShaderName.empty()) return nullptr;
    if (Shader* s = mFound.get()) return s;
    // A name that found nothing is looked up again only once another shader exists.
    if (mFoundEpoch == Shader::Epoch() && !mFound.expired()) return nullptr;
    mFound = Shader::Find(mShaderName);
    mFoundEpoch = Shader::Epoch();
    return mFound.get();
}

// A null shader clears the name too; otherwise shader() would go on to look up the old one.
void Material::set_shader(Shader* shader) {
    mShader = shader;
    mShaderName = shader ? shader->name() : std::string();
}

const Material::Property* Material::Find(std::string_view name) const {
    for (const Property& p : mProperties) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

Material::Property& Material::Slot(std::string_view name, ShaderPropertyType type) {
    for (Property& p : mProperties) {
        if (p.name != name) continue;
        // Must run before p.type is overwritten. A change from colour to number is not caught here
        // and keeps the old values, of which SetFloat replaces only the first.
        if ((p.type == ShaderPropertyType::Texture) != (type == ShaderPropertyType::Texture)) {
            // A texture entry becomes a value entry or the other way round: start afresh.
            p.value = {};
            p.texture.reset();
            p.offset = {0, 0};
            p.scale = {1, 1};
        }
        p.type = type;
        return p;
    }
    Property& p = mProperties.emplace_back();
    p.name = name;
    p.type = type;
    return p;
}

const ShaderProperty* Material::Declared(std::string_view name) const {
    const Shader* s = shader();
    return s ? s->FindProperty(name) : nullptr;
}

bool Material::HasProperty(std::string_view name) const { return Find(name) || Declared(name); }

// Float and Int entries read alike. An entry of another type, say a colour, is passed over in
// favour of the shader's default.
float Material::GetFloat(std::string_view name) const {
    if (const Property* p = Find(name); p && IsNumber(p->type)) return p->value[0];
    if (const ShaderProperty* d = Declared(name); d && IsNumber(d->type)) return d->defaultValue[0];
    return 0;
}

void Material::SetFloat(std::string_view name, float value) { Slot(name, ShaderPropertyType::Float).value[0] = value; }

// Converting a float outside the int range is undefined, hence the clamp. Its upper end is the
// largest float below 2^31, since 2147483647 would round up to 2^31 itself. NaN and infinities
// give 0; 2.7 gives 2.
int Material::GetInt(std::string_view name) const {
    const float v = GetFloat(name);
    // Integers are held as floats, as the renderer reads them; a float property reads truncated.
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2147483648.0f, 2147483520.0f)) : 0;
}

void Material::SetInt(std::string_view name, int value) {
    // Above 2^24 a float cannot hold every integer: 16777217 reads back as 16777216.
    Slot(name, ShaderPropertyType::Int).value[0] = static_cast<float>(value);
}

// Only kColor defaults to white; another name with no fitting entry or default gives four zeros,
// alpha included.
Color Material::GetColor(std::string_view name) const {
    std::array<float, 4> v{};
    if (const Property* p = Find(name); p && IsFour(p->type)) {
        v = p->value;
    } else if (const ShaderProperty* d = Declared(name); d && IsFour(d->type)) {
        v = d->defaultValue;
    } else if (name == kColor) {
        return Color{};  // white
    }
    return {v[0], v[1], v[2], v[3]};
}

void Material::SetColor(std::string_view name, const Color& c) {
    Slot(name, ShaderPropertyType::Color).value = {c.r, c.g, c.b, c.a};
}

Vector4 Material::GetVector(std::string_view name) const {
    const Color c = GetColor(name);
    return {c.r, c.g, c.b, c.a};
}

void Material::SetVector(std::string_view name, const Vector4& v) {
    Slot(name, ShaderPropertyType::Vector).value = {v.x, v.y, v.z, v.w};
}

Texture2D* Material::GetTexture(std::string_view name) const {
    const Property* p = Find(name);
    return p && p->type == ShaderPropertyType::Texture ? p->texture.get() : nullptr;
}

void Material::SetTexture(std::string_view name, Texture2D* texture) {
    // Replacing a texture keeps its offset and scale, as Slot resets them only when the entry
    // changes between value and texture.
    Slot(name, ShaderPropertyType::Texture).texture = texture;
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    const Property* p = Find(name);
    return p && p->type == ShaderPropertyType::Texture ? p->offset : Vector2{0, 0};
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
    Slot(name, ShaderPropertyType::Texture).offset = offset;
}

Vector2 Material::GetTextureScale(std::string_view name) const {
    const Property* p = Find(name);
    return p && p->type == ShaderPropertyType::Texture ? p->scale : Vector2{1, 1};
}

void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
    Slot(name, ShaderPropertyType::Texture).scale = scale;
}

int Material::renderQueue() const {
    // A negative value means the material sets no queue of its own.
    if (mRenderQueue >= 0) return mRenderQueue;
    const Shader* s = shader();
    return s ? s->renderQueue() : kDefaultRenderQueue;
}

void Material::set_renderQueue(int queue) { mRenderQueue = std::clamp(queue, kShaderQueue, Shader::kMaxRenderQueue); }

}  // namespace engine
