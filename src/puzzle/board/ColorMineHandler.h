// The view of a colour mine: the mine sprite of its colour and a glow that comes and goes,
// hung under the mine's view object. A second of counting, then one glow: a second to
// brighten, three lit, a second to fade; then the count begins again. The glow needs no
// play call; StopAnimation fades it out and holds it until StartAnimation.
#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"
#include "tween/Tween.h"

namespace quillon {

class ColorMineHandler : public engine::Behaviour {
    ENGINE_TYPE(ColorMineHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ColorMine";
    // Seconds counted before a glow, and the glow's fade, fade-out start.
    static constexpr float kCount = 1;
    static constexpr float kFade = 1;
    static constexpr float kFadeOutAt = 4;

    ColorMineHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static ColorMineHandler* Create(engine::GameObject* parent);

    // The mine shows `file` at its natural size.
    void SetSprite(std::string_view file);
    // The count towards the next glow begins again.
    void StartAnimation();
    // Fades the glow out and stops the cycle.
    void StopAnimation();

    engine::Ref<toolkit::Sprite> mColorMine;  // child "BBL"
    engine::Ref<toolkit::Sprite> mGlow;       // child "GLOW"
    float mTime = 0;                          // seconds counted towards the next glow
    bool mIsAnimation = false;                // a glow runs, or the glow is stopped
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void StartShine();
    void StopShine();
    // The count begins again after a stop. A fade-out that ends while a count runs (the one
    // every enable starts) leaves that count alone: whether the count or the fade ended
    // first in their common frame would otherwise decide between a glow at 2 s and at 3 s.
    void StopShineCallback() {
        if (mIsAnimation) mTime = 0;
    }
    // The glow's alpha to `alpha` over the fade time.
    tween::Tween Fade(float alpha);

    std::string mKey;  // the text of the component's instance id
};

}  // namespace quillon
