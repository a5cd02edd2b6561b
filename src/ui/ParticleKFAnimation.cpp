/*
 * Plays a frame sheet by writing the frame number into the material of the object's renderer.
 * Awake picks the material, the first frame and the first due time; OnEnable and Update then both
 * call UpdateFrameIndex, which steps when the time has come. Real time is used, so the game's time
 * scale has no effect.
 */
#include "ui/ParticleKFAnimation.h"

#include "engine/Random.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace quillon {

void ParticleKFAnimation::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("loopType", &ParticleKFAnimation::mLoopType, FrameLoopTypeType())
        .Field("interval", &ParticleKFAnimation::mInterval)
        .Field("specifyFrame", &ParticleKFAnimation::mSpecifyFrame);
}

void ParticleKFAnimation::Awake() {
    mTrans = transform();
    engine::Renderer* renderer = gameObject()->GetComponent<engine::Renderer>();
    engine::Material* material = FrameSheet::Usable(renderer, kTag);
    if (!material) {
        // mMaterial stays unset on this path, which makes each later UpdateFrameIndex return at
        // once.
        mRenderer.reset();
        return;
    }
    mRenderer = renderer;
    mMaterial = material;
    mFrameMaxIndex = FrameSheet::MaxIndex(material);
    mCurIndex = 0;
    mNextTime = engine::Time::realtimeSinceStartup() + mInterval;
    if (mLoopType == LoopType::SpecifyFrame) {
        mCurIndex = mSpecifyFrame;
    } else if (mLoopType == LoopType::RandFrame) {
        // The last frame is never drawn.
        mCurIndex = mFrameMaxIndex > 0 ? engine::Random::Range(0, mFrameMaxIndex) : 0;
    }
    material->SetInt(FrameSheet::kIndex, mCurIndex);
}

void ParticleKFAnimation::OnEnable() { UpdateFrameIndex(); }

void ParticleKFAnimation::Update() { UpdateFrameIndex(); }

void ParticleKFAnimation::UpdateFrameIndex() {
    engine::Material* material = mMaterial.get();
    if (!mRenderer || !material || !material->HasProperty(FrameSheet::kMainTex)) return;
    const double now = engine::Time::realtimeSinceStartup();
    if (now + FrameSheet::kTimeTolerance < mNextTime) return;
    mCurIndex = FrameSheet::Next(mLoopType, mCurIndex, mFrameMaxIndex, mDirection);
    material->SetInt(FrameSheet::kIndex, mCurIndex);
    // Counted from now and not from the missed due time, so a delay is not caught up: with an
    // interval of 0.5, due at 10.0 but called at 11.3, one frame is stepped and the next is due at
    // 11.8.
    mNextTime = now + mInterval;
}

}  // namespace quillon
