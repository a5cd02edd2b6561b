/*
 * Plays an entrance in which a group of objects slides from offset starting points to their
 * resting places. Awake hides them and subscribes to the container's sticker; its callback records
 * both end points for each object and starts the show. A script can replay the show through the
 * static main pointer, using the recorded points. Each replay stops the running routine first.
 */
#include "puzzle/board/BallAnimationHandler.h"

#include "app/CoroutineTool.h"
#include "puzzle/board/PopSlide.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/StretchedSticker.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

// Does nothing when no handler is alive; either way the script gets no return values.
int ShowRabbitScript(lua_State*) {
    if (BallAnimationHandler* show = BallAnimationHandler::main) show->RestartShow();
    return 0;
}

}  // namespace

void BallAnimationHandler::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("ShowRabbit", ShowRabbitScript);
}

void BallAnimationHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("kRabbit", &BallAnimationHandler::kRabbit)
        .Field("kBallPos01", &BallAnimationHandler::kBallPos01)
        .Field("kBallPos02", &BallAnimationHandler::kBallPos02)
        .Field("kBallPos03", &BallAnimationHandler::kBallPos03)
        .Field("kBallPos04", &BallAnimationHandler::kBallPos04)
        .Field("kBallPos05", &BallAnimationHandler::kBallPos05)
        .Field("kBallPos06", &BallAnimationHandler::kBallPos06)
        .Field("kBallPos07", &BallAnimationHandler::kBallPos07)
        .Field("Container", &BallAnimationHandler::Container);
}

void BallAnimationHandler::Awake() {
    SetAllActive(false);
    if (engine::GameObject* container = Container.get()) {
        // Without a container no callback is subscribed, so the end points are not recorded.
        mSticker = container->GetComponent<StretchedSticker>();
        StretchedSticker::Subscribe(mSticker.get(), UICallback<>::Bind<&BallAnimationHandler::DoSticker>(this), true);
    }
    main = this;
}

void BallAnimationHandler::OnDestroy() {
    // An older instance going must not take the live one's place away.
    if (main == this) main = nullptr;
}

engine::GameObject* BallAnimationHandler::Object(size_t k) const {
    // The order is a contract: index k also selects the entry in pos and kOffsets, so a new member
    // needs its place in all three.
    static constexpr engine::Ref<engine::GameObject> BallAnimationHandler::*kMembers[kObjects] = {
        &BallAnimationHandler::kRabbit,     &BallAnimationHandler::kBallPos01, &BallAnimationHandler::kBallPos02,
        &BallAnimationHandler::kBallPos03, &BallAnimationHandler::kBallPos04, &BallAnimationHandler::kBallPos05,
        &BallAnimationHandler::kBallPos06, &BallAnimationHandler::kBallPos07};
    return (this->*kMembers[k]).get();
}

void BallAnimationHandler::SetAllActive(bool active) const {
    for (size_t k = 0; k < kObjects; ++k) {
        if (engine::GameObject* go = Object(k)) go->SetActive(active);
    }
}

void BallAnimationHandler::DoSticker() {
    for (size_t k = 0; k < kObjects; ++k) {
        const engine::GameObject* go = Object(k);
        if (!go) continue;
        // Slot 1 is the resting place as laid out now, slot 0 the start, shifted from it by the
        // object's offset.
        pos[k][1] = go->transform()->position();
        pos[k][0] = pos[k][1] + kOffsets[k];
    }
    RestartShow();
}

void BallAnimationHandler::RestartShow() {
    // Stopping first keeps two routines from driving the same objects when a replay comes during
    // the pause.
    StopCoroutine(kShowRabbit);
    StartCoroutine(kShowRabbit, ShowRabbit());
}

engine::Routine BallAnimationHandler::ShowRabbit() {
    // Hidden again here because on a replay the objects are still showing from the last run.
    SetAllActive(false);
    co_yield CoroutineTool::waitForSeconds_0_6;
    SetAllActive(true);
    for (size_t k = 0; k < kObjects; ++k) {
        if (engine::GameObject* go = Object(k)) ShowRabbitImpl(pos[k][0], pos[k][1], go);
    }
}

void BallAnimationHandler::ShowRabbitImpl(const engine::Vector3& from, const engine::Vector3& to,
                                          engine::GameObject* object) {
    if (!object) return;
    Vector3ArrayPath[0] = from;
    // The middle point is halfway, so the path is straight: from y = 4 to y = 0 it passes y = 2.
    // The array is refilled for each object, so Play has to take the points before it returns.
    Vector3ArrayPath[1] = (from + to) * 0.5f;
    Vector3ArrayPath[2] = to;
    PopSlide::Play(object->transform(), Vector3ArrayPath, kStartScale, kGrowSeconds, kSlideSpeed,
                   WidgetTweenExtension::ObjectKey(object), false);
}

}  // namespace quillon
