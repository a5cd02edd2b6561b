/*
 * Binds Lua functions to the events of UI objects and checks who is called, with what, and for how
 * long the function is kept. Touches are fed to Input and handled when frames are stepped; the
 * handlers write to a script log that Got() reads and empties. LiveReferences is compared before
 * and after to show that a bound function is held once and let go when it is replaced, removed or
 * its object dies. A second fixture registers widget functions on a sprite class and checks depth,
 * size, alpha and visibility.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiScriptFixture.h"
#include "engine/Input.h"
#include "script/library/LuaToScriptObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "toolkit/Sprite.h"
#include "ui/DragDropItem.h"
#include "ui/LuaCSFrame.h"
#include "ui/ScriptListener.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Input;
using quillon::LuaRgsHelper;
using quillon::LuaToScriptObject;
using quillon::ScriptListener;
using ::testing::HasSubstr;

// A 100 × 100 button at the screen's centre as the global `b`, and a script log `got`
// that the bound functions append to.
class LuaToScriptObjectTest : public UiScriptTest {
protected:
    void SetUp() override {
        UiScriptTest::SetUp();
        button = Button("Button", 100, 100, 0, 0)->gameObject();
        Global("b", button);
        // Log joins its arguments with commas and writes 'obj' for userdata that has GO_parent, so
        // the expected text does not depend on how an object prints. Got joins the calls with
        // spaces and starts a new log, so each read covers only what came since the last one. For
        // example, Log('drag', o, 50, 0) reads as "drag,obj,50,0".
        ASSERT_EQ(Run(R"(
            got = {}
            function Log(...)
                local t = {}
                for i = 1, select('#', ...) do
                    local v = select(i, ...)
                    t[i] = type(v) == 'userdata' and v.GO_parent and 'obj' or tostring(v)
                end
                got[#got + 1] = table.concat(t, ',')
            end
            function Got() local s = table.concat(got, ' ') got = {} return s end
            function f1(...) Log('f1', ...) end
            function f2(...) Log('f2', ...) end
        )"),
                  "");
    }
    void Tap() {
        // The point lies on the centred button. Press and release are both given before a frame
        // runs, and two frames then let them take effect.
        Input::PressTouch(0, {360, 640});
        Input::ReleaseTouch(0);
        Step(2);
    }
    GameObject* button = nullptr;
};

TEST_F(LuaToScriptObjectTest, SetScriptChecksThenBindsOrReleases) {
    GameObject* dead = GameObject::Create("Dead");
    // The script keeps its handle while the native object is already gone, so the cases below can
    // pass a destroyed self.
    Global("dead", dead);
    engine::Object::DestroyImmediate(dead);
    const char* usage = "Usage: SetScript(\"type\", function)";
    const char* notFunction = "Lua callback type must be LuaFunction!";
    struct Case {
        const char* expr;
        const char* expected;
    };
    // E gives back the error text. One argument too few or too many is a usage error, but an
    // explicit nil counts as an argument and so fails on its type instead. A destroyed object and
    // a plain number are refused with the same message.
    const Case cases[] = {
        {"E(b.GO_SetScript, b, 'OnClick')", usage},
        {"E(b.GO_SetScript, b, 'OnClick', f1, 1)", usage},
        {"E(b.GO_SetScript, dead, 'OnClick', f1)", "invalid self to method: LuaToScriptObject:SetScript"},
        {"E(b.GO_SetScript, 5, 'OnClick', f1)", "invalid self to method: LuaToScriptObject:SetScript"},
        {"E(b.GO_SetScript, b, 'OnClick', nil)", notFunction},
        {"E(b.GO_SetScript, b, 'OnClick', 5)", notFunction},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    // Names are case-sensitive. Text holding a number is taken as a member's number, but only a
    // whole one from 0 to 255: 256, -1 and 1.5 raise, while 2, 13 and 255 pass further down.
    for (const char* bad : {"onclick", "", "256", "-1", "1.5"}) {
        EXPECT_THAT(Eval(std::string("E(b.GO_SetScript, b, '") + bad + "', f1)"), HasSubstr("[SafeCall] : exception"))
            << bad;
    }
    EXPECT_EQ(button->GetComponent<ScriptListener>(), nullptr) << "no fault binds anything";

    // Handlers nothing sends, and numbers past the last member, release at once.
    const int before = LiveReferences();
    // Each pass hands over a new function, so one that was kept would show as a count above
    // `before`.
    for (const char* name : {"OnPointerUp", "OnPointerEnter", "OnPointerExit", "OnUpdateSelect", "2", "13", "255"}) {
        ASSERT_EQ(Run(std::string("b:GO_SetScript('") + name + "', function() end)"), "") << name;
        EXPECT_EQ(LiveReferences(), before) << name;
    }
    EXPECT_EQ(button->GetComponent<ScriptListener>(), nullptr);

    // A second OnClick releases the first at once; a tap calls the second only.
    ASSERT_EQ(Run("b:GO_SetScript('OnClick', f1)"), "");
    EXPECT_EQ(LiveReferences(), before + 1);
    ASSERT_EQ(Run("b:GO_SetScript('OnClick', f2)"), "");
    EXPECT_EQ(LiveReferences(), before + 1);
    Tap();
    EXPECT_EQ(Eval("Got()"), "f2,obj");
    // By the member's number, and through the row that keeps SetScript's binding.
    ASSERT_EQ(Run("b:GO_SetScript('0', f1)"), "");
    Tap();
    EXPECT_EQ(Eval("Got()"), "f1,obj");
    // Called with a function, this row binds it as GO_SetScript does: the tap reaches f2, and the
    // count is unchanged because f1 is let go.
    ASSERT_EQ(Run("b:GO_RemoveScript('OnClick', f2)"), "");
    Tap();
    EXPECT_EQ(Eval("Got()"), "f2,obj");
    EXPECT_EQ(LiveReferences(), before + 1);

    // The drag-drop names go to the object's drag-drop item, made when missing.
    EXPECT_EQ(button->GetComponent<quillon::DragDropItem>(), nullptr);
    ASSERT_EQ(Run("b:GO_SetScript('OnDragDropStart', f1)"), "");
    auto* item = button->GetComponent<quillon::DragDropItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(static_cast<bool>(item->onDragDropStart));
}

TEST_F(LuaToScriptObjectTest, BoundFunctionsHearPressDragAndStayAfterAScriptError) {
    testsupport::LogCapture log;
    ASSERT_EQ(Run(R"(
        b:GO_SetScript('OnPointerDown', function(o, down) Log('press', o, down) end)
        b:GO_SetScript('OnDragStart', function(o) Log('start', o) end)
        b:GO_SetScript('OnDrag', function(o, dx, dy) Log('drag', o, dx, dy) end)
        b:GO_SetScript('OnDragStop', function(o) Log('stop', o) end)
    )"),
              "");
    // A frame after each touch change keeps the phases apart. The move from 360 to 410 gives the
    // drag handler 50, 0; the start comes before the first drag, and the stop before the press
    // handler hears false.
    Input::PressTouch(0, {360, 640});
    Step();
    Input::MoveTouch(0, {410, 640});
    Step();
    Input::ReleaseTouch(0);
    Step();
    EXPECT_EQ(Eval("Got()"), "press,obj,true start,obj drag,obj,50,0 stop,obj press,obj,false");

    ASSERT_EQ(Run("b:GO_SetScript('OnClick', function() error('boom') end)"), "");
    Tap();
    EXPECT_EQ(log.Count("[PCall error]"), 1) << log.Dump();
    EXPECT_EQ(log.Count("boom"), 1);
    // The press handlers logged during the failing tap as well, so the log is emptied to leave
    // only the second tap. The error count reaching 2 afterwards shows that the failing function
    // is still bound.
    ASSERT_EQ(Run("got = {}"), "");
    Tap();
    EXPECT_EQ(Eval("Got()"), "press,obj,true press,obj,false") << "the next events still arrive";
    EXPECT_EQ(log.Count("[PCall error]"), 2);
}

TEST_F(LuaToScriptObjectTest, AMovingFingerDrivesOnDragWithoutAllocatingOnceWarm) {
    // The handler only adds numbers, because building log text as the other handlers do would
    // itself allocate.
    ASSERT_EQ(Run("moved, count = 0, 0 b:GO_SetScript('OnDrag', function(o, dx, dy) moved, count = moved + dx, "
                  "count + 1 end)"),
              "");
    Input::PressTouch(0, {360, 640});
    Step();
    // Warm-up: one move of 50 starts the drag, then ten moves go back and forth by 2. That makes
    // 11 calls and leaves `moved` at 50.
    float x = 410;
    Input::MoveTouch(0, {x, 640});
    Step();
    for (int i = 0; i < 10; ++i) {
        Input::MoveTouch(0, {x += (i % 2 ? 2.0f : -2.0f), 640});
        Step();
    }
    const std::string warm = Eval("moved");
    ASSERT_EQ(Eval("count"), "11");
    size_t allocations = 0;
    {
        // The scope holds nothing but moves and frames, and the count is copied out before it
        // ends. The Eval calls stay outside, since they build strings. The hundred moves are fifty
        // of -2 and fifty of +2, so their sum is 0.
        testsupport::AllocationCounter counter;
        for (int i = 0; i < 100; ++i) {
            Input::MoveTouch(0, {x += (i % 2 ? 2.0f : -2.0f), 640});
            Step();
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(Eval("count"), "111") << "one call a move";
    EXPECT_EQ(Eval("moved"), warm) << "as many moves of +2 as of -2";
}

TEST_F(LuaToScriptObjectTest, DestroyingTheObjectReleasesEveryBoundFunction) {
    const int before = LiveReferences();
    // The names cover handlers kept by the listener as well as by the drag-drop item, so both have
    // to release what they hold.
    ASSERT_EQ(Run(R"(
        for _, name in ipairs({'OnClick', 'OnPointerDown', 'OnSelect', 'OnDragStart', 'OnDrag', 'OnDragStop',
                               'OnTooltip', 'OnDragDropStart', 'OnDragDropRelease'}) do
            b:GO_SetScript(name, function() end)
        end
    )"),
              "");
    EXPECT_EQ(LiveReferences(), before + 9);
    engine::Object::Destroy(button);
    // Destroy takes effect with the next frame, unlike DestroyImmediate, so the count is read only
    // after a step.
    Step();
    EXPECT_EQ(LiveReferences(), before);
}

TEST_F(LuaToScriptObjectTest, RemoveScriptClearsOnlyWhatTheObjectHas) {
    ASSERT_EQ(Run("b:GO_SetScript('OnClick', f1) b:GO_SetScript('OnDragDropStart', f1)"), "");
    // Taken after both functions are bound, so here each real removal lowers the count by one.
    const int before = LiveReferences();
    {
        // FunctionX is given no target; it adds to the module that RgsM has opened. The braces end
        // the life of `lib` before any script uses T.
        quillon::LuaRgsHelper::RgsModule lib = quillon::LuaRgsHelper::RgsM("T");
        quillon::LuaRgsHelper::FunctionX("RemoveScript", LuaToScriptObject::RemoveScript);
    }
    Global("plain", GameObject::Create("Plain"));
    EXPECT_EQ(Eval("E(T.RemoveScript, b)"), "Usage: RemoveScript(\"type\")");
    EXPECT_EQ(Eval("E(T.RemoveScript, 5, 'OnClick')"), "invalid self to method: LuaToScriptObject:RemoveScript");
    // SetScript makes a missing drag-drop item, but removing must not: the object keeps the single
    // component it began with.
    ASSERT_EQ(Run("T.RemoveScript(plain, 'OnClick') T.RemoveScript(plain, 'OnDragDropStart')"), "");
    EXPECT_EQ(engine::GameObject::Find("Plain")->components().size(), 1u) << "nothing added";
    // OnTooltip was not bound, so only the removal of OnClick lowers the count.
    ASSERT_EQ(Run("T.RemoveScript(b, 'OnTooltip') T.RemoveScript(b, 'OnClick')"), "");
    EXPECT_EQ(LiveReferences(), before - 1);
    Tap();
    EXPECT_EQ(Eval("Got()"), "");
    ASSERT_EQ(Run("T.RemoveScript(b, 'OnDragDropStart')"), "");
    EXPECT_EQ(LiveReferences(), before - 2);
    // The item stays on the button; only its callback is emptied.
    EXPECT_FALSE(static_cast<bool>(button->GetComponent<quillon::DragDropItem>()->onDragDropStart));
}

// The shared widget functions through a class the test opens for sprites.
class SharedWidgetFunctionsTest : public LuaToScriptObjectTest {
protected:
    void SetUp() override {
        LuaToScriptObjectTest::SetUp();
        {
            // As with a module, the functions go to the class that is open at the time, and the
            // scope closes it before `s` is handed to the script.
            LuaRgsHelper::RgsObject cls =
                LuaRgsHelper::RgsClass<toolkit::Sprite, toolkit::Widget>("TestSprite");
            LuaRgsHelper::FunctionX("GetScript", LuaToScriptObject::GetScript);
            LuaRgsHelper::FunctionX("SetDrawDepth", LuaToScriptObject::SetUIDrawDepth);
            LuaRgsHelper::FunctionX("SetBaseOnWidth", LuaToScriptObject::SetBaseOnWidth);
            LuaRgsHelper::FunctionX("SetBaseOnHeight", LuaToScriptObject::SetBaseOnHeight);
            LuaRgsHelper::FunctionX("SetDrawAlpha", LuaToScriptObject::SetDrawAlpha);
            LuaRgsHelper::FunctionX("SetVisible", LuaToScriptObject::SetVisible);
        }
        sprite = button->GetComponent<toolkit::Sprite>();
        // The name "c" matters: SetDrawDepth looks this child up by it.
        child = engine::GameObject::Create("c", button)->AddComponent<toolkit::Sprite>();
        Global("s", sprite);
    }
    toolkit::Sprite* sprite = nullptr;
    toolkit::Sprite* child = nullptr;
};

TEST_F(SharedWidgetFunctionsTest, DepthSizeAlphaAndVisibility) {
    testsupport::LogCapture log;
    EXPECT_EQ(Eval("J(s:GetScript('OnClick'))"), "0:");
    EXPECT_EQ(Eval("E(s.GetScript, s)"), "Usage: GetScript(\"type\")");

    // A third argument that is not text is logged, and the depth still goes to the sprite itself.
    // With a name only that child changes, and with an unknown name the call raises before any
    // depth is set, so 8 stays.
    ASSERT_EQ(Run("s:SetDrawDepth(5, true)"), "");
    EXPECT_EQ(log.Count("bad arg 3, need child name."), 1) << log.Dump();
    EXPECT_EQ(sprite->depth(), 5);
    ASSERT_EQ(Run("s:SetDrawDepth(7, 'c')"), "");
    EXPECT_EQ(child->depth(), 7);
    EXPECT_EQ(sprite->depth(), 5);
    ASSERT_EQ(Run("s:SetDrawDepth(8)"), "");
    EXPECT_EQ(sprite->depth(), 8);
    EXPECT_THAT(Eval("E(s.SetDrawDepth, s, 9, 'missing')"), HasSubstr("[SafeCall] : exception"));
    EXPECT_EQ(sprite->depth(), 8);

    // The sides stand at 2 to 1, and each call fixes one side and derives the other: width 100
    // gives height 50, then height 20 gives width 40.
    sprite->SetDimensions(50, 25);
    ASSERT_EQ(Run("s:SetBaseOnWidth(100)"), "");
    EXPECT_EQ(sprite->width(), 100);
    EXPECT_EQ(sprite->aspect(), toolkit::Aspect::BasedOnWidth);
    EXPECT_EQ(sprite->height(), 50);
    ASSERT_EQ(Run("s:SetBaseOnHeight(20)"), "");
    EXPECT_EQ(sprite->aspect(), toolkit::Aspect::BasedOnHeight);
    EXPECT_EQ(sprite->height(), 20);
    EXPECT_EQ(sprite->width(), 40);
    // `b` is the game object and not its sprite, so it is refused as self even though it carries
    // one.
    EXPECT_EQ(Eval("E(s.SetBaseOnWidth, b, 10)"), "invalid arguments to method: Component:SetBaseOnWidth");
    EXPECT_EQ(Eval("E(s.SetBaseOnHeight, b, 10)"), "invalid arguments to method: Component:SetBaseOnHeight");

    ASSERT_EQ(Run("s:SetDrawAlpha(0.5)"), "");
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.5f);
    EXPECT_EQ(Eval("E(s.SetDrawAlpha, s)"), "Usage: SetDrawAlpha(bool)");
    EXPECT_EQ(Eval("E(s.SetDrawAlpha, b, 1)"), "invalid arguments to method: Component:SetDrawAlpha");

    // Activating an object whose children are all inactive activates them too.
    child->gameObject()->SetActive(false);
    ASSERT_EQ(Run("s:SetVisible(false)"), "");
    EXPECT_FALSE(button->activeSelf());
    ASSERT_EQ(Run("s:SetVisible(true)"), "");
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(child->gameObject()->activeSelf());
    EXPECT_EQ(Eval("E(s.SetVisible, s)"), "Usage: SetVisible(bool)");
    // Only a real boolean is accepted here; the number 1 is not taken as true.
    EXPECT_EQ(Eval("E(s.SetVisible, s, 1)"), "invalid arguments to method: Component:SetVisible");
    EXPECT_EQ(Eval("E(s.SetVisible, b, true)"), "invalid arguments to method: Component:SetVisible");

    // The scene-object row asks the widgets below the object to find their panel again.
    ASSERT_EQ(Run("b:GO_MarkParentAsChanged()"), "");
    EXPECT_EQ(Eval("E(b.GO_MarkParentAsChanged, 5)"), "invalid arguments to method: GameObject:MarkAsChanged");
}

TEST_F(LuaToScriptObjectTest, AFramesNameIsItsObjectsName) {
    Global("f", Open("Menu"));
    EXPECT_EQ(Eval("f:GetName()"), "Menu");
    EXPECT_EQ(Eval("E(f.GetName, f, 1)"), "Usage: GetName()");
}

}  // namespace
}  // namespace uitest
