/*
 * Keeps a line renderer's points and its material's texture in step with time and with two end
 * positions. Awake settles the renderer and the material; without a usable material it clears
 * mLineRenderer, and Update then does nothing. Otherwise Update first steps the frame index or the
 * scroll offset, then Draw rebuilds the points if the ends or the segment count differ from those
 * last drawn, or while the line is still growing.
 */
#include "ui/LineBBParticle.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace quillon {

namespace {

// The numbers must match the values of UVAnimation in the class.
const engine::Type& UVAnimationType() {
    static const engine::Type type("LineBBParticle", "UVAnimation", {{"None", 0}, {"Roll", 1}, {"SeqAnim", 2}});
    return type;
}

}  // namespace

void LineBBParticle::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("lineRenderer", &LineBBParticle::mLineRenderer)
        .Field("uvAnimType", &LineBBParticle::mUVAnimType, UVAnimationType())
        .Field("loopType", &LineBBParticle::mLoopType, FrameLoopTypeType())
        .Field("rollSpeed", &LineBBParticle::rollSpeed)
        .Field("interval", &LineBBParticle::mInterval)
        .Field("useHinge", &LineBBParticle::mIsUseHange)
        .Field("startHinge", &LineBBParticle::mStartHinge)
        .Field("endHinge", &LineBBParticle::mEndHinge)
        .Field("segment", &LineBBParticle::mSegment)
        .Field("extendTime", &LineBBParticle::mExtendTime);
}

void LineBBParticle::Awake() {
    mTrans = transform();
    if (!mLineRenderer) {
        // Only a renderer found here gets these settings; one assigned through the "lineRenderer"
        // field keeps its own.
        engine::LineRenderer* line = gameObject()->GetComponent<engine::LineRenderer>();
        if (line) {
            line->set_castShadows(false);
            line->set_receiveShadows(false);
            line->set_useLightProbes(false);
            line->set_probeAnchor(nullptr);
            line->set_useWorldSpace(true);
        }
        mLineRenderer = line;
    }
    engine::Material* material = FrameSheet::Usable(mLineRenderer.get(), kTag);
    if (!material) {
        mLineRenderer.reset();
        return;
    }
    mMaterial = material;
    mFrameMaxIndex = FrameSheet::MaxIndex(material);
    mCurIndex = 0;
    mNextTime = engine::Time::realtimeSinceStartup() + mInterval;
    material->SetInt(FrameSheet::kIndex, mCurIndex);
}

void LineBBParticle::OnEnable() {
    if (mExtendTime > 0) mExtend = ExtendLine{};
    if (mUVAnimType == UVAnimation::SeqAnim) UpdateFrameIndex();
}

void LineBBParticle::OnDisable() { Clear(); }

void LineBBParticle::Clear() {
    // The ends are cleared together with the last drawn ones, so Draw sees no change and the line
    // stays empty until an end moves. Ends set through mStartPos and mEndPos must be set again
    // after a disable.
    mRollOffset = {0, 0};
    mRollSign = {1, 1};
    mStartPos = mEndPos = mLastStartPos = mLastEndPos = engine::Vector3::zero();
    if (engine::LineRenderer* line = mLineRenderer.get()) line->set_positionCount(0);
}

void LineBBParticle::Update() {
    if (!mLineRenderer) return;
    if (mUVAnimType == UVAnimation::SeqAnim) {
        UpdateFrameIndex();
    } else if (mUVAnimType == UVAnimation::Roll) {
        Roll();
    }
    Draw();
}

void LineBBParticle::UpdateFrameIndex() {
    engine::Material* material = mMaterial.get();
    if (!mLineRenderer || !material || !material->HasProperty(FrameSheet::kMainTex)) return;
    const double now = engine::Time::realtimeSinceStartup();
    if (now + FrameSheet::kTimeTolerance < mNextTime) return;
    mCurIndex = FrameSheet::Next(mLoopType, mCurIndex, mFrameMaxIndex, mDirection);
    material->SetInt(FrameSheet::kIndex, mCurIndex);
    // Counted from now, so a late call moves one frame and does not catch up: with an interval of
    // 0.5 and a frame due at 10.0, a call at 10.7 sets the next to 11.2.
    mNextTime = now + mInterval;
}

