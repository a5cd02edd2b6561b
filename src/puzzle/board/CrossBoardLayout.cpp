// The board's layout on the measured screen and its set-up on creation.
#include <cmath>
#include <limits>

#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "toolkit/Panel.h"
#include "ui/StretchedSticker.h"
#include "ui/UICallback.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace quillon {
namespace {

// Whole numbers of board units, saturated so that no absurd marker is an undefined
// conversion.
int32_t Whole(double v) {
    // NaN is the one value that differs from itself. It must be caught here, because fmin and fmax
    // prefer the other operand and would turn it into 1000000000.
    if (!(v == v)) return 0;
    // The limit lies well inside the range of int32_t, which leaves room for the small additions
    // that follow, such as rounding up to even.
    constexpr double kLimit = 1e9;
    return static_cast<int32_t>(std::fmax(-kLimit, std::fmin(kLimit, v)));
}
int32_t CeilInt(double v) { return Whole(std::ceil(v)); }
int32_t FloorInt(double v) { return Whole(std::floor(v)); }
// Halves go to the even number.
int32_t RoundEven(double v) { return Whole(std::nearbyint(v)); }
// The lowest bit is 1 for negative odd numbers too, so both helpers work below zero: -3 is lowered
// to -4 and raised to -2.
int32_t LowerToEven(int32_t v) { return v - (v & 1); }
int32_t RaiseToEven(int32_t v) { return v + (v & 1); }

constexpr int32_t kShooterRise = 80;  // units above the free cell pitches of the shooter zone
constexpr int32_t kAreaInset = 4;     // draw area height less the draw height
constexpr int32_t kAreaLift = 2;      // draw area bottom above the bottom marker
constexpr int32_t kPitchInset = 4;    // cell pitch less the sprite size

}  // namespace

void CrossBoard::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("bottomPosition", &CrossBoard::bottomPosition)
        .Field("topPosition", &CrossBoard::topPosition)
        .Field("leftPosition", &CrossBoard::leftPosition)
        .Field("Container", &CrossBoard::Container)
        .Field("TopSticker", &CrossBoard::TopSticker)
        .Field("drawBoard", &CrossBoard::drawBoard)
        .Field("editorBoard", &CrossBoard::editorBoard);
}

void CrossBoard::Awake() {
    // These references must be filled before the subscription below, which may run DoSticker at
    // once; that method reads mEditControl and mScroll.
    mTrans = transform();
    mEditControl = editorBoard ? editorBoard->GetComponent<toolkit::Widget>() : nullptr;
    mScroll = GetComponent<VexUIScrollObjects>();
    StretchedSticker* sticker = Container ? Container->GetComponent<StretchedSticker>() : nullptr;
    // At once when the screen was measured, else after the measure (once when the
    // sticker measures only once).
    StretchedSticker::Subscribe(sticker, UICallback<>::Bind<&CrossBoard::DoSticker>(this), true);
}

void CrossBoard::DoSticker() {
    if (!mSticker && Container) mSticker = Container->GetComponent<StretchedSticker>();
    engine::GameObject* container = Container.get();
    StretchedSticker* sticker = mSticker.get();
    // The checks here and below come before any layout value is written, so a missing object
    // leaves the previous layout whole instead of half changed.
    if (!container || !sticker) return;
    const int32_t w = RoundEven(static_cast<double>(container->transform()->localScale().x) * sticker->rawWidth());
    if (!mEditControl) return;
    engine::GameObject* topMarker = topPosition.get();
    engine::GameObject* bottomMarker = bottomPosition.get();
    if (!topMarker || !bottomMarker) return;

    // The markers are measured in the space of the board's parent, the same space in which the
    // board's own local position is set further down.
    const engine::Transform* parent = transform()->parent();
    const auto localY = [parent](const engine::GameObject* marker) -> double {
        const engine::Vector3 world = marker->transform()->position();
        return parent ? parent->InverseTransformPoint(world).y : world.y;
    };
    const double top = localY(topMarker);
    const double bottom = localY(bottomMarker);
    const int32_t h = CeilInt(top - bottom);

    // Even sizes make the halves whole numbers. With the top at 500.5 and the bottom at -300.2, h
    // is 801, the height 802, and mDrawTop3 is 500 - 401 = 99, raised to 100.
    mDrawWidth = LowerToEven(w);
    mDrawHeight = RaiseToEven(h);
    mDrawTop3 = RaiseToEven(FloorInt(top) - mDrawHeight / 2);
    // The cell pitch is rounded up and then made even: 720 units over 11 columns would be 65.45,
    // so the pitch is 66 and the sprite size 62.
    const int32_t t = RaiseToEven(CeilInt(mDrawWidth / static_cast<double>(kBoardWidth)));
    BubblesFooter::PixelSizeF = BubblesFooter::k_PixelSizeF = static_cast<float>(t);
    BubblesFooter::PixelF = BubblesFooter::k_PixelF = static_cast<float>(t - kPitchInset);
    // Half a pitch above the bottom marker, counted from mDrawTop3. With the numbers above, -300.2
    // + 33 - 100 rounds up to -367, and the board is placed at -368.
    const int32_t v = CeilInt(bottom + t / 2 - mDrawTop3);

    mDrawParentOrigPosition = {0, static_cast<float>(mDrawTop3), 0};
    mDrawOrigOffset = {0, kDrawOrigOffsetY, 0};
    if (TopSticker) TopSticker->transform()->set_localPosition(mDrawParentOrigPosition);
    transform()->set_localPosition({0, static_cast<float>(LowerToEven(v)), 0});

    // The area's lower edge is also counted from mDrawTop3: -300.2 - 100 rounds up to -400, and
    // the lift makes it -398. With a height of 798 the area then ends at 400.
    const int32_t f = CeilInt(bottom - mDrawTop3);
    mDrawArea = {-mDrawWidth / 2, f + (f & 1) + kAreaLift, mDrawWidth, mDrawHeight - kAreaInset};
    // This leaves the shooter zone free at the bottom of the area. GetGridAreaY and GetBoardAreaY
    // count their rows from this height, so it must be set before they are asked.
    mDrawFirstY = LowerToEven((t - kPitchInset) * BubblesFooter::rows + mDrawArea.yMin() + kShooterRise);
    if (leftPosition) leftPosition->transform()->set_localPosition({static_cast<float>(mDrawWidth / 2 - t / 2), 0, 0});

    // The scroll parts are optional. The clip region is set before the base position is saved, and
    // the position is saved before restricting can move the view.
    if (VexUIScrollObjects* scroll = mScroll.get()) {
        scroll->Init();
        if (VexUIScrollView* view = scroll->scrollView()) {
            if (toolkit::Panel* panel = view->panel()) {
                panel->set_baseClipRegion({0, 0, static_cast<float>(mDrawWidth), static_cast<float>(mDrawHeight)});
            }
            view->SaveBasePosition();
            view->RestrictWithinBounds(false);
        }
    }
    // The markers are hidden last, after both positions have been read.
    topMarker->SetActive(false);
    bottomMarker->SetActive(false);
}

}  // namespace quillon
