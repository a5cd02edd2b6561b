/*
 * Runs a juice splash from launch to fade. JuiceExplosionHandler::Init dresses the spark and the
 * drops, nudges the burst and throws one JuiceParabolaHandler piece, after which the two objects
 * animate on their own, each Update gated by its own mDisappear flag. The piece's Init uses its
 * size and alpha at once, so the launcher must fill in the piece's public fields before calling
 * it. A faded piece hands itself back to the pool, while a faded splash only stops updating.
 */
#include <algorithm>

#include "app/FPMath.h"
#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPoolSprite.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/JuiceExplosionHandler.h"
#include "puzzle/board/JuiceParabolaHandler.h"
#include "puzzle/board/KindViews.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {

namespace {

bool KnownColor(int32_t color) { return color >= 0 && color < JuiceExplosionHandler::kColors; }

engine::Color White(float alpha) { return engine::Color{1, 1, 1, alpha}; }

}  // namespace

void JuiceExplosionHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("colorCurve", &JuiceExplosionHandler::m_ColorCurve);
}

void JuiceExplosionHandler::Awake() {
    mTransformCache = transform();
    pr2 = KindViews::PartAt<engine::SpriteRenderer>(gameObject(), "Sparks");
    pr3 = KindViews::PartAt<engine::Renderer>(gameObject(), "WaterDrops");
}

void JuiceExplosionHandler::Init(int32_t color) {
    const bool known = KnownColor(color);
    if (!known) FWDebugUtil::LogWarning("[JuiceExplosionHandler] no juice of colour {0}", color);
    // Falls back to 0 so that a negative colour is never cast to a huge index; the lookups below
    // are still skipped for an unknown colour.
    const auto index = static_cast<size_t>(known ? color : 0);
    if (engine::SpriteRenderer* spark = pr2.get(); spark && known) {
        spark->set_sprite(AssetPoolSprite::GetSprite(kAtlas, JuicesSprite[index]));
        engine::Transform* t = spark->transform();
        t->set_localRotation(engine::Quaternion::Euler(0, 0, engine::Random::Range(0.0f, 360.0f)));
        t->set_localScale(engine::Vector3::one() * (engine::Random::Range(0.8f, 1.0f) * BubblesFooter::PixSpriteScale));
    }
    if (engine::Renderer* drops = pr3.get(); drops && known) {
        drops->set_sharedMaterial(AssetBundleManager::ABLoadMaterial(WaterDropsMaterial[index]));
    }
    engine::Transform* t = mTransformCache.get();
    const float angle = engine::Random::Range(0.0f, 360.0f);
    // Shifts the burst by 0.02 in a random direction, so splashes started at one spot do not lie
    // exactly on each other. The piece below starts from this shifted point.
    engine::Vector3 at = t->position() + engine::Vector3{FPMath::Cos(angle), FPMath::Sin(angle), 0} * kDrift;
    at.z = 0;
    t->set_position(at);
    mLife0 = 0;
    mDisappear = true;
    // Divides the clock in Update, so a smaller value fades faster: with 0.8, the curve is sampled
    // at 0.5 after 0.4 s.
    mLifeFade = engine::Random::Range(0.8f, 1.0f);
    if (!known) return;

    JuiceParabolaHandler* piece = JuiceParabolaHandler::Create(nullptr);
    if (!piece) return;
    piece->transform()->set_position(at);
    piece->mDisappear = true;
    piece->mSign = engine::Random::Range(-1.0f, 1.0f) < 0 ? -1.0f : 1.0f;
    piece->mDropFall = kPieceFall;
    piece->mAlphaFade = 1;
    // The fade height is the launch height, so the piece stays at its starting alpha until it has
    // risen and dropped back below this point.
    piece->mDropFadeY = at.y;
    piece->mDropSize = BubblesFooter::PixSpriteScale;
    piece->Init(color, kPieceSpeed, 1, 5);
}

