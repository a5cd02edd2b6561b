/*
 * Connects the toolkit to the engine: it registers the component classes and counts holders to
 * decide when the per-frame hooks are on. The first Retain adds the input and panel hooks to the
 * current player, and the last Release takes them off. The state is one static Frame, so each
 * Retain needs its matching Release.
 */
#include "toolkit/Toolkit.h"

#include "engine/Camera.h"
#include "engine/ComponentFactory.h"
#include "engine/Player.h"
#include "toolkit/BitmapFont.h"
#include "toolkit/Camera.h"
#include "toolkit/EventListener.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Root.h"
#include "toolkit/ScaleTween.h"
#include "toolkit/Slider.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"
#include "toolkit/TextInput.h"
#include "toolkit/Texture.h"
#include "toolkit/Toggle.h"
#include "toolkit/ToolkitAtlas.h"
#include "toolkit/ToolkitDrawCall.h"
#include "toolkit/TypewriterEffect.h"
#include "toolkit/WidgetContainer.h"

namespace toolkit {
namespace {

// The hook ids in input and refill belong to player and mean nothing without it.
struct Frame {
    int holders = 0;
    engine::Player* player = nullptr;  // the player the hooks are on
    int input = 0;
    int refill = 0;
    bool renderHandler = false;
};

Frame& F() {
    static Frame frame;
    return frame;
}

}  // namespace

void Toolkit::RegisterClasses() {
    using engine::ComponentFactory;
    ComponentFactory::Register<Root>();
    ComponentFactory::Register<Camera>();
    ComponentFactory::Register<Panel>();
    ComponentFactory::Register<ToolkitAtlas>();
    ComponentFactory::Register<Sprite>();
    ComponentFactory::Register<Texture>();
    ComponentFactory::Register<BitmapFont>();
    ComponentFactory::Register<Label>();
    ComponentFactory::Register<TypewriterEffect>();
    ComponentFactory::Register<Toggle>();
    ComponentFactory::Register<ProgressBar>();
    ComponentFactory::Register<Slider>();
    ComponentFactory::Register<TextInput>();
    ComponentFactory::Register<SpriteAnimation>();
    ComponentFactory::Register<ScaleTween>();
    ComponentFactory::Register<EventListener>();
    ComponentFactory::Register<WidgetContainer>();
}

void Toolkit::Retain() {
    Frame& f = F();
    // Kept apart from the holder count: Release leaves the render handler in place, so adding it
    // again with the next first holder would draw everything twice.
    if (!f.renderHandler) {
        // Once per process: renders of any camera draw the active draw calls on its layers.
        engine::Camera::AddRenderHandler([](engine::Camera& cam) { ToolkitDrawCall::RenderActive(cam); });
        f.renderHandler = true;
    }
    // Counts before it tests: going from 0 to 1 installs the hooks, from 1 to 2 only counts.
    if (f.holders++ > 0) return;
    f.player = engine::Player::Current();
    // The holder stays counted without a player. Hooks are then tried again only after the count
    // has returned to 0.
    if (!f.player) return;
    f.input = f.player->AddFrameHook(engine::FramePoint::BeforeUpdate, [] { Camera::ProcessInput(); });
    f.refill = f.player->AddFrameHook(engine::FramePoint::AfterLateUpdate, [] { Panel::UpdateAll(); });
}

void Toolkit::Release() {
    Frame& f = F();
    // A Release with no holder is ignored, which keeps the count from going below 0.
    if (f.holders <= 0 || --f.holders > 0) return;
    // The hooks are removed only while their player is still the current one. The stored pointer
    // is compared first and not used otherwise; after a change of player it is just forgotten.
    if (f.player && f.player == engine::Player::Current()) {
        f.player->RemoveFrameHook(f.input);
        f.player->RemoveFrameHook(f.refill);
    }
    f.player = nullptr;
    f.input = f.refill = 0;
}

}  // namespace toolkit
