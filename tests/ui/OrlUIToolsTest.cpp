// The small UI tools: activation, raw files under the persistent data folder (and the
// names that would leave it), child lookups by path, the layer numbers, render sorting
// behind or in front of a widget, and the script listener's ownership of functions.
#include "ui/OrlUITools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "bridge/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "toolkit/Texture.h"
#include "ui/LayerManager.h"
#include "ui/LazyTexture.h"
#include "ui/OrlUIPrefs.h"
#include "ui/ScriptListener.h"
#include "ui/SortedBehavior.h"

namespace {

using engine::GameObject;
using quillon::OrlUITools;
using quillon::SortedBehavior;

// Adds builders for object trees and raw file contents to the widget fixture. The render sorting
// tests below derive from it too.
class OrlUIToolsTest : public uitest::WidgetTest {
protected:
    // The flag sets only the object's own state. An object created active under an inactive parent
    // is still not active in the hierarchy.
    GameObject* Child(const char* name, GameObject* parent, bool active = true) {
        GameObject* go = GameObject::Create(name, parent);
        go->SetActive(active);
        return go;
    }
    std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
};

TEST_F(OrlUIToolsTest, ActivationInCompatibilityModeStopsAtTheFirstLevelWithAnActiveChild) {
    GameObject* top = Child("top", nullptr, false);
    GameObject* a = Child("a", top, false);
    GameObject* a1 = Child("a1", a, false);
    GameObject* b = Child("b", top, false);
    GameObject* b1 = Child("b1", b, true);
    GameObject* b1x = Child("b1x", b1, false);
    GameObject* b2 = Child("b2", b, false);
    // Neither a nor b is active, so both are switched on and the walk goes on into each. Under a
    // it switches on a1. Under b it finds b1 already active and stops there, leaving b2 and b1x as
    // they were.
    OrlUITools::Activate(top->transform(), true);
    for (GameObject* on : {top, a, a1, b, b1}) EXPECT_TRUE(on->activeSelf()) << on->name();
    for (GameObject* off : {b1x, b2}) EXPECT_FALSE(off->activeSelf()) << off->name() << ": b already had an active child";

    // Switching off touches top alone. The flags below it survive, so switching top on again
    // brings back the same picture.
    OrlUITools::SetActive(top, false);
    EXPECT_FALSE(top->activeSelf());
    for (GameObject* kept : {a, a1, b, b1}) EXPECT_TRUE(kept->activeSelf()) << kept->name();
    // The flag of a is still on, but GetActive also takes the parents into account, and top is
    // off.
    EXPECT_FALSE(OrlUITools::GetActive(a));
    EXPECT_FALSE(OrlUITools::GetActive(nullptr));
    OrlUITools::Activate(top->transform());
    EXPECT_TRUE(OrlUITools::GetActive(b1));
}

TEST_F(OrlUIToolsTest, FilesStayInsideThePersistentFolder) {
    // Drops whatever the setup logged, so the check for an empty log below covers only these
    // calls.
    log.Clear();
    // Saving no data means deleting. A file that is already gone counts as success, and no file is
    // created by the attempt.
    EXPECT_TRUE(OrlUITools::Save("missing", std::nullopt)) << "nothing to delete";
    EXPECT_FALSE(std::filesystem::exists(persistent() / "missing"));
    const std::vector<uint8_t> data = Bytes("abc");
    ASSERT_TRUE(OrlUITools::Save("x", data));
    EXPECT_EQ(OrlUITools::Load("x"), data);
    EXPECT_TRUE(OrlUITools::Save("x", std::nullopt));
    EXPECT_FALSE(OrlUITools::Load("x")) << "deleted";
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    contenttest::WriteText(root / "outside", "keep");
    // The names include one that climbs out directly, an absolute path, one with a backslash, and
    // one that climbs out by way of a subfolder: "sub/../../outside" comes down to "../outside".
    for (const char* name : {"../outside", "/x", "a\\b", "", "sub/../../outside"}) {
        SCOPED_TRACE(name);
        log.Clear();
        EXPECT_FALSE(OrlUITools::Save(name, data));
        EXPECT_FALSE(OrlUITools::Save(name, std::nullopt));
        EXPECT_FALSE(OrlUITools::Load(name));
        // Writing, deleting and loading each refuse the name on their own, which makes three log
        // lines per name.
        EXPECT_EQ(log.Count("refused the file name"), 3) << log.Dump();
    }
    // The explicit length keeps the zero byte inside the name. Built from the bare literal, the
    // string would end after "x" and be a valid name.
    EXPECT_FALSE(OrlUITools::Save(std::string("x\0y", 3), data));
    EXPECT_EQ(contenttest::ReadText(root / "outside"), "keep");

    // A folder where the file should be: neither written nor deleted, and said so.
    std::filesystem::create_directories(persistent() / "taken");
    log.Clear();
    EXPECT_FALSE(OrlUITools::Save("taken", data));
    // The folder is empty, and std::filesystem::remove would delete an empty folder, so the delete
    // path has to tell folders from files itself.
    EXPECT_FALSE(OrlUITools::Save("taken", std::nullopt));
    EXPECT_EQ(log.Count("OrlUITools.Save: cannot"), 2) << log.Dump();
    EXPECT_TRUE(std::filesystem::is_directory(persistent() / "taken"));
}

TEST_F(OrlUIToolsTest, PrefsFindWidgetsByPath) {
    GameObject* top = Child("top", panel->gameObject());
    GameObject* icon = Child("icon", Child("row", top));
    auto* lazy = icon->AddComponent<quillon::LazyTexture>();
    // The path starts below the given object, so "row/icon" does not name top.
    EXPECT_EQ(quillon::OrlUIPrefs::FindCallLazySprite(top, "row/icon"), lazy);
    EXPECT_EQ(quillon::OrlUIPrefs::GO_FindCall_X(top, "row/icon"), icon);
    // The object exists but carries only a LazyTexture. A missing component gives null just as a
    // missing path or a null root does.
    EXPECT_EQ(quillon::OrlUIPrefs::FindCallSprite(top, "row/icon"), nullptr) << "no sprite there";
    EXPECT_EQ(quillon::OrlUIPrefs::FindCallLazySprite(top, "row/none"), nullptr);
    EXPECT_EQ(quillon::OrlUIPrefs::FindCallLazySprite(nullptr, "row/icon"), nullptr);
}

TEST_F(OrlUIToolsTest, LayersTheProjectDoesNotDefineAreMinusOne) {
    EXPECT_EQ(quillon::LayerManager::UI(), 5);
    EXPECT_EQ(quillon::LayerManager::Default(), 0);
    // Since 0 is the default layer, an undefined one needs a value of its own and cannot be
    // mistaken for it.
    EXPECT_EQ(quillon::LayerManager::Map(), -1);
    EXPECT_EQ(quillon::LayerManager::Shadow(), -1);
}

// Render sorting against a widget drawn at render queue 3005.
class SortedBehaviorTest : public OrlUIToolsTest {
protected:
    // Pins the panel's starting render queue, so the tests can expect fixed numbers instead of
    // whatever the panel would assign.
    void SetUp() override {
        OrlUIToolsTest::SetUp();
        panel->set_renderQueue(toolkit::RenderQueue::StartAt);
        panel->set_startingRenderQueue(3005);
        widget = GameObject::Create("widget", panel->gameObject())->AddComponent<toolkit::Texture>();
        widget->set_mainTexture(uitest::MakeTexture("picture", 8, 8));
    }
    engine::Material* Material() {
        // Each renderer gets a new material, so a queue written to one cannot show up in another.
        return engine::Object::Create<engine::Material>("fx", "Unlit/Transparent Colored");
    }
    engine::MeshRenderer* Renderer(GameObject* go) {
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->set_sharedMaterial(Material());
        return r;
    }
    // The fields are filled in right after AddComponent and before the test runs a frame, so the
    // first update already sees them. A fixedRQ of 0 means that the queue follows the widget.
    SortedBehavior* Sorted(GameObject* go, int adjust, int fixedRQ = 0) {
        auto* s = go->AddComponent<SortedBehavior>();
        s->widgetInFrontOrder = widget;
        s->adjust = adjust;
        s->fixedRQ = fixedRQ;
        return s;
    }
    toolkit::Texture* widget = nullptr;
};

TEST_F(SortedBehaviorTest, RenderersFollowTheWidgetsDrawCall) {
    // Covers both sides of the widget: -1 gives queue 3004, behind it, and 1 gives 3006, in front.
    for (int adjust : {-1, 1}) {
        SCOPED_TRACE(adjust);
        GameObject* fx = Child("fx", panel->gameObject());
        engine::Material* shared = Renderer(fx)->sharedMaterial();
        GameObject* child = Child("spark", fx);
        engine::MeshRenderer* childRenderer = Renderer(child);
        // Remembered before any frame runs, while it is still the material the renderer was given.
        // Afterwards the child is expected to use a copy.
        const engine::Material* childShared = childRenderer->sharedMaterial();
        Sorted(fx, adjust)->includedChildren = true;
        Frames(3);
        // The sorter takes its number from the widget's draw call, so the test stops here if the
        // panel has not produced one.
        ASSERT_NE(widget->drawCall(), nullptr);
        ASSERT_EQ(widget->drawCall()->renderQueue(), 3005);
        EXPECT_EQ(shared->renderQueue(), 3005 + adjust) << "the shared material itself";
        EXPECT_EQ(childRenderer->material()->renderQueue(), 3005 + adjust) << "a private copy for a child";
        EXPECT_NE(childRenderer->material(), childShared);
        EXPECT_NE(childShared->renderQueue(), 3005 + adjust) << "the child's shared material is left alone";
        // Removes the object at once, so the next round starts without the previous renderers.
        engine::Object::DestroyImmediate(fx);
    }
}

TEST_F(SortedBehaviorTest, AFixedQueueIsWrittenOnceWhileItStays) {
    GameObject* fx = Child("fx", panel->gameObject());
    engine::Material* m = Renderer(fx)->sharedMaterial();
    // A fixed queue replaces the whole calculation: the result is 3100, neither 3004 from the
    // widget nor 3099 with the adjustment added.
    SortedBehavior* s = Sorted(fx, -1, 3100);
    Frames(2);
    EXPECT_EQ(m->renderQueue(), 3100);
    // An outside change shows whether the component writes again. It compares fixedRQ with what it
    // last applied, not with the material, so 2000 stays until fixedRQ itself changes.
    m->set_renderQueue(2000);
    Frames(2);
    EXPECT_EQ(m->renderQueue(), 2000) << "not written again";
    s->fixedRQ = 3200;
    Frames();
    EXPECT_EQ(m->renderQueue(), 3200);
}

TEST_F(SortedBehaviorTest, ParticleLayerChoosesTheChildRenderers) {
    // Each row picks the renderers out of the same tree: top, a, a1 and the inactive b carry one,
    // c carries none. Layer 1 takes the whole tree including top, and 0 takes nothing. Without
    // includeInactive, b drops out.
    struct Case {
        int particleLayer;
        bool includeInactive;
        std::vector<std::string> collected;
    } cases[] = {
        {-1, true, {"a1", "b"}},  // the leaves; "c" has no renderer
        {2, true, {"a", "a1"}},   // under the first child, that child included
        {1, true, {"top", "a", "a1", "b"}},
        {1, false, {"top", "a", "a1"}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particleLayer);
        GameObject* top = Child("top", panel->gameObject());
        Renderer(top);
        GameObject* a = Child("a", top);
        Renderer(a);
        Renderer(Child("a1", a));
        Renderer(Child("b", top, false));
        Child("c", top);
        SortedBehavior* s = Sorted(top, -1);
        s->includedChildren = true;
        s->particleLayer = c.particleLayer;
        s->includeInactive = c.includeInactive;
        Frames();
        std::vector<std::string> names;
        for (const auto& r : s->childRenderers()) names.push_back(r->gameObject()->name());
        // Both lists are sorted, because the test settles which renderers are collected and not
        // their order.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.collected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        engine::Object::DestroyImmediate(top);
    }
}

TEST_F(OrlUIToolsTest, TheScriptListenerOwnsItsFunctions) {
    std::shared_ptr<bridge::ScriptState> state = bridge::ScriptState::Create();
    auto function = [&state] { return uitest::NewScriptFunction(state); };
    using quillon::ScriptListener;
    using quillon::UIScriptHandler;
    GameObject* button = Child("button", panel->gameObject());
    const quillon::ScriptFunctionPtr up = function();
    // Bind takes over the function even when it has no use for it, so the caller must not go on
    // using it after the call.
    ScriptListener::Bind(button, UIScriptHandler::OnPointerUp, up);
    EXPECT_TRUE(up->IsDisposed()) << "nothing sends pointer up";
    EXPECT_EQ(button->GetComponent<ScriptListener>(), nullptr) << "bound nothing";

    const quillon::ScriptFunctionPtr first = function(), second = function();
    ScriptListener::Bind(button, UIScriptHandler::OnClick, first);
    // Binding the same handler again replaces the function and disposes the old one. The listener
    // component is reused.
    ScriptListener::Bind(button, UIScriptHandler::OnClick, second);
    ScriptListener* listener = button->GetComponent<ScriptListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_FALSE(second->IsDisposed());
    EXPECT_TRUE(listener->onClick);
    ScriptListener::Bind(button, UIScriptHandler::OnClick, nullptr);
    EXPECT_TRUE(second->IsDisposed());
    EXPECT_FALSE(listener->onClick) << "none unbinds";

    const quillon::ScriptFunctionPtr tooltip = function();
    ScriptListener::Bind(button, UIScriptHandler::OnTooltip, tooltip);
    // Destroying the object ends the listener too, so the listener pointer above must not be used
    // from here on.
    engine::Object::DestroyImmediate(button);
    EXPECT_TRUE(tooltip->IsDisposed()) << "released at destruction";
    EXPECT_EQ(quillon::UIScriptHandlerFromName("OnDragDropRelease"), UIScriptHandler::OnDragDropRelease);
    // Handler names compare exactly: "OnClick" exists, but another spelling of its case gives no
    // handler.
    EXPECT_FALSE(quillon::UIScriptHandlerFromName("onclick"));
    // Closed last, when the listener has already disposed all four functions made from this state.
    state->Close();
}

}  // namespace
