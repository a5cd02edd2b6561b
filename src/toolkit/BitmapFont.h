// A bitmap font: the material its glyphs are drawn with and the size it was made at.
#pragma once

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/SerializedField.h"

namespace toolkit {

class BitmapFont : public engine::Component {
    ENGINE_TYPE(BitmapFont, engine::Component, "Toolkit")
public:
    BitmapFont() = default;
    static void DescribeFields(engine::FieldList& fields) {
        fields.Field("material", &BitmapFont::material).Field("defaultSize", &BitmapFont::defaultSize);
    }

    engine::Ref<engine::Material> material;
    int defaultSize = 16;
};

}  // namespace toolkit
