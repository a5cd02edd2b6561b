/*
 * Turns two corner markers into a stored width and height, and gives scripts random points on the
 * horizontal edges of that area. Awake publishes the component in `main` and hands DoSticker to
 * the sticker on Container as a callback. DoSticker measures the markers and hides them; the
 * script functions then reach the stored sizes through `main`, so they serve whichever area woke
 * last.
 */
#include "puzzle/board/BlockFlowHandler.h"

#include <cmath>
#include <cstdlib>

#include "app/FWDebugUtil.h"
#include "engine/Random.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/StretchedSticker.h"

namespace quillon {
namespace {

// Logged once until a flow area wakes again, not at every call: scripts may ask every frame.
bool sMissingLogged = false;

// The edge getter is a template argument, so each instantiation is a plain function with no
// captured state and both script functions share the same checks.
template <engine::Vector2 (BlockFlowHandler::*Edge)() const>
int PushEdge(lua_State*) {
    const BlockFlowHandler* area = BlockFlowHandler::main;
    if (!area || !area->HasMarkers()) {
        if (!sMissingLogged) {
            FWDebugUtil::LogWarning("[BlockFlowHandler] no flow area with its two markers: the point is nil");
            sMissingLogged = true;
        }
        return LuaRgsHelper::PutNil();
    }
    const engine::Vector2 p = (area->*Edge)();
    LuaRgsHelper::Put<float>(p.x);
    LuaRgsHelper::Put<float>(p.y);
    // The count must match the values pushed: the script receives x and y as two separate results,
    // not as a table.
    return 2;
}

}  // namespace

void BlockFlowHandler::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("GetTopPosition", PushEdge<&BlockFlowHandler::GetTopPosition>);
    LuaRgsHelper::FunctionX("GetBottomPosition", PushEdge<&BlockFlowHandler::GetBottomPosition>);
}

void BlockFlowHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("topPosition", &BlockFlowHandler::topPosition)
        .Field("bottomPosition", &BlockFlowHandler::bottomPosition)
        .Field("Container", &BlockFlowHandler::Container);
}

void BlockFlowHandler::Awake() {
    main = this;
    sMissingLogged = false;
    mTrans = transform();
    engine::GameObject* container = Container.get();
    mSticker = container ? container->GetComponent<StretchedSticker>() : nullptr;
    // Measured only after the sticker's next measure, even when it has measured already.
    if (StretchedSticker* sticker = mSticker.get()) {
        sticker->AddOnAfterStretched(UICallback<>::Bind<&BlockFlowHandler::DoSticker>(this), sticker->runOnlyOnce);
    }
}

void BlockFlowHandler::OnDestroy() {
    // A newer area may have taken `main` already; the check keeps the end of an older one from
    // clearing it.
    if (main == this) main = nullptr;
}

void BlockFlowHandler::DoSticker() {
    engine::GameObject* container = Container.get();
    if (!mSticker && container) mSticker = container->GetComponent<StretchedSticker>();
    if (!container || !mSticker) return;
    engine::GameObject* top = topPosition.get();
    engine::GameObject* bottom = bottomPosition.get();
    if (!top || !bottom) {
        FWDebugUtil::LogWarning("[BlockFlowHandler] {0} lacks a marker: the area is not measured", gameObject()->name());
        return;
    }
    const engine::Vector3 t = mTrans->InverseTransformPoint(top->transform()->position());
    const engine::Vector3 b = mTrans->InverseTransformPoint(bottom->transform()->position());
    // The rounding works on the signed difference, so 300.4 becomes 301 but -300.4 becomes -300.
    // The absolute value comes last and makes the size independent of which marker lies further
    // left.
    mRawWidth = std::abs(StickerUnits(std::ceil(t.x - b.x)));
    const int32_t h = std::abs(StickerUnits(std::ceil(t.y - b.y)));
    // Makes an odd height even, 301 to 302, so that half of it is exact and the edges lie at -151
    // and 151. The width is not adjusted.
    mRawHeight = h + h % 2;
    top->SetActive(false);
    bottom->SetActive(false);
}

float BlockFlowHandler::RandomX() const {
    // Integer division drops the odd unit: a width of 301 gives a range of -150 to 150.
    const float w2 = static_cast<float>(mRawWidth / 2);
    return engine::Random::Range(-w2, w2);
}

engine::Vector2 BlockFlowHandler::GetTopPosition() const {
    return {RandomX(), -static_cast<float>(mRawHeight / 2)};
}

engine::Vector2 BlockFlowHandler::GetBottomPosition() const {
    return {RandomX(), static_cast<float>(mRawHeight / 2)};
}

}  // namespace quillon
