/*
 * Fits a scroll view to the rectangle spanned by two marker objects. Awake hooks DoSticker to the
 * container's sticker; DoSticker turns the marker positions into a width and a height in this
 * object's space, and SetConstraintScroll applies them to the clip region, drag collider, tab bar
 * and tab object. The settings component names the parts to move, and without it nothing is laid
 * out.
 */
#include "ui/ConstraintSticker.h"

#include <cmath>
#include <cstdlib>

#include "engine/GameObject.h"
#include "ui/StretchedSticker.h"
#include "ui/VexSVSettings.h"
#include "ui/VexUIScrollView.h"

namespace quillon {

const engine::Type& ConstraintSticker::ConstraintType() {
    static const engine::Type type("ConstraintSticker", "Constraint",
                                   {{"None", 0},
                                    {"Horizontal", 1},
                                    {"Vertical", 2},
                                    {"Map", 3},
                                    {"VerticalBottom", 258},
                                    {"HorizontalCenter", 65537},
                                    {"VerticalCenter", 65538}});
    return type;
}

void ConstraintSticker::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("kTopPosition", &ConstraintSticker::kTopPosition)
        .Field("kBottomPosition", &ConstraintSticker::kBottomPosition)
        .Field("spacing", &ConstraintSticker::spacing)
        .Field("kConstraint", &ConstraintSticker::kConstraint, ConstraintType())
        .Field("widgetContainer", &ConstraintSticker::widgetContainer);
}

void ConstraintSticker::Awake() {
    mSvSettings = GetComponent<VexSVSettings>();
    engine::GameObject* container = widgetContainer.get();
    mSticker = container ? container->GetComponent<StretchedSticker>() : nullptr;
    // Always waits for a measure: the markers are placed by the stickers of that measure.
    if (StretchedSticker* sticker = mSticker.get()) {
        sticker->AddOnAfterStretched(UICallback<>::Bind<&ConstraintSticker::DoSticker>(this), sticker->runOnlyOnce);
    }
}

void ConstraintSticker::DoSticker() {
    // Looked up again when Awake has not stored it or the stored one is gone.
    const VexSVSettings* settings = mSvSettings ? mSvSettings.get() : GetComponent<VexSVSettings>();
    engine::GameObject* top = kTopPosition.get();
    engine::GameObject* bottom = kBottomPosition.get();
    if (!settings || !top || !bottom) return;
    const engine::Transform* own = transform();
    // Both markers are brought into this object's local space, so they may sit under different
    // parents and the sizes come out in local units.
    const engine::Vector3 T = own->InverseTransformPoint(top->transform()->position());
    const engine::Vector3 B = own->InverseTransformPoint(bottom->transform()->position());
    if (engine::Transform* ts = settings->TopSticker.get()) {
        // The midpoint is rounded down, also below zero: x values of 300 and -301 give floor(-0.5)
        // = -1.
        ts->set_localPosition({std::floor((T.x + B.x) / 2), std::floor((T.y + B.y) / 2), 0});
    }
    // The absolute value lets the markers stand in either order.
    const int rawWidth = std::abs(StickerUnits(std::ceil(T.x - B.x)));
    const int rawHeight = std::abs(StickerUnits(std::ceil(T.y - B.y)));
    SetConstraintScroll(rawWidth, rawHeight, kConstraint);
    // Hidden only after their positions are read. An early return above leaves them visible.
    top->SetActive(false);
    bottom->SetActive(false);
}

void ConstraintSticker::SetConstraintScroll(int rawWidth, int rawHeight, Constraint constraint) {
    const VexSVSettings* settings = mSvSettings ? mSvSettings.get() : GetComponent<VexSVSettings>();
    engine::Transform* tabGo = settings ? settings->tabGo.get() : nullptr;
    VexUIScrollView* sv = tabGo ? VexUIScrollView::FindAbove(tabGo) : nullptr;
    if (!sv) return;
    const auto W = static_cast<float>(rawWidth);
    const auto H = static_cast<float>(rawHeight);
    const auto gap = static_cast<float>(spacing);
    toolkit::Panel* panel = sv->panel();
    engine::BoxCollider* drag = settings->dragInst.get();
    toolkit::Widget* bar = settings->TabBarIn.get();
    // The higher bits only choose the alignment: 258 is 256 + 2 and 65538 is 65536 + 2, so both
    // have axis 2, while 65537 has axis 1.
    const int axis = static_cast<int>(constraint) & 15;
    // Leaves before anything is changed, so None keeps the present layout.
    if (axis < 1 || axis > 3) return;
    if (panel) panel->set_baseClipRegion({0, 0, W, H});
    if (axis == 1) {
        if (drag) drag->set_size({W, H + kDragMargin, 0});
        // With W = 640 and spacing 210, f = floor(430 / 2) = 215 and g = 320 - 215 = 105: the bar
        // goes to x = -105 and the tab object to x = -215, or to 0 for HorizontalCenter.
        const float f = std::floor((W - gap) / 2);
        const float g = std::floor(W / 2 - f);
        if (bar) {
            bar->transform()->set_localPosition({-g, 0, 0});
            bar->SetDimensions(rawWidth, 2);
        }
        tabGo->set_localPosition(constraint == Constraint::HorizontalCenter ? engine::Vector3{}
                                                                            : engine::Vector3{-f, 0, 0});
    } else if (axis == 2) {
        const float soft = panel ? panel->clipSoftness().y : 0;
        if (drag) drag->set_size({W + kDragMargin, H, 0});
        const float f = std::floor((H - gap) / 2);
        // With H = 800, spacing 210 and a softness of 4, f = 295 and l = ceil(812 / 2 - 295) =
        // 111. The softness and 2 units more count at both ends; without a panel the softness is
        // 0.
        const float l = std::ceil(((soft + 2) * 2 + H) / 2 - f);
        if (bar) {
            bar->transform()->set_localPosition({0, l, 0});
            bar->SetDimensions(2, rawHeight);
        }
        // Plain Vertical puts the tab object f above the centre, VerticalBottom the same distance
        // below it.
        engine::Vector3 at{0, f, 0};
        if (constraint == Constraint::VerticalBottom) at = {0, -f, 0};
        if (constraint == Constraint::VerticalCenter) at = {};
        tabGo->set_localPosition(at);
    } else if (drag) {
        // The map has no tab layout: the bar and the tab object stay where they are.
        drag->set_size({W, H + kDragMargin, 0});
    }
    // Must follow the changes above, so that the view works with the new clip region and tab
    // position.
    sv->SaveBasePosition();
    sv->RestrictWithinBounds(false);
}

}  // namespace quillon
