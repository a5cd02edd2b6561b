/*
 * Tests a slider's script class: its number field and the script function called when the value
 * changes. The slider's change list holds toolkit entries and script entries side by side, and
 * assigning OnValueChanged may touch only the script one. This is followed from three sides: the
 * entries in the list, the live script references and the calls that really arrive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetScriptFixture.h"
#include "script/library/InteractableComponent.h"
#include "script/library/LuaToSlider.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/EventList.h"
#include "toolkit/Label.h"
#include "toolkit/Slider.h"

namespace uitest {
namespace {

using quillon::LuaRgsHelper;
using quillon::LuaToSlider;

// A slider `s` whose change list holds one entry of the toolkit's own, and a label `l`.
// Script functions f1 and f2 log their calls to `got`.
class LuaToSliderTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        slider = Add<toolkit::Slider>("s");
        // This entry counts its calls, which shows later that script assignments neither drop nor
        // double it.
        slider->onChange.Add(std::make_shared<toolkit::EventEntry>([this] { ++ownCalls; }));
        Add<toolkit::Label>("l");
        ASSERT_EQ(Run("got = '' function f1() got = got .. '1' end function f2() got = got .. '2' end"), "");
    }
    int ScriptEntries() const {
        int n = 0;
        // Script entries are told from the toolkit's by their dynamic type; the comparison adds 1
        // for a match and 0 otherwise.
        for (const auto& e : slider->onChange)
            n += dynamic_cast<const LuaRgsHelper::LuaEventDelegate*>(e.get()) != nullptr;
        return n;
    }
    toolkit::Slider* slider = nullptr;
    int ownCalls = 0;
};

TEST_F(LuaToSliderTest, ClassHoldsItsRowsInOrder) {
    ExpectRows("Slider", LuaToSlider::Rows(),
               {"SetVisible", "GetFontString", "GetTexture", "Enable", "Disable", "value", "OnValueChanged"});
    // Disabling works through a component on the slider's object, so finding it there shows that
    // the row reached the slider.
    ASSERT_EQ(Run("s:Disable()"), "");
    EXPECT_NE(slider->gameObject()->GetComponent<quillon::InteractableComponent>(), nullptr);
}

TEST_F(LuaToSliderTest, ValueReadsAndWritesNumbers) {
    // Text is converted on writing: '0.5' gives 0.5, and 'x', which is no number, gives 0 without
    // an error. Writes to the class table itself have no slider behind them and are refused.
    ExpectCases({
        {"s.value", "1"},
        {"(function() s.value = 0.25 return s.value end)()", "0.25"},
        {"(function() s.value = '0.5' return s.value end)()", "0.5"},
        {"(function() s.value = 'x' return s.value end)()", "0"},
        {"E(getmetatable(Slider).value[1], l)", "invalid arguments to method: Slider.value"},
        {"E(function() Slider.value = 1 end)", "invalid arguments to method: Slider.value"},
        {"E(function() Slider.OnValueChanged = f1 end)", "invalid arguments to method: Slider.OnValueChanged"},
    });
}

TEST_F(LuaToSliderTest, OneScriptEntryOwnsItsFunctionAndTheToolkitsStay) {
    const int before = LiveReferences();
    ASSERT_EQ(Run("s.OnValueChanged = f1"), "");
    EXPECT_EQ(LiveReferences(), before + 1);
    ASSERT_EQ(Run("s.OnValueChanged = f2"), "");
    EXPECT_EQ(LiveReferences(), before + 1) << "the replaced function is released at once";
    EXPECT_EQ(ScriptEntries(), 1);
    // Both functions were assigned, but only the later one may log.
    ASSERT_EQ(Run("s.value = 0.5"), "");
    EXPECT_EQ(Eval("got"), "2");
    EXPECT_EQ(ownCalls, 1);

    // A refused value leaves the earlier function in place: the same reference count and still one
    // entry.
    EXPECT_EQ(Eval("E(function() s.OnValueChanged = 5 end)"), "Converter : bad function");
    EXPECT_EQ(LiveReferences(), before + 1);
    EXPECT_EQ(ScriptEntries(), 1);

    ASSERT_EQ(Run("s.OnValueChanged = nil"), "");
    EXPECT_EQ(LiveReferences(), before);
    EXPECT_EQ(ScriptEntries(), 0);
    // A further change proves the removal by behaviour: `got` stays at 2 while the toolkit's
    // counter rises.
    ASSERT_EQ(Run("s.value = 0.75"), "");
    EXPECT_EQ(Eval("got"), "2");
    EXPECT_EQ(ownCalls, 2) << "the toolkit's own entry stays";
    EXPECT_EQ(slider->onChange.size(), 1u);
}

}  // namespace
}  // namespace uitest