void LineBBParticle::Roll() {
    engine::Material* material = mMaterial.get();
    if (!material || !material->HasProperty(FrameSheet::kMainTex)) return;
    const float dt = engine::Time::deltaTime();
    float* offset[2] = {&mRollOffset.x, &mRollOffset.y};
    float* sign[2] = {&mRollSign.x, &mRollSign.y};
    const float speed[2] = {rollSpeed.x, rollSpeed.y};
    for (int axis = 0; axis < 2; ++axis) {
        float& o = *offset[axis];
        float& s = *sign[axis];
        o += speed[axis] * s * dt;
        switch (mLoopType) {
            case LoopType::PingPong:
                // An overshoot is cut off: 0.95 plus a step of 0.1 becomes 1 and the sign flips,
                // so the next equal step gives 0.9. In Loop the same step gives 0, without the
                // surplus.
                if (o > 1) {
                    o = 1;
                    s = -s;
                } else if (o < 0) {
                    o = 0;
                    s = -s;
                }
                break;
            case LoopType::Once:
                if (o >= 1) o = 1;
                break;
            default:
                if (o >= 1) o = 0;
                break;
        }
    }
    // Undoes a reversed sign left from PingPong if the loop type was changed since.
    if (mLoopType != LoopType::PingPong) mRollSign = {1, 1};
    material->SetTextureOffset(FrameSheet::kMainTex, mRollOffset);
}

void LineBBParticle::Draw() {
    engine::LineRenderer* line = mLineRenderer.get();
    engine::Vector3 start = mStartPos, end = mEndPos;
    if (mIsUseHange) {
        engine::Transform* a = mStartHinge.get();
        engine::Transform* b = mEndHinge.get();
        // Both hinges are needed; if either is gone, both ends fall to the origin and the line has
        // no length.
        start = a && b ? a->position() : engine::Vector3::zero();
        end = a && b ? b->position() : engine::Vector3::zero();
    }
    if (start == mLastStartPos && end == mLastEndPos && !mExtend && mSegment == mLastSegment) return;

    // Uses the full ends, before the growth below shortens the line, so the object does not drift
    // while it grows.
    mTrans->set_position((start + end) * 0.5f);
    engine::Vector3 dir = end - start;
    float length = dir.magnitude();
    dir = length > 0 ? dir * (1 / length) : engine::Vector3::zero();
    if (mExtend) {
        const float t = mExtend->mTime;
        mExtend->mTime += engine::Time::deltaTime();
        // The last growing step still draws short. With mExtendTime 1 and steps of 0.25, the draws
        // reach 0, 25, 50 and 75 percent; growth then ends, and as mLastEndPos holds the 75
        // percent point, the next Draw sees a difference and draws the full line.
        if (mExtend->mTime >= mExtendTime) mExtend.reset();
        end = start + dir * (length * std::min(t / mExtendTime, 1.0f));
        dir = end - start;
        length = dir.magnitude();
        dir = length > 0 ? dir * (1 / length) : engine::Vector3::zero();
    }
    const int32_t segments = std::max(mSegment, 1);
    mPoints.resize(static_cast<size_t>(segments) + 1);
    // Spaces the points evenly, both ends included: 2 segments from x = 0 to x = 10 give 0, 5 and
    // 10.
    for (int32_t i = 0; i <= segments; ++i) {
        mPoints[static_cast<size_t>(i)] = start + dir * (length * static_cast<float>(i) / static_cast<float>(segments));
    }
    line->SetPositions(mPoints);
    mLastStartPos = start;
    mLastEndPos = end;
    // Stores the raw mSegment, not the clamped count, because the check at the top compares raw
    // values; a 0 would otherwise force a redraw each time.
    mLastSegment = mSegment;
}

}  // namespace quillon
