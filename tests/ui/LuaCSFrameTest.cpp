/*
 * Checks frames that tie a Lua module to a tree of UI panels: panel depths, moves to the front and
 * back, and the objects handed to Lua when a frame loads. The tests build a frame from a template
 * or by hand, drive it through its public calls, then read back depths, positions, the log or the
 * module's Lua table. The depth record behind a frame comes from a shared pool and returns there
 * when the frame is destroyed. Variables have to be filled in before the object first becomes
 * active, because loading publishes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/Camera.h"
#include "support/LogCapture.h"
#include "toolkit/Camera.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "toolkit/Slider.h"
#include "toolkit/TextInput.h"
#include "toolkit/Toggle.h"
#include "ui/FrameStrataInt.h"
#include "ui/LazyTexture.h"
#include "ui/LuaCSFrame.h"
#include "ui/OrlUI2DParent.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::FrameStrataInt;
using quillon::LuaCSFrame;
using quillon::LuaVariable;
using quillon::OrlUI2DParent;
using quillon::UIScriptObject;

class LuaCSFrameTest : public UITest {
protected:
    // The panels under the frame, in the order the record lists them.
    static std::vector<int> Depths(const LuaCSFrame* f) {
        std::vector<int> out;
        // Only panels in the record show up here, so a panel added to the frame later stays out of
        // the compared lists.
        for (const auto& p : f->mStrata->arrayPanel) out.push_back(p->depth());
        return out;
    }
    // The value the frame loaded last published under `name`: an engine object or null.
    engine::Object* Published(const std::string& name) {
        // The name is spliced into Lua source, so it must be a plain Lua identifier such as
        // u_label.
        const std::string code = "return frame.loaded." + name;
        EXPECT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=published"), 0);
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
        engine::Object* o = lua_isnil(L, -1) ? nullptr : quillon::LuaRgsHelper::GetVarObject(lua_gettop(L)).EngineObject();
        // A null pointer alone is ambiguous: it can come from nil or from a value that holds no
        // engine object. Only nil passes.
        EXPECT_TRUE(o || lua_isnil(L, -1)) << name << " is neither nil nor an object";
        // Clears the whole stack, so repeated calls from a loop leave nothing behind.
        lua_settop(L, 0);
        return o;
    }
};

TEST_F(LuaCSFrameTest, PanelsStackByStrataAuthoredDepthAndLevel) {
    LuaCSFrame* f = OrlUI2DParent::GetOrCreateFrame("F", FrameTemplate("frame", {0, 1, 5}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Depths(f), (std::vector<int>{0, 1, 5})) << "authored depths until a strata is set";
    EXPECT_EQ(f->GetFrameStrata(), 0);
    // Depth is strata plus level plus authored depth: the last panel gets 500 + 2 + 5 = 507.
    f->SetFrameStrata(500);
    f->SetFrameLevel(2);
    EXPECT_EQ(Depths(f), (std::vector<int>{502, 503, 507}));
    EXPECT_EQ(f->GetFrameStrata(), 500);
    EXPECT_EQ(f->GetFrameLevel(), 2);

    f->SetFrameStrata(300);
    // The direct write marks the panel: applying strata 300 again would turn 42 back into 300 + 2
    // + 0 = 302.
    f->mStrata->arrayPanel[0]->set_depth(42);
    f->SetFrameStrata(300);
    EXPECT_EQ(Depths(f), (std::vector<int>{42, 303, 307})) << "the same strata again re-applies nothing";

    auto* later = GameObject::Create("later", f->gameObject())->AddComponent<toolkit::Panel>();
    later->set_depth(9);
    // The first panel goes from 42 to 300 + 0 + 0, so the authored depths are remembered, not read
    // back from the panels.
    f->SetFrameLevel(0);
    EXPECT_EQ(later->depth(), 9) << "a panel added after creation is not re-layered";
    EXPECT_EQ(Depths(f), (std::vector<int>{300, 301, 305}));

    // The raw pointer stays valid after the frame gives up the record, because the pool then owns
    // it.
    const FrameStrataInt* record = f->mStrata.get();
    f->DOFadeInDestroy();
    EXPECT_EQ(FrameStrataInt::cachedItems().back().get(), record);
    EXPECT_TRUE(record->arrayPanel.empty());
    EXPECT_EQ(record->frameStrata(), 0);
    // Without a record the setters change nothing, and the getters answer 1 for the strata and 0
    // for the level.
    f->SetFrameStrata(600);
    f->SetFrameLevel(4);
    EXPECT_EQ(f->GetFrameStrata(), 1);
    EXPECT_EQ(f->GetFrameLevel(), 0);
    EXPECT_EQ(later->depth(), 9);
    EXPECT_EQ(FrameStrataInt::GetStrata().get(), record) << "records come back last in, first out";
}

TEST_F(LuaCSFrameTest, FrontAndBackMoveAlongTheCameraAxisByTheActiveHeight) {
    // No UI root and no UI camera: an active height of 640, a far clip of 1000.
    GameObject* copy = FrameTemplate()->Instantiate();
    copy->transform()->set_localPosition({10, 20, 0});
    auto* f = copy->GetComponent<LuaCSFrame>();
    // The argument counts steps of half the active height: 1 * 640 / 2 = 320.
    f->BringToFront(1);
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(0, 0, 320)) << "the first move drops the placement";
    EXPECT_EQ(f->GetFadeTime(), LuaCSFrame::kInFront);
    // The result fits half the height times the far clip plus one: 320 * 1001 = 320320.
    f->BringToBack();
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(0, 0, 320320));

    GameObject* menu = GameObject::Create("Menu");
    menu->AddComponent<toolkit::Root>()->manualHeight = 1280;
    GameObject* eye = GameObject::Create("Camera", menu);
    eye->AddComponent<engine::Camera>()->set_farClipPlane(1000);
    OrlUI2DParent::ParentCanvas = menu;
    OrlUI2DParent::UICamera = eye->AddComponent<toolkit::Camera>();
    quillon::qv_gameware::SetDeviceClock(kNow + 7);
    // The position is absolute, not added to the old one: 1280 / 2 * 1001 = 640640, whatever z was
    // before. Going back also stamps the frame with the device clock; coming to the front replaces
    // that stamp with kInFront.
    f->BringToBack();
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(0, 0, 640640));
    EXPECT_TRUE(f->BACKGROUND());
    EXPECT_EQ(f->GetFadeTime(), kNow + 7);
    f->BringToFront(0);
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(f->BACKGROUND());
    EXPECT_EQ(f->GetFadeTime(), LuaCSFrame::kInFront);
}

TEST_F(LuaCSFrameTest, VariablesWithThePrefixPublishTheComponentTheirKindNames) {
    GameObject* go = GameObject::Create("F");
    // Keeps the frame from loading inside AddComponent, while m_vars is still empty.
    // SetActive(true) below then loads it once.
    go->SetActive(false);
    auto child = [go](const char* name) { return GameObject::Create(name, go); };
    GameObject* label = child("label");
    auto* text = label->AddComponent<toolkit::Label>();
    auto* input = child("input")->AddComponent<toolkit::TextInput>();
    auto* slider = child("slider")->AddComponent<toolkit::Slider>();
    auto* toggle = child("toggle")->AddComponent<toolkit::Toggle>();
    auto* texture = child("texture")->AddComponent<quillon::LazyTexture>();
    struct Case {
        UIScriptObject kind;
        const char* name;
        GameObject* object;
        engine::Object* published;
    };
    // The first two rows differ only in the u_ prefix, without which nothing is published. The
    // later null rows cover kinds that select no component, an object lacking the component asked
    // for, and a variable with no object.
    const Case cases[] = {
        {UIScriptObject::FontString, "u_label", label, text},
        {UIScriptObject::FontString, "label", label, nullptr},
        {UIScriptObject::InputField, "u_input", input->gameObject(), input},
        {UIScriptObject::Slider, "u_slider", slider->gameObject(), slider},
        {UIScriptObject::CheckButton, "u_toggle", toggle->gameObject(), toggle},
        {UIScriptObject::LazyTexture, "u_texture", texture->gameObject(), texture},
        {UIScriptObject::GameObject, "u_object", label, label},
        {static_cast<UIScriptObject>(5), "u_k", label, nullptr},
        {UIScriptObject::None, "u_none", label, nullptr},
        {UIScriptObject::Slider, "u_noslider", label, nullptr},
        {UIScriptObject::GameObject, "u_nothing", nullptr, nullptr},
    };
    auto* f = go->AddComponent<LuaCSFrame>();
    f->m_addon = "frame";
    for (const Case& c : cases) f->m_vars.push_back({c.kind, "frame", c.name, c.object});
    go->SetActive(true);
    ASSERT_EQ(calls, (std::vector<std::string>{"load:F"}));
    for (const Case& c : cases) EXPECT_EQ(Published(c.name), c.published) << c.name;
}

TEST_F(LuaCSFrameTest, ATemplateNamesItsVariablesAndAnUnknownModuleIsReported) {
    engine::ObjectTemplate* t = Template(R"({"name": "Tpl",
        "components": [{"type": "Quillon.LuaCSFrame", "m_addon": "frame",
                        "m_vars": [{"script": "FontString", "m_name": "u_title", "m_object": {"path": "title"}}]}],
        "children": [{"name": "title", "components": [{"type": "Toolkit.Label"}]}]})");
    LuaCSFrame* f = OrlUI2DParent::GetOrCreateFrame("F", t);
    ASSERT_NE(f, nullptr);
    // The path in m_object is resolved within the copy, so the published label is the one under
    // this frame.
    EXPECT_EQ(Published("u_title"), f->transform()->Find("title")->GetComponent<toolkit::Label>());

    testsupport::LogCapture log;
    LuaCSFrame* orphan = OrlUI2DParent::GetOrCreateFrame("G", FrameTemplate("nope", {4}));
    ASSERT_NE(orphan, nullptr) << "an unbound frame is still a frame";
    // The message names the template and not "G", because loading happens before the copy gets its
    // own name.
    EXPECT_EQ(log.Count("failed init module [nope] by [Tpl]"), 1) << log.Dump();
    // Layering does not depend on the Lua module: 200 + 0 + 4 = 204.
    orphan->SetFrameStrata(200);
    EXPECT_EQ(Depths(orphan), (std::vector<int>{204}));
}

}  // namespace
}  // namespace uitest
