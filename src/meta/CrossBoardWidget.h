// One cell marker of the level editor's backdrop, on the pooled template
// "addons/briskos/CrossBoardWidget": a faint circle (the texture widget of its child
// "circle01") the size of a bubble sprite. The editor takes one per cell of the lattice
// from the shared object pool and gives them back when it opens another level.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace quillon {

class LazyTexture;

class CrossBoardWidget : public engine::Behaviour {
    ENGINE_TYPE(CrossBoardWidget, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CrossBoardWidget";
    static constexpr std::string_view kCirclePath = "circle01";
    static constexpr std::string_view kCircleTexture = "png/BBL-CIRCLE";
    static constexpr float kCircleAlpha = 0.6f;

    CrossBoardWidget() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // The circle; none when the template has no "circle01" with a texture widget.
    engine::Ref<LazyTexture> mCircle;

    // A pooled marker under `parent` at local zero; none when the pool gives none.
    static CrossBoardWidget* Create(engine::GameObject* parent);
    // The circle texture at alpha 0.6, as wide and high as a bubble sprite.
    void SetData();

protected:
    void Awake() override;
};

}  // namespace quillon
