// The monster portraits of a screen: one animated portrait per distinct monster kind on
// the running puzzle's board, side by side in the slots "FACE-1" to "FACE-3", sized by
// how many are shown. The board's monster list decides the order (first appearance);
// past three kinds the first three are shown, as the screen has three slots.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace toolkit {
class Sprite;
}

namespace quillon {

class BossAIFaceHandler : public engine::Behaviour {
    ENGINE_TYPE(BossAIFaceHandler, engine::Behaviour, "")
public:
    static constexpr int32_t MAX_NUM = 3;
    static constexpr std::array<engine::Vector3, 1> FacePosition1{{{0, 20, 0}}};
    static constexpr std::array<engine::Vector3, 2> FacePosition2{{{-90, 20, 0}, {90, 20, 0}}};
    static constexpr std::array<engine::Vector3, 3> FacePosition3{{{-134, 20, 0}, {0, 20, 0}, {134, 20, 0}}};

    BossAIFaceHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // Lays the portraits out for the running puzzle's board; without one every slot hides.
    void BossAIArrange();

    std::array<engine::Ref<toolkit::Sprite>, MAX_NUM> mBossAIFace;

protected:
    void Awake() override;
};

}  // namespace quillon
