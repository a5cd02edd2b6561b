// A textured line stretched between two points or two hinge objects: redrawn when its ends
// move, optionally growing from its start over a time after it is enabled, with a
// scrolling texture or a frame sheet on its material. Lightning and colour-mine bursts use
// it. A material without the frame-sheet properties disables the line for good.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/LineRenderer.h"
#include "engine/Math.h"
#include "ui/FrameSheet.h"

namespace quillon {

class LineBBParticle : public engine::Behaviour {
    ENGINE_TYPE(LineBBParticle, engine::Behaviour, "")
public:
    enum class UVAnimation : uint8_t { None = 0, Roll = 1, SeqAnim = 2 };
    using LoopType = FrameLoopType;  // Once, PingPong and Loop
    struct ExtendLine {
        float mTime = 0;
    };
    static constexpr std::string_view kTag = "[LineBBParticle]";

    LineBBParticle() = default;
    // Templates: "lineRenderer", "uvAnimType", "loopType", "rollSpeed", "interval",
    // "useHinge", "startHinge", "endHinge", "segment", "extendTime".
    static void DescribeFields(engine::FieldList& fields);

    // Back to rest: no offset, the ends at the origin, no points.
    void Clear();
    void UpdateFrameIndex();

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<engine::LineRenderer> mLineRenderer;  // none when the line is unusable
    UVAnimation mUVAnimType = UVAnimation::None;
    LoopType mLoopType = LoopType::Loop;
    engine::Vector2 rollSpeed{0, 0};
    float mInterval = 0.5f;
    int32_t mFrameMaxIndex = 0;
    int32_t mCurIndex = 0;
    int32_t mDirection = 1;
    double mNextTime = 0;
    bool mIsUseHange = false;
    engine::Ref<engine::Transform> mStartHinge;
    engine::Ref<engine::Transform> mEndHinge;
    int32_t mSegment = 2;
    float mExtendTime = 0;
    engine::Vector3 mStartPos{0, 0, 0};
    engine::Vector3 mEndPos{0, 0, 0};
    std::optional<ExtendLine> mExtend;
    engine::Vector2 mRollOffset{0, 0};
    engine::Vector2 mRollSign{1, 1};
    engine::Vector3 mLastStartPos{0, 0, 0};
    engine::Vector3 mLastEndPos{0, 0, 0};
    int32_t mLastSegment = 2;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Draw();
    void Roll();

    engine::Ref<engine::Material> mMaterial;
    std::vector<engine::Vector3> mPoints;  // reused by every drawing
};

}  // namespace quillon
