/*
 * Checks the registry that creates UI frames by name under one canvas, hands them out again, and
 * closes them on request or by a timed sweep. Creation copies a template, which loads the frame,
 * and only then names and registers it. A new frame starts in the background with the device clock
 * as its stamp, and gc compares that stamp with the current clock. Closing returns the pooled
 * record and drops the event bindings and the Lua entry, while the object itself dies at the end
 * of the frame.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/GameObject.h"
#include "ui/FrameStrataInt.h"
#include "ui/LuaCSFrame.h"
#include "ui/OrlUI2DParent.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::FrameStrataInt;
using quillon::LuaCSFrame;
using quillon::OrlUI2DParent;
using quillon::qv_gameware;

// Gives each test a fresh canvas as the parent for new frames.
class OrlUI2DParentTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = GameObject::Create("Canvas");
        // ParentCanvas is static and outlives a test, so it has to be pointed at the new canvas
        // each time.
        OrlUI2DParent::ParentCanvas = canvas;
    }
    GameObject* canvas = nullptr;
};

TEST_F(OrlUI2DParentTest, AFrameIsMadeOnceInTheBackgroundAndHandedOutAgainUnchanged) {
    std::string nameDuringLoad;
    LuaCSFrame* registeredDuringLoad = nullptr;
    // The callback runs while GetOrCreateFrame is still at work, so a load handler that asks for
    // its own frame by name gets null.
    onLoad = [&](GameObject* go) {
        nameDuringLoad = go->name();
        registeredDuringLoad = OrlUI2DParent::GetLuaCSFrame("A");
    };
    LuaCSFrame* first = OrlUI2DParent::GetOrCreateFrame("A", FrameTemplate());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(nameDuringLoad, "Tpl") << "OnLoad runs before the copy is named";
    EXPECT_EQ(registeredDuringLoad, nullptr);
    EXPECT_TRUE(first->BeCreate);
    EXPECT_TRUE(first->BACKGROUND());
    EXPECT_EQ(first->GetFadeTime(), kNow);
    EXPECT_EQ(first->gameObject()->name(), "A");
    EXPECT_EQ(first->transform()->parent(), canvas->transform());

    // Moves the clock and brings the frame forward first, so a repeated request that hid the frame
    // or renewed its stamp would show up.
    qv_gameware::SetDeviceClock(kNow + 5);
    first->BringToFront(0);
    // The name alone decides: the other template is not copied, so the child count stays 1 and no
    // second load is recorded.
    LuaCSFrame* second = OrlUI2DParent::GetOrCreateFrame("A", FrameTemplate("silent"));
    EXPECT_EQ(second, first);
    EXPECT_FALSE(second->BeCreate);
    EXPECT_FALSE(second->BACKGROUND()) << "a second request leaves the frame in front";
    EXPECT_EQ(second->GetFadeTime(), LuaCSFrame::kInFront);
    EXPECT_EQ(canvas->transform()->childCount(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"load:Tpl"}));

    // BeCreate tells whether the latest request made the frame. A plain lookup clears it too, so
    // it has to be read before the next one.
    first->BeCreate = true;
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), first);
    EXPECT_FALSE(first->BeCreate);
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("a"), nullptr) << "names compare exactly";
}

TEST_F(OrlUI2DParentTest, CopiesGoUnderTheirParentAtTheOriginWithItsLayer) {
    engine::ObjectTemplate* moved = Template(
        R"({"name": "Moved", "layer": 3, "components": [
            {"type": "Engine.Transform", "localPosition": [10, 20, 30], "localScale": [2, 2, 2]}]})");
    canvas->set_layer(5);
    // Under a parent, the authored position, scale and layer 3 give way to the origin, unit scale
    // and the parent's layer 5. Without a parent, the position and layer checked below stay as
    // authored.
    GameObject* copy = OrlUI2DParent::AddChild(canvas, moved);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), canvas->transform());
    EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(copy->transform()->localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(copy->layer(), 5);

    GameObject* loose = OrlUI2DParent::AddChild(nullptr, moved);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->transform()->parent(), nullptr);
    EXPECT_EQ(loose->transform()->localPosition(), engine::Vector3(10, 20, 30));
    EXPECT_EQ(loose->layer(), 3);
    EXPECT_EQ(OrlUI2DParent::AddChild(canvas, nullptr), nullptr);
}

TEST_F(OrlUI2DParentTest, ATemplateWithoutAFrameGivesNoneAndItsCopyStays) {
    // Null does not mean that nothing was made: the copy stays under the canvas, already named,
    // but has no registry entry.
    EXPECT_EQ(OrlUI2DParent::GetOrCreateFrame("P", Template(R"({"name": "Plain"})")), nullptr);
    ASSERT_EQ(canvas->transform()->childCount(), 1);
    EXPECT_EQ(canvas->transform()->GetChild(0)->gameObject()->name(), "P");
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("P"), nullptr);
    EXPECT_EQ(OrlUI2DParent::GetOrCreateFrame("Q", nullptr), nullptr);
}

TEST_F(OrlUI2DParentTest, DestroyedObjectsLeaveTheirParentAtOnceAndGoAtTheEndOfTheFrame) {
    GameObject* child = GameObject::Create("child", canvas);
    OrlUI2DParent::DestroyGameObject(child);
    EXPECT_EQ(canvas->transform()->childCount(), 0);
    // Taken after the call, the reference still finds the object alive, because only the detaching
    // is immediate.
    const engine::Ref<GameObject> ref(child);
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
    OrlUI2DParent::DestroyGameObject(nullptr);
}

TEST_F(OrlUI2DParentTest, ClosingAFrameGivesBackItsRecordUnbindsItAndRunsOnDestroyOnce) {
    LuaCSFrame* a = Open("A");
    OrlUI2DParent::BindEventAndFrame("X", a);
    ASSERT_EQ(testsupport::RunLua(L, "ui.A = {} ui.B = {}"), "");
    // Counted while the frame is open and holds its record, so closing has to add exactly one,
    // even when asked twice.
    const size_t pooled = FrameStrataInt::cachedItems().size();
    OrlUI2DParent::DestroyCSFrame("A");
    OrlUI2DParent::DestroyCSFrame("A");
    OrlUI2DParent::DestroyCSFrame("nobody");
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), nullptr);
    EXPECT_EQ(FrameStrataInt::cachedItems().size(), pooled + 1);
    // The pointer may still be used here, because the object lives until Frame() runs.
    EXPECT_EQ(a->GetFrameStrata(), 1) << "no record: strata operations act as without one";
    // The event has to reach nobody now: the expected calls below hold no "A:X" entry.
    OrlUI2DParent::CallOnEvent("X");
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"load:Tpl", "destroy"}));
    EXPECT_EQ(FrameStrataInt::cachedItems().size(), pooled + 1) << "the record went back only once";
    ASSERT_EQ(testsupport::RunLua(L, "assert(ui.A == nil and ui.B ~= nil)"), "") << "the ui entry of the frame goes";
}

TEST_F(OrlUI2DParentTest, TheSweepTakesAHiddenFrameOnlyAfterMoreThanFifteenSeconds) {
    LuaCSFrame* a = Open("A");
    OrlUI2DParent::BindEventAndFrame("X", a);
    OrlUI2DParent::BindEventAndFrame("Y", a);
    const size_t pooled = FrameStrataInt::cachedItems().size();
    // The frame has been hidden since kNow. At exactly 15 seconds it stays; at 16 it goes.
    qv_gameware::SetDeviceClock(kNow + 15);
    OrlUI2DParent::gc();
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), a);

    qv_gameware::SetDeviceClock(kNow + 16);
    OrlUI2DParent::gc();
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), nullptr);
    EXPECT_EQ(FrameStrataInt::cachedItems().size(), pooled + 1);
    // The events keep their keys with empty lists, so at() does not throw.
    EXPECT_TRUE(OrlUI2DParent::eventsCSFrame().at("X").list.empty());
    EXPECT_TRUE(OrlUI2DParent::eventsCSFrame().at("Y").list.empty());
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"load:Tpl", "destroy"}));
    OrlUI2DParent::gc();  // an empty registry
}

TEST_F(OrlUI2DParentTest, HiddenFramesGoOneASweepOldestFirstAndFramesInFrontNever) {
    LuaCSFrame* front = Open("Front");
    front->BringToFront(0);
    qv_gameware::SetDeviceClock(kNow + 1);
    Open("B");
    qv_gameware::SetDeviceClock(kNow + 2);
    Open("C");
    qv_gameware::SetDeviceClock(kNow + 3);
    Open("A");
    // All three hidden frames are now far past the limit, so only the rule of one removal per
    // sweep holds the others back.
    qv_gameware::SetDeviceClock(kNow + 1000);
    std::vector<std::string> left;
    // The stamps are B +1, C +2 and A +3, so the sweeps take B, C and A in turn: age decides, not
    // the name. The fourth finds only Front, which its kInFront stamp keeps.
    for (int sweep = 0; sweep < 4; ++sweep) {
        OrlUI2DParent::gc();
        std::string names;
        for (const char* n : {"Front", "A", "B", "C"}) {
            if (OrlUI2DParent::GetLuaCSFrame(n)) names += n;
        }
        left.push_back(names);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"FrontAC", "FrontA", "Front", "Front"}));
}

TEST_F(OrlUI2DParentTest, AFrameWhoseObjectWentOtherwiseIsForgottenAndCanBeMadeAgain) {
    LuaCSFrame* a = Open("A");
    OrlUI2DParent::BindEventAndFrame("X", a);
    // Destroys the object without going through DestroyCSFrame, so the name and the event binding
    // are left for the registry to drop by itself.
    engine::Object::Destroy(a->gameObject());
    Frame();
    OrlUI2DParent::gc();
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), nullptr);
    LuaCSFrame* again = Open("A");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->BeCreate);
    OrlUI2DParent::BindEventAndFrame("X", again);
    // The call has to pass over the destroyed frame and reach the new one bound to the same event.
    OrlUI2DParent::CallOnEvent("X");
    EXPECT_EQ(calls.back(), "A:X");
    EXPECT_EQ(OrlUI2DParent::eventsCSFrame().at("X").list.size(), 1u) << "the gone frame left the list";
}

}  // namespace
}  // namespace uitest
