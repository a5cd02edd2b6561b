// The floating score label of the puzzle ("addons/briskos/BubbleCombo"): the points of a
// popped bubble or a combo bonus, popping out, rising and fading over 0.9 s, then back to
// its pool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Label.h"

namespace quillon {

class BubbleComboHandler : public engine::Behaviour {
    ENGINE_TYPE(BubbleComboHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BubbleCombo";
    static constexpr float kPopScale = 1.2f;
    static constexpr float kPopTime = 0.2f;
    static constexpr float kRiseAt = 0.4f;
    static constexpr float kRise = 0.05f;
    static constexpr float kRiseTime = 0.3f;
    static constexpr float kFadeAt = 0.6f;
    static constexpr float kFadeTime = 0.3f;

    BubbleComboHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // A label from the pool under `parent` at local zero; none when the pool gives none.
    static BubbleComboHandler* Create(engine::GameObject* parent);
    // Sets the text and starts the animation.
    void SetData(std::string_view text);
    // Back to the pool.
    void Callback();

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::Label> mComboText;  // on the child "TEXT"

protected:
    void Awake() override;

private:
    void DoDataExchange();
    std::string mKey;
    uint32_t mRun = 0;  // so a sequence completed by a restart does not recycle the new run
};

}  // namespace quillon
