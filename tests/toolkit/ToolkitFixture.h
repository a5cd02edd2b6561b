// A UI as screens build it (testsupport::UiScene). An atlas with a 100 × 100 texture
// holds the test sprites.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Texture2D.h"
#include "support/UiScene.h"
#include "toolkit/Camera.h"
#include "toolkit/EventListener.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "toolkit/Sprite.h"
#include "toolkit/ToolkitAtlas.h"

namespace toolkittest {

// Builds the raw form in memory, a header followed by 4 bytes per pixel, all zero since only the
// size matters to the tests. Width and height must fit in 16 bits, because the header stores them
// that way.
inline engine::Texture2D* MakeTexture(const char* name, int w, int h) {
    std::vector<uint8_t> raw(engine::Texture2D::kRawHeaderSize + static_cast<size_t>(w * h * 4));
    engine::RawTextureHeader header;
    header.width = static_cast<uint16_t>(w);
    header.height = static_cast<uint16_t>(h);
    engine::Texture2D::EncodeRawHeader(header, raw.data());
    return engine::Texture2D::CreateFromRaw(name, raw);
}

// Base of the toolkit tests. The scene is a protected base, so tests reach its panel and cameras
// directly, next to the atlas made here.
class ToolkitTest : public ::testing::Test, protected testsupport::UiScene {
protected:
    void SetUp() override {
        // Has to come first: it builds the scene that uiRoot, and later AddSprite through the
        // panel, refer to.
        BuildUi();
        root = uiRoot;

        texture = MakeTexture("atlas", 100, 100);
        material = engine::Object::Create<engine::Material>("atlas", "Unlit/Transparent Colored");
        material->set_mainTexture(texture);
        atlas = engine::GameObject::Create("Atlas")->AddComponent<toolkit::ToolkitAtlas>();
        atlas->set_material(material);
        // Both sprites live in one atlas and so share one material, which lets widgets using
        // either of them end up in the same draw call.
        atlas->AddSprite({"box", 0, 0, 30, 30});
        atlas->AddSprite({"frame", 0, 40, 40, 40, 10, 10, 10, 10});
    }

    // Without a parent the sprite goes under the scene's main panel. Depth is left alone, so
    // sprites made this way keep their order of creation until a test sets one.
    toolkit::Sprite* AddSprite(const char* name, const char* sprite, int w, int h,
                               engine::GameObject* parent = nullptr) {
        auto* s = engine::GameObject::Create(name, parent ? parent : panel->gameObject())->AddComponent<toolkit::Sprite>();
        s->set_atlas(atlas);
        s->set_spriteName(sprite);
        s->SetDimensions(w, h);
        return s;
    }

    // A sprite with a box collider of its size and a listener that logs its notifications.
    toolkit::Sprite* AddButton(const char* name, int w, int h, engine::Vector3 at, std::vector<std::string>& log,
                               engine::GameObject* parent = nullptr) {
        toolkit::Sprite* s = AddSprite(name, "box", w, h, parent);
        s->transform()->set_localPosition(at);
        // Touches and the mouse find objects by collider, so a sprite without one, as AddSprite
        // leaves it, is not hit.
        s->gameObject()->AddComponent<engine::BoxCollider>()->set_size(
            {static_cast<float>(w), static_cast<float>(h), 0});
        Listen(s->gameObject(), log);
        return s;
    }

    static void Listen(engine::GameObject* go, std::vector<std::string>& log) {
        auto* l = toolkit::EventListener::Get(go);
        // The callbacks hold a pointer to the log, not a copy, so the log has to outlive any
        // notification the object can still receive. The helper itself is copied into each
        // callback and may go when Listen returns.
        std::vector<std::string>* out = &log;
        auto say = [out](engine::GameObject* g, const std::string& what) { out->push_back(g->name() + " " + what); };
        l->onPress = [say](engine::GameObject* g, bool p) { say(g, p ? "press" : "release"); };
        l->onClick = [say](engine::GameObject* g) { say(g, "click"); };
        l->onDragStart = [say](engine::GameObject* g) { say(g, "drag start"); };
        l->onDrag = [say](engine::GameObject* g, engine::Vector2 d) {
            // Rounds instead of cutting off, so a delta that comes out as 19.999 still logs as 20.
            say(g, "drag " + std::to_string(std::lround(d.x)) + "," + std::to_string(std::lround(d.y)));
        };
        l->onDragEnd = [say](engine::GameObject* g) { say(g, "drag end"); };
        // The receiver is named first and the dropped object last, as in "target drop item"; a
        // null object leaves the name empty.
        l->onDrop = [say](engine::GameObject* g, engine::GameObject* d) { say(g, "drop " + (d ? d->name() : "")); };
        l->onDragOver = [say](engine::GameObject* g, engine::GameObject*) { say(g, "drag over"); };
        l->onDragOut = [say](engine::GameObject* g, engine::GameObject*) { say(g, "drag out"); };
        l->onHover = [say](engine::GameObject* g, bool h) { say(g, h ? "hover" : "unhover"); };
        l->onSelect = [say](engine::GameObject* g, bool s) { say(g, s ? "select" : "deselect"); };
        l->onScroll = [say](engine::GameObject* g, float d) { say(g, "scroll " + std::to_string(static_cast<int>(d))); };
        l->onTooltip = [say](engine::GameObject* g, bool s) { say(g, s ? "tooltip" : "tooltip off"); };
    }

    engine::Vector2 Screen(float x, float y) const { return ScreenOf(x, y); }

    // Each frame lasts a fixed 0.02 s, so timed expectations can be counted in frames: 50 make one
    // second.
    void Step(int frames = 1) { player.StepFrames(frames, 0.02f); }

    engine::Player player;
    toolkit::Root* root = nullptr;
    engine::Texture2D* texture = nullptr;
    engine::Material* material = nullptr;
    toolkit::ToolkitAtlas* atlas = nullptr;
};

}  // namespace toolkittest
