/*
 * Spawns a pooled cell marker and draws its circle: the texture widget is looked up when the
 * marker wakes, and SetData styles what that lookup found, so without a circle it changes nothing.
 */
#include "meta/CrossBoardWidget.h"

#include <cmath>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubblesFooter.h"
#include "toolkit/Widget.h"
#include "ui/LazyTexture.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {

CrossBoardWidget* CrossBoardWidget::Create(engine::GameObject* parent) {
    return PrefabPoolExtensions::Spawn<CrossBoardWidget>(parent, kTemplate, engine::Vector3::zero());
}

void CrossBoardWidget::Awake() {
    mCircle = OrlUIPrefs::FindCallLazySprite(gameObject(), kCirclePath);
    if (LazyTexture* circle = mCircle.get()) circle->set_aspect(toolkit::Aspect::Free);
}

void CrossBoardWidget::SetData() {
    LazyTexture* circle = mCircle.get();
    if (!circle) return;
    circle->set_fileUri(kCircleTexture);
    circle->set_alpha(kCircleAlpha);
    // Rounded up, so a fractional sprite size never gives a smaller circle.
    const int side = static_cast<int>(std::ceil(BubblesFooter::PixelSizeF));
    circle->SetDimensions(side, side);
}

}  // namespace quillon