void JuiceExplosionHandler::Update() {
    if (!mDisappear) return;
    mLife0 += engine::Time::deltaTime();
    const float a = m_ColorCurve.Evaluate(mLife0 / mLifeFade);
    const float alpha = mAlphaFade * (1 - a);
    if (engine::SpriteRenderer* spark = pr2.get()) spark->set_color(White(alpha));
    // The end depends on the curve, not on the clock: updates go on past mLifeFade until the curve
    // value brings alpha below the threshold.
    if (alpha < kInvisible) mDisappear = false;
}

void JuiceParabolaHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("colorCurve", &JuiceParabolaHandler::m_ColorCurve);
}

JuiceParabolaHandler* JuiceParabolaHandler::Create(engine::GameObject* Parent) {
    return KindViews::Spawn<JuiceParabolaHandler>(Parent, kTemplate);
}

void JuiceParabolaHandler::Awake() {
    mTransformCache = transform();
    mSpriteRenderer = gameObject()->GetComponent<engine::SpriteRenderer>();
}

void JuiceParabolaHandler::Init(int32_t colorIndex, float Speed, int32_t min, int32_t max) {
    const float t = engine::Random::Range(-kMaxAngle, kMaxAngle);
    // The angle is measured from straight up, hence sine on x and cosine on y. At 40 degrees and
    // speed 0.56 the velocity is about (0.36, 0.43).
    mVelocity = engine::Vector3{FPMath::Sin(t), FPMath::Cos(t), 0} * Speed;
    mRollAngle = engine::Random::Range(-180.0f, 180.0f);
    mTransformCache->set_localScale(engine::Vector3::one() * mDropSize);
    engine::SpriteRenderer* sprite = mSpriteRenderer.get();
    if (!sprite) return;
    const int32_t k = min == max ? 0 : engine::Random::Range(min, max);
    if (KnownColor(colorIndex) && k >= 0 && k < kPiecesPerColor) {
        // The table is flat, five entries to a colour: colour 2 with piece 3 gives 2 * 5 + 3 = 13,
        // "piece-blue-03.png".
        sprite->set_sprite(AssetPoolSprite::GetSprite(kAtlas, JuiceSprite[static_cast<size_t>(colorIndex * kPiecesPerColor + k)]));
    } else {
        FWDebugUtil::LogWarning("[JuiceParabolaHandler] no piece {0} of colour {1}", k, colorIndex);
    }
    sprite->set_sortingLayerName(kSortingLayer);
    sprite->set_color(White(mAlphaFade));
}

void JuiceParabolaHandler::Update() {
    if (!mDisappear) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform* t = mTransformCache.get();
    mRollAngle += dt * ROT_SPEED;
    t->set_localRotation(engine::Quaternion::Euler(0, 0, mSign * mRollAngle));
    engine::Vector3 at = t->position() + mVelocity * dt;
    at.z = 0;
    t->set_position(at);
    mVelocity.y -= dt * mDropFall;
    if (at.y >= mDropFadeY) return;
    // At 0.15 below the fade height the curve is sampled at 0.15 / 0.6 = 0.25.
    const float B = m_ColorCurve.Evaluate((mDropFadeY - at.y) / kFadeSpan);
    const float alpha = std::clamp(mAlphaFade * (1 - B), 0.0f, 1.0f);
    if (engine::SpriteRenderer* sprite = mSpriteRenderer.get()) sprite->set_color(White(alpha));
    // The factor compounds over the frames, so the downward pull weakens as the piece fades. Init
    // does not restore mDropFall, so each launch has to set it again.
    mDropFall *= 1 - B;
    if (alpha <= kGone) {
        // Cleared before the recycle so that a reused piece stays still until its next launcher
        // sets the flag.
        mDisappear = false;
        mRollAngle = 0;
        PrefabPoolExtensions::GreenRecycle(gameObject());
    }
}

}  // namespace quillon
