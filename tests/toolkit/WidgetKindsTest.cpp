/*
 * Drives the toolkit's interactive and animated widgets through simulated touches, typed text and
 * stepped frames, and checks values, visuals and callbacks. The tests build their objects in code,
 * set public fields, then step so that the components take them up. A step advances 0.02 s, which
 * the timing checks count on. Time scale, screen size and resize listeners are shared static
 * state, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitFixture.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "toolkit/Label.h"
#include "toolkit/ScaleTween.h"
#include "toolkit/Slider.h"
#include "toolkit/SpriteAnimation.h"
#include "toolkit/TextInput.h"
#include "toolkit/Toggle.h"
#include "toolkit/TypewriterEffect.h"

namespace {

using engine::GameObject;
using engine::Input;

class WidgetKindsTest : public toolkittest::ToolkitTest {
protected:
    // Press and release are fed with no frame between them; the two steps then let the widgets
    // handle the tap. x and y are in the same units as the widgets' positions.
    void Tap(float x, float y) {
        Input::PressTouch(0, Screen(x, y));
        Input::ReleaseTouch(0);
        Step(2);
    }
};

TEST_F(WidgetKindsTest, AToggleGroupKeepsOneChecked) {
    std::vector<toolkit::Toggle*> toggles;
    std::vector<toolkit::Sprite*> marks;
    for (int i = 0; i < 3; ++i) {
        toolkit::Sprite* button = AddSprite(("t" + std::to_string(i)).c_str(), "box", 50, 50);
        // The buttons stand 100 apart and their colliders are 50 wide, so a tap at x = 200 hits
        // the third alone.
        button->transform()->set_localPosition({static_cast<float>(i) * 100, 0, 0});
        button->gameObject()->AddComponent<engine::BoxCollider>()->set_size({50, 50, 0});
        auto* t = button->gameObject()->AddComponent<toolkit::Toggle>();
        t->group = 4;
        t->startsActive = i == 1;
        toolkit::Sprite* mark = AddSprite("mark", "box", 20, 20, button->gameObject());
        t->activeSprite = mark;
        toggles.push_back(t);
        marks.push_back(mark);
    }
    int changes = 0;
    toolkit::Toggle* changed = nullptr;
    // Toggle::current is read inside the callback, where it names the toggle being reported. The
    // listener sits on the third toggle, so changes leaves out the other two.
    toggles[2]->onChange.Add(std::make_shared<toolkit::EventEntry>([&] {
        ++changes;
        changed = toolkit::Toggle::current;
    }));
    Step();
    EXPECT_EQ(toolkit::Toggle::GetActiveToggle(4), toggles[1]);
    EXPECT_EQ(marks[0]->alpha(), 0.0f);
    EXPECT_EQ(marks[1]->alpha(), 1.0f);

    Tap(200, 0);
    EXPECT_TRUE(toggles[2]->value());
    EXPECT_FALSE(toggles[1]->value());
    EXPECT_EQ(marks[1]->alpha(), 0.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changed, toggles[2]);

    Tap(200, 0);  // the checked one of the group stays checked
    EXPECT_TRUE(toggles[2]->value());
    EXPECT_EQ(changes, 1);

    // Blocks touches, not the group: tapping the first toggle still unchecks the third, and the
    // tap on the third after that changes nothing.
    toggles[2]->set_interactable(false);
    Tap(0, 0);
    EXPECT_TRUE(toggles[0]->value()) << "only the collider of the tapped one counts";
    Tap(200, 0);
    EXPECT_FALSE(toggles[2]->value());
    EXPECT_FALSE(toggles[2]->interactable());
}

TEST_F(WidgetKindsTest, ASliderDraggedToThreeQuartersReadsThreeQuarters) {
    toolkit::Sprite* back = AddSprite("slider", "box", 200, 20);
    // Centred on x = 100 and 200 wide, the background runs from 0 to 200, so a touch at x reads x
    // / 200: 20 gives 0.1 and 150 gives 0.75.
    back->transform()->set_localPosition({100, -50, 0});
    back->gameObject()->AddComponent<engine::BoxCollider>()->set_size({200, 40, 0});
    toolkit::Sprite* bar = AddSprite("bar", "box", 200, 20, back->gameObject());
    auto* slider = back->gameObject()->AddComponent<toolkit::Slider>();
    slider->backgroundWidget = back;
    slider->foregroundWidget = bar;
    auto* thumb = GameObject::Create("thumb", back->gameObject());
    slider->thumb = thumb->transform();
    std::vector<float> seen;
    slider->onChange.Add(std::make_shared<toolkit::EventEntry>([&] { seen.push_back(toolkit::ProgressBar::current->value()); }));
    Step();

    Input::PressTouch(0, Screen(20, -50));  // 10 % in
    Step();
    EXPECT_NEAR(slider->value(), 0.1f, 1e-4);
    Input::MoveTouch(0, Screen(150, -45));
    Step();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    Input::ReleaseTouch(0);
    Step();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    // One callback for the press and one for the move; the release keeps the value and reports
    // nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(bar->drawRegion().z, 0.75f, 1e-4) << "the foreground is cut at the value";
    // The thumb is a child of the background, whose centre is at 100, so the edge at 150 is 50 in
    // its space.
    EXPECT_NEAR(thumb->transform()->localPosition().x, 50, 1e-2) << "the thumb sits at the value's edge";

    // Five steps allow 0, 0.25, 0.5, 0.75 and 1, and 0.6 goes to the nearest, 0.5.
    slider->numberOfSteps = 5;
    slider->set_value(0.6f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    // A Filled foreground takes the value as fillAmount, and RightToLeft sets its invert.
    // fillDirection is a plain field, so ForceUpdate is what carries it to the sprite.
    bar->set_type(toolkit::SpriteType::Filled);
    slider->fillDirection = toolkit::ProgressFill::RightToLeft;
    slider->ForceUpdate();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
    EXPECT_TRUE(bar->invert());
}

TEST_F(WidgetKindsTest, ATextInputTakesTypedTextWhileSelected) {
    toolkit::Sprite* box = AddSprite("input", "box", 200, 40);
    box->gameObject()->AddComponent<engine::BoxCollider>()->set_size({200, 40, 0});
    auto* label = GameObject::Create("label", box->gameObject())->AddComponent<toolkit::Label>();
    auto* input = box->gameObject()->AddComponent<toolkit::TextInput>();
    input->label = label;
    input->defaultText = "Name";
    input->characterLimit = 4;
    int submits = 0;
    input->onSubmit.Add(std::make_shared<toolkit::EventEntry>([&] { ++submits; }));
    Step();
    EXPECT_EQ(label->text(), "Name");

    Input::InjectText("ab");  // not selected yet
    Step();
    EXPECT_EQ(input->value(), "");
    Tap(0, 0);
    EXPECT_TRUE(input->isSelected());
    EXPECT_EQ(label->text(), "") << "selected: the default text goes";
    Input::InjectText("h\xC3\xA9llo");  // é is one character
    Step();
    // The limit counts characters: this value is five bytes but four characters. The earlier "ab"
    // was dropped rather than held back.
    EXPECT_EQ(input->value(), "h\xC3\xA9ll") << "four characters at most";
    Input::InjectText("\b\b");
    Step();
    EXPECT_EQ(input->value(), "h\xC3\xA9");
    EXPECT_EQ(label->text(), "h\xC3\xA9");
    Input::InjectText("\n");
    Step();
    EXPECT_EQ(submits, 1);
    EXPECT_FALSE(input->isSelected());

    input->set_value("");
    EXPECT_EQ(label->text(), "Name");
    input->set_interactable(false);
    EXPECT_FALSE(input->interactable());
}

TEST_F(WidgetKindsTest, LabelsLayOutFixedMetrics) {
    auto* label = GameObject::Create("label", panel->gameObject())->AddComponent<toolkit::Label>();
    label->set_fontSize(20);
    label->set_spacingX(2);
    label->set_spacingY(4);
    label->set_pivot(toolkit::Pivot::TopLeft);
    label->SetDimensions(300, 100);
    label->set_text("ab \xE4\xBD\xA0\nc");  // a, b, space, one CJK character; then c
    // A narrow character advances half the font size plus the spacing, 10 + 2 = 12, and the CJK
    // one a whole size, 20 + 2 = 22, so the first line is 58 wide. Two lines of 20 with 4 between
    // them make 44.
    EXPECT_EQ(label->printedSize(), (engine::Vector2{12 * 3 + 22, 20 + 4 + 20}));
    Step();
    ASSERT_EQ(label->geometry.verts.size, 4 * 4) << "the space has no quad";
    // Quads hold 4 vertices, starting at the bottom left with the top right at index 2, so 8 and
    // 10 belong to the third quad.
    EXPECT_EQ(label->geometry.verts[0], (engine::Vector3{0, -20, 0}));
    EXPECT_EQ(label->geometry.verts[8], (engine::Vector3{36, -20, 0})) << "the CJK glyph after three advances";
    EXPECT_EQ(label->geometry.verts[10], (engine::Vector3{56, 0, 0})) << "and one font size wide";
    EXPECT_EQ(label->geometry.verts[12], (engine::Vector3{0, -44, 0})) << "the second line";
}

TEST_F(WidgetKindsTest, TheTypewriterTypesOnUnscaledTime) {
    auto* label = GameObject::Create("label", panel->gameObject())->AddComponent<toolkit::Label>();
    label->set_text("hello");
    auto* typer = label->gameObject()->AddComponent<toolkit::TypewriterEffect>();
    typer->charsPerSecond = 10;
    EXPECT_EQ(label->text(), "");
    EXPECT_TRUE(typer->isActive());
    engine::Time::setTimeScale(0);
    Step(11);  // 0.22 s
    // 0.22 s at 10 characters a second is 2.2, cut down to 2.
    EXPECT_EQ(label->text(), "he");
    typer->Finish();
    EXPECT_EQ(label->text(), "hello");
    EXPECT_FALSE(typer->isActive());
    typer->ResetToBeginning();
    EXPECT_EQ(label->text(), "");
    // The effect takes the new text as its own and starts over: 6 steps are 0.12 s, one character.
    label->set_text("bye");  // a new text while typing
    Step(6);
    EXPECT_EQ(label->text(), "b");
    engine::Time::setTimeScale(1);
}

TEST_F(WidgetKindsTest, SpriteAnimationStepsThroughThePrefixedSprites) {
    // run2 is added before run1, so the frames must be ordered by name; walk does not carry the
    // prefix.
    atlas->AddSprite({"run2", 0, 0, 10, 10});
    atlas->AddSprite({"run1", 0, 0, 20, 20});
    atlas->AddSprite({"walk", 0, 0, 30, 30});
    toolkit::Sprite* s = AddSprite("s", "run1", 5, 5);
    auto* anim = s->gameObject()->AddComponent<toolkit::SpriteAnimation>();
    anim->namePrefix = "run";
    anim->framesPerSecond = 10;
    anim->loop = false;
    engine::Time::setTimeScale(0);
    Step();
    EXPECT_EQ(anim->frames(), 2);
    Step(5);
    EXPECT_EQ(s->spriteName(), "run2") << "after 0.1 s of unscaled time";
    EXPECT_EQ(s->width(), 10) << "snapped to the frame's size";
    // Another 0.2 s. A looping animation would be back on run2 by now as well, so isPlaying is
    // what tells the two apart.
    Step(10);
    EXPECT_EQ(s->spriteName(), "run2");
    EXPECT_FALSE(anim->isPlaying()) << "no loop: it stops on the last frame";
    anim->ResetToBeginning();
    EXPECT_EQ(s->spriteName(), "run1");
    engine::Time::setTimeScale(1);
}

TEST_F(WidgetKindsTest, AScaleTweenRunsAndSwitchesOffAtItsEnd) {
    auto* go = GameObject::Create("pop", panel->gameObject());
    auto* tween = go->AddComponent<toolkit::ScaleTween>();
    tween->from = {1, 1, 1};
    tween->to = {2, 2, 2};
    tween->duration = 0.1f;
    int finished = 0;
    tween->onFinished.Add(std::make_shared<toolkit::EventEntry>([&] { ++finished; }));
    Step(2);
    // Two steps are 0.04 of 0.1 s, 40 % of the way from 1 to 2.
    EXPECT_NEAR(tween->value().x, 1.4f, 1e-4);
    Step(5);
    EXPECT_EQ(tween->value(), (engine::Vector3{2, 2, 2}));
    EXPECT_FALSE(tween->enabled());
    EXPECT_EQ(finished, 1);
    tween->set_value({1, 1, 1});
    EXPECT_EQ(go->transform()->localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(WidgetKindsTest, TheRootScalesToItsActiveHeightAndTellsOfScreenResizes) {
    EXPECT_EQ(root->activeHeight(), 1280);
    EXPECT_FLOAT_EQ(root->pixelSizeAdjustment(), 1);
    EXPECT_FLOAT_EQ(ui->transform()->localScale().x, 2.0f / 1280);
    int told = 0;
    float scaleSeen = 0;
    const int id = toolkit::Root::AddScreenResizeListener([&] {
        ++told;
        scaleSeen = ui->transform()->localScale().y;
    });
    // FollowScreen takes the screen height, 1920, but maximumHeight caps it at 1000.
    root->scaling = toolkit::Scaling::FollowScreen;
    root->maximumHeight = 1000;
    engine::Screen::SetSize(1080, 1920);
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(scaleSeen, 2.0f / 1000) << "roots take the new size before the listeners hear of it";
    EXPECT_FLOAT_EQ(root->pixelSizeAdjustment(), 1000.0f / 1920);
    // The listener refers to told and scaleSeen, which are locals, so it must be gone before the
    // test returns.
    toolkit::Root::RemoveScreenResizeListener(id);
    engine::Screen::SetSize(720, 1280);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toolkit::Root::Find(panel->transform()), root);
}

}  // namespace
