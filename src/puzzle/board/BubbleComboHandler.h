// The floating score label: a pooled label spawned under the puzzle's label board that
// pops, rises, fades and goes back to its pool 0.9 s after its text was set. Spawned
// again while its sequence runs, it completes the old sequence first.
#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"

namespace toolkit {
class Label;
}

namespace quillon {

class BubbleComboHandler : public engine::Behaviour {
    ENGINE_TYPE(BubbleComboHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BubbleCombo";

    BubbleComboHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // A label under `parent` at its origin, or none.
    static BubbleComboHandler* Create(engine::GameObject* parent);
    void SetData(const std::string& text);
    // The end of the label: back to the pool.
    void Callback();

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::Label> mComboText;  // child "TEXT"

protected:
    void Awake() override;

private:
    void DoDataExchange();
    std::string mKey;
};

}  // namespace quillon
