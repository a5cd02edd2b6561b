/*
 * Sizes and places a highlight to suit what a board cell holds. Awake finds the child parts, the
 * Show methods choose which of them is visible, and MakeSprite, SetWoodSprite and SetIceCubeSprite
 * only fit the picture without switching it on. Each fit first puts the widget back to its pixel
 * size, local zero and unit scale, then applies one factor to both sides so the picture keeps its
 * proportions. For wood and ice the shape `c` picks both the picture and the measure it is fitted
 * to.
 */
#include "puzzle/loop/GuideAreaHandler.h"

#include <cmath>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/KindViews.h"

namespace quillon {
namespace {

void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
    if (engine::GameObject* go = part.get()) go->SetActive(shown);
}

int Floor(float v) { return static_cast<int>(std::floor(v)); }
int Ceil(float v) { return static_cast<int>(std::ceil(v)); }

// Clears what an earlier fit left on the reused widget. The offset matters most, since shapes that
// need none do not set one.
void Reset(toolkit::Widget& widget) {
    widget.set_depth(GuideAreaHandler::kHighlightDepth);
    engine::Transform* t = widget.transform();
    t->set_localPosition(engine::Vector3::zero());
    t->set_localScale(engine::Vector3::one());
}

// Scales the widget's pixel size by `f`, rounded down or up.
void Fit(toolkit::Widget& widget, float w, float h, float f, bool up) {
    // At a factor of 1.5 a picture of 61 by 45 becomes 92 by 68 rounded up and 91 by 67 rounded
    // down.
    widget.SetDimensions(up ? Ceil(w * f) : Floor(w * f), up ? Ceil(h * f) : Floor(h * f));
}

}  // namespace

GuideAreaHandler* GuideAreaHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<GuideAreaHandler>(parent, kTemplate);
}

void GuideAreaHandler::Awake() {
    engine::GameObject* go = gameObject();
    mGuideArea = OrlUIPrefs::GO_FindCall_X(go, "BBL");
    mBalloon = KindViews::PartAt<LazyTexture>(go, "BBL");
    mGuideBBL = OrlUIPrefs::GO_FindCall_X(go, "BBL-00");
    mGuideX = KindViews::PartAt<toolkit::Sprite>(go, "BBL-00");
    mGuideAreaEmpty = OrlUIPrefs::GO_FindCall_X(go, "Empty");
}

void GuideAreaHandler::ShowGuideArea(bool isSpecial) {
    Show(mGuideArea, isSpecial);
    Show(mGuideBBL, !isSpecial);
    Show(mGuideAreaEmpty, false);
}

void GuideAreaHandler::ShowGuideAreaEmpty() {
    Show(mGuideArea, false);
    Show(mGuideBBL, false);
    Show(mGuideAreaEmpty, true);
}

void GuideAreaHandler::TurnOff() {
    Show(mGuideArea, false);
    Show(mGuideAreaEmpty, false);
}

void GuideAreaHandler::MakeSprite(const BubbleData::Bubble& bubbleInfo) {
    toolkit::Sprite* sprite = mGuideX.get();
    if (!sprite) return;
    Reset(*sprite);
    sprite->set_aspect(toolkit::Aspect::Free);
    // Has to come before the size is read, or the result of the last fit would be taken as the
    // base of this one.
    sprite->MakePixelPerfect();
    const auto w = static_cast<float>(sprite->width());
    const auto h = static_cast<float>(sprite->height());
    if (w <= 0 || h <= 0) return;
    if (bubbleInfo.t != BubbleType::LargeBalloon) {
        // Dividing the wanted width by `w` makes the width the fixed side: 100 wanted from a
        // picture of 50 by 40 gives the factor 2 and a size of 100 by 80.
        Fit(*sprite, w, h, (BubblesFooter::PixelSizeF + 16) / w, true);
        return;
    }
    const float f = (3 * Coordinate::SizeY() + 32) / w;
    Fit(*sprite, w, h, f, false);
    // The offset grows with the picture: a factor of 1.3 gives -2.6, rounded up to -2.
    sprite->transform()->set_localPosition({0, std::ceil(-2 * f), 0});
}

LazyTexture* GuideAreaHandler::PrepareTexture(std::span<const std::string_view> textures, int32_t shape, float& w,
                                              float& h) {
    LazyTexture* texture = mBalloon.get();
    if (!texture) return nullptr;
    Reset(*texture);
    // The range is checked on the signed value, because a negative shape cast to size_t would
    // become a huge index.
    const bool known = shape >= 0 && shape < static_cast<int32_t>(textures.size());
    if (known) texture->set_fileUri(textures[static_cast<size_t>(shape)]);
    texture->set_aspect(toolkit::Aspect::Free);
    texture->MakePixelPerfect();
    w = static_cast<float>(texture->width());
    h = static_cast<float>(texture->height());
    return known && w > 0 && h > 0 ? texture : nullptr;
}

void GuideAreaHandler::SetWoodSprite(const BubbleData::Bubble& bubbleInfo) {
    float w = 0, h = 0;
    LazyTexture* texture = PrepareTexture(ArrayWoodAlpha, bubbleInfo.c, w, h);
    if (!texture) return;
    const float pixel = BubblesFooter::PixelF;
    engine::Transform* t = texture->transform();
    switch (bubbleInfo.c) {
        case 0:
        case 1:
            Fit(*texture, w, h, (BubblesFooter::PixelSizeF + 16) / w, true);
            break;
        case 2:
            Fit(*texture, w, h, (2 * pixel + 20) / w, false);
            t->set_localPosition({std::floor(pixel * 0.5f), 0, 0});
            break;
        case 3:
            Fit(*texture, w, h, (2 * pixel + 16) / w, false);
            t->set_localPosition({0, std::floor(pixel * 0.5f * 0.866f), 0});
            break;
        // Only shape 4 gets here, as PrepareTexture returns null for anything outside the five
        // entries.
        default:
            Fit(*texture, w, h, (3 * Coordinate::SizeY() + 36) / w, false);
            break;
    }
}

void GuideAreaHandler::SetIceCubeSprite(const BubbleData::Bubble& bubbleInfo) {
    float w = 0, h = 0;
    LazyTexture* texture = PrepareTexture(ArrayIceCubeAlpha, bubbleInfo.c, w, h);
    if (!texture) return;
    const float sizeY = Coordinate::SizeY();
    engine::Transform* t = texture->transform();
    switch (bubbleInfo.c) {
        case 0:
            Fit(*texture, w, h, (BubblesFooter::PixelF + 20) / w, false);
            break;
        case 1:
            Fit(*texture, w, h, (2 * sizeY + 24) / w, false);
            t->set_localPosition({0, std::ceil(-0.5f * sizeY), 0});
            break;
        case 2:
            // The one shape fitted by its height, with the width following; this is why
            // PrepareTexture also insists on a height above 0.
            Fit(*texture, w, h, (3 * sizeY + 8) / h, false);
            t->set_localPosition({std::floor(BubblesFooter::PixelF * 0.5f), 0, 0});
            break;
        // Only shape 3 is left here, the last of the four entries.
        default:
            Fit(*texture, w, h, (3 * sizeY + 48) / w, false);
            break;
    }
}

}  // namespace quillon
