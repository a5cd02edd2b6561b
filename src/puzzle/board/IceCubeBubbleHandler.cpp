/*
 * Fits an ice picture to the board's cell measures. Awake caches the picture, and SetSprite loads
 * the texture for a shape, resets size and placement, then scales from the native size, so
 * repeated calls do not build on earlier results.
 */
#include "puzzle/board/IceCubeBubbleHandler.h"

#include <cmath>

#include "app/FWDebugUtil.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

namespace {

// Rounds down, so a scaled size does not exceed the computed one.
int32_t Floor(float v) { return static_cast<int32_t>(std::floor(v)); }

}  // namespace

IceCubeBubbleHandler* IceCubeBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<IceCubeBubbleHandler>(parent, kTemplate);
}

void IceCubeBubbleHandler::Awake() {
    mTrans = transform();
    mIceCube = KindViews::PartAt<LazyTexture>(gameObject(), "BBL");
}

void IceCubeBubbleHandler::SetSprite(const BubbleData::Bubble& bubbleInfo) {
    LazyTexture* ice = mIceCube.get();
    if (!ice) return;
    const int32_t shape = bubbleInfo.c;
    const bool known = shape >= 0 && shape < static_cast<int32_t>(BubbleSprite::mIceCubeName.size());
    // A shape the table does not know keeps the picture it has, at its native size.
    if (known) {
        ice->set_fileUri(BubbleSprite::mIceCubeName[static_cast<size_t>(shape)]);
    } else {
        FWDebugUtil::LogWarning("[IceCubeBubbleHandler] no ice texture for shape {0}", shape);
    }
    // Freeing the aspect lets width and height be set separately; the native size read next is the
    // base for the scale.
    ice->set_aspect(toolkit::Aspect::Free);
    ice->MakePixelPerfect();
    const auto W = static_cast<float>(ice->width());
    const auto H = static_cast<float>(ice->height());
    engine::Transform* t = ice->transform();
    t->set_localPosition(engine::Vector3::zero());
    t->set_localScale(engine::Vector3::one());
    // Zero sizes stop here, as they would be divisors below.
    if (!known || W <= 0 || H <= 0) return;

    const float pixel = BubblesFooter::PixelF;
    const float sizeY = Coordinate::SizeY();
    float g = 1;
    // One factor scales both sides, keeping the proportions. For shape 1 with a pixel size of 64
    // and a 128 by 64 picture, g = 118 / 128 and the result is 118 by 59. Shape 2 is fitted by
    // height instead, to three times sizeY, and so returns early.
    switch (shape) {
        case 0:
            g = pixel / W;
            break;
        case 1:
            t->set_localPosition({0, std::ceil(-sizeY / 2), 0});
            g = (2 * pixel - 10) / W;
            break;
        case 2: {
            t->set_localPosition({std::floor(pixel / 2), 0, 0});
            const float f = 3 * sizeY / H;
            ice->SetDimensions(Floor(W * f), Floor(H * f));
            return;
        }
        default:
            g = 3 * sizeY / W;
            break;
    }
    ice->SetDimensions(Floor(W * g), Floor(H * g));
}

}  // namespace quillon
