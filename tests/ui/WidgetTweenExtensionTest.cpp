/*
 * Runs the tween recipes for widgets and game objects on a stepped clock and checks their values
 * at chosen frames. Recipes on a game object run under a key made from that object, which decides
 * what a second recipe or a TweenKill stops; a widget's fade has a key of its own. With 40 frames
 * a second, a number of steps divided by 40 is the time in seconds, and the expected ends are
 * worked out that way. The tests read the shared tween registry through IsTweening and
 * PlayingCount.
 */
#include "ui/WidgetTweenExtension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "toolkit/Texture.h"
#include "tween/TweenFixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using quillon::WidgetTweenExtension;
using tween::Tweens;

// 40 frames a second. As a float, 0.025 lies a hair above its value, so frame times reach
// the recipes' ends in the frame that the decimal times name (0.02 would fall short).
constexpr float kStep = 0.025f;
const Color kRest{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

class WidgetTweenExtensionTest : public testsupport::TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        go = GameObject::Create("item");
        widget = go->AddComponent<toolkit::Texture>();
    }
    void Steps(int n) { Frames(n, kStep); }
    // The key of the object's recipes, not of the widget's fade, which runs under the key of the
    // widget component.
    std::string Key() const { return WidgetTweenExtension::ObjectKey(go); }

    GameObject* go = nullptr;
    toolkit::Texture* widget = nullptr;
};

// The second pop starts after four steps, at 0.1 s, and has 20 steps left until frame 24, so a pop
// lasts 0.5 s. It must first put the scale back to rest; starting from the half-grown scale would
// make that the new rest scale and let it creep up with every pop.
TEST_F(WidgetTweenExtensionTest, PopsRestartFromTheRestScaleAndEndOnTime) {
    const Vector3 s0{1, 2, 1};
    go->transform()->set_localScale(s0);
    WidgetTweenExtension::DOPopScale(go, 1.2f);
    float largest = 0;
    for (int frame = 1; frame <= 24; ++frame) {
        if (frame == 5) {
            WidgetTweenExtension::DOPopScale(go, 1.2f);  // 0.1 s later
            EXPECT_EQ(go->transform()->localScale(), s0) << "the first pop snapped back";
        }
        Steps(1);
        largest = std::max(largest, go->transform()->localScale().y);
        if (frame == 23) {
            EXPECT_TRUE(Tweens::IsTweening(Key())) << "still on its way back at 0.575 s";
        }
    }
    // The peak is 2 * 1.2 = 2.4. Frames sample the curve and may miss its very top, so anything
    // above 2.38 counts as reached.
    EXPECT_LE(largest, s0.y * 1.2f + 1e-5f);
    EXPECT_GT(largest, s0.y * 1.19f);
    EXPECT_EQ(go->transform()->localScale(), s0) << "at 0.6 s";
    EXPECT_FALSE(Tweens::IsTweening(Key()));

    WidgetTweenExtension::DOPopFastScale(go, 2);
    // Twelve steps are 0.3 s and one more makes 0.325 s, so the fast pop ends between these two.
    Steps(12);
    EXPECT_TRUE(Tweens::IsTweening(Key())) << "at 0.3 s";
    Steps(1);
    EXPECT_EQ(go->transform()->localScale(), s0) << "by 0.325 s";
    EXPECT_FALSE(Tweens::IsTweening(Key()));
}

// A flash lasts 0.5 s, 20 steps. The second one takes over at 0.1 s and has to put the rest colour
// back before reading it, or the half-red colour would be what it returns to. Only the flash that
// runs to its end calls back.
TEST_F(WidgetTweenExtensionTest, SecondHitFlashStartsFromTheRestColour) {
    widget->set_color(kRest);
    int first = 0, second = 0;
    WidgetTweenExtension::DOHittedColor(widget, kRed, [&] { ++first; });
    Steps(4);
    EXPECT_NE(widget->color(), kRest) << "flashing at 0.1 s";
    WidgetTweenExtension::DOHittedColor(widget, kRed, [&] { ++second; });
    EXPECT_EQ(widget->color(), kRest) << "the interrupted flash is back at rest";
    Steps(10);
    EXPECT_EQ(widget->color(), kRed) << "held at 0.25 s";
    Steps(9);
    EXPECT_EQ(second, 0) << "at 0.475 s";
    Steps(1);
    EXPECT_EQ(second, 1) << "at 0.5 s";
    EXPECT_EQ(widget->color(), kRest);
    Steps(20);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0) << "the completed flash's callback is skipped";
}

// TweenKill stops what runs under the object's key where it stands, but not a widget
// fade, which runs under the widget component's own key.
TEST_F(WidgetTweenExtensionTest, TweenKillStopsObjectKeyRecipesButNotAWidgetFade) {
    struct Case {
        const char* name;
        std::function<void(GameObject*, toolkit::Widget*)> start;
    };
    const Case cases[] = {
        {"flash", [](GameObject*, toolkit::Widget* w) { WidgetTweenExtension::DOHittedColor(w, kRed); }},
        {"punch", [](GameObject* g, toolkit::Widget*) { WidgetTweenExtension::DOSpritePunch(g, {0, 50, 0}, 1); }},
        {"pop", [](GameObject* g, toolkit::Widget*) { WidgetTweenExtension::DOPopScale(g, 2); }},
        {"wobble", [](GameObject* g, toolkit::Widget*) { WidgetTweenExtension::DOShakePunch(g); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = GameObject::Create(c.name);
        auto* w = g->AddComponent<toolkit::Texture>();
        // The fade starts first and lasts 1 s, 40 steps, so it is still running when the kill and
        // the five steps after it are over.
        WidgetTweenExtension::DOFade(w, 0, 1);
        c.start(g, w);
        Steps(3);
        WidgetTweenExtension::TweenKill(g);
        EXPECT_FALSE(Tweens::IsTweening(WidgetTweenExtension::ObjectKey(g)));
        // Taken after the kill and not before the recipe: killed tweens stay where they are and do
        // not go back to rest.
        const Color colour = w->color();
        const Vector3 pos = g->transform()->localPosition(), scale = g->transform()->localScale();
        const Vector3 angles = g->transform()->localEulerAngles();
        const float alpha = w->alpha();
        Steps(5);
        // The colour is compared by channel and not as a whole, because the fade goes on changing
        // the alpha.
        EXPECT_EQ(w->color().r, colour.r);
        EXPECT_EQ(w->color().g, colour.g);
        EXPECT_EQ(g->transform()->localPosition(), pos);
        EXPECT_EQ(g->transform()->localScale(), scale);
        EXPECT_EQ(g->transform()->localEulerAngles(), angles);
        EXPECT_TRUE(Tweens::IsTweening(WidgetTweenExtension::ObjectKey(w))) << "the fade runs on";
        EXPECT_LT(w->alpha(), alpha);
    }
}

// The first wobble also lifts the object. The second must stop it without moving it back, so for
// 150 steps, 3.75 s, the position stays exactly at the raised one while the angle changes.
TEST_F(WidgetTweenExtensionTest, RotationWobbleAfterAHopWobbleKeepsTheRaisedPosition) {
    WidgetTweenExtension::DOShakePunch(go);
    Steps(5);
    const Vector3 raised = go->transform()->localPosition();
    ASSERT_GT(raised.y, 0.05f);
    WidgetTweenExtension::DOShakeRoundZAxis(go);
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        ASSERT_EQ(go->transform()->localPosition(), raised) << "frame " << i;
    }
    EXPECT_TRUE(Tweens::IsTweening(Key())) << "endless";
    EXPECT_NE(go->transform()->localEulerAngles(), Vector3{}) << "it still wobbles";
}

TEST_F(WidgetTweenExtensionTest, EndlessWobblesEndWithTheirObject) {
    const int before = Tweens::PlayingCount();
    std::vector<std::string> keys;
    // The two remainders cross both wobbles with both ways of destroying, five objects each: i = 0
    // is the rotation wobble with Destroy, i = 3 the hop wobble with DestroyImmediate.
    for (int i = 0; i < 20; ++i) {
        GameObject* g = GameObject::Create("wobbling");
        (i % 2 ? WidgetTweenExtension::DOShakePunch : WidgetTweenExtension::DOShakeRoundZAxis)(g);
        // The key is made from the object, so it has to be taken before the object is destroyed.
        keys.push_back(WidgetTweenExtension::ObjectKey(g));
        if (i % 4 < 2) {
            engine::Object::Destroy(g);
        } else {
            engine::Object::DestroyImmediate(g);
        }
    }
    // Destroy takes effect later than the call, so a few frames must pass before the tweens can be
    // expected to be gone.
    Steps(3);
    for (const std::string& key : keys) EXPECT_FALSE(Tweens::IsTweening(key)) << key;
    EXPECT_EQ(Tweens::PlayingCount(), before);

    WidgetTweenExtension::DOShakePunch(go);
    Steps(100);
    EXPECT_TRUE(Tweens::IsTweening(Key())) << "a live object wobbles on";
}

// The hop starts at y 4 and rises by 10, so 14 is its top. Twenty steps are its 0.5 s, after which
// the object is back on its start. A count of -1 hops without end and is still playing after 200
// steps, 5 s.
TEST_F(WidgetTweenExtensionTest, BounceHopsCountTimesAfterCompletingScaleTweens) {
    engine::Transform* t = go->transform();
    t->set_localPosition({3, 4, 0});
    Tweens::ScaleLocal(t, 3, 1);
    Steps(3);
    tween::Tween hop = WidgetTweenExtension::Bounce(go, 10, 1, 0.5f);
    EXPECT_EQ(t->localScale(), (Vector3{3, 3, 3})) << "the running scale tween completed";
    float highest = 0;
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        highest = std::max(highest, t->localPosition().y);
    }
    EXPECT_GT(highest, 9.0f);
    EXPECT_LE(highest, 14.0f + 1e-4f);
    EXPECT_EQ(t->localPosition(), (Vector3{3, 4, 0})) << "one hop, back down";
    EXPECT_FALSE(hop.IsActive());

    tween::Tween endless = WidgetTweenExtension::Bounce(go, 10, -1, 0.5f);
    Steps(200);
    EXPECT_TRUE(endless.IsPlaying());
}

TEST_F(WidgetTweenExtensionTest, WidthAndColourTweens) {
    WidgetTweenExtension::DOSpriteWidth(widget, 10.9f, 0.2f);
    Steps(8);
    EXPECT_EQ(widget->width(), 10) << "rounded down";

    WidgetTweenExtension::DOColor(widget, kRed, 1);
    Steps(8);
    EXPECT_NE(widget->color(), kRed);
    // A new colour tween completes the running one first, so the blend towards blue starts from
    // full red and not from the mix reached after 0.2 s.
    WidgetTweenExtension::DOColor(widget, kBlue, 1);
    EXPECT_EQ(widget->color(), kRed) << "the first jumped to its end";
    Steps(20);
    EXPECT_GT(widget->color().r, 0);
    EXPECT_GT(widget->color().b, 0) << "from red towards blue";
    Steps(20);
    EXPECT_EQ(widget->color(), kBlue);

    auto* panel = GameObject::Create("panel")->AddComponent<toolkit::Panel>();
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    WidgetTweenExtension::DOFade(panel, 0.25f, 0.2f);
    WidgetTweenExtension::DOColorFade(sr, kBlue, 0.2f, 0.1f);
    // Four steps are the 0.1 s of delay, in which the colour must not change. Eight more cover the
    // 0.2 s of the blend, and by then the panel's fade is over too.
    Steps(4);
    EXPECT_EQ(sr->color(), kRest) << "still waiting for its delay";
    Steps(8);
    EXPECT_EQ(sr->color(), kBlue);
    EXPECT_EQ(panel->alpha(), 0.25f);
}

// A null object gives an empty tween, or nothing from the recipes that return none, and leaves
// nothing playing. The casts choose between the DOFade overloads, as a bare nullptr would fit
// both.
TEST_F(WidgetTweenExtensionTest, MissingObjectsMakeNoTween) {
    EXPECT_FALSE(WidgetTweenExtension::DOFade(static_cast<toolkit::Widget*>(nullptr), 0, 1));
    EXPECT_FALSE(WidgetTweenExtension::DOFade(static_cast<toolkit::Panel*>(nullptr), 0, 1));
    EXPECT_FALSE(WidgetTweenExtension::DOColorFade(nullptr, kRed, 1, 0));
    EXPECT_FALSE(WidgetTweenExtension::DOSpriteWidth(nullptr, 1, 1));
    EXPECT_FALSE(WidgetTweenExtension::DOColor(nullptr, kRed, 1));
    EXPECT_FALSE(WidgetTweenExtension::DOSpritePunch(nullptr, {1, 1, 1}, 1));
    EXPECT_FALSE(WidgetTweenExtension::Bounce(nullptr, 1, 1, 1));
    WidgetTweenExtension::DOHittedColor(nullptr, kRed);
    WidgetTweenExtension::DOPopScale(nullptr, 2);
    WidgetTweenExtension::DOPopFastScale(nullptr, 2);
    WidgetTweenExtension::DOShakePunch(nullptr);
    WidgetTweenExtension::DOShakeRoundZAxis(nullptr);
    WidgetTweenExtension::TweenKill(nullptr);
    EXPECT_EQ(Tweens::PlayingCount(), 0);
}

// A widget fade has no target the library could watch: a widget destroyed under it must
// not be written to.
TEST_F(WidgetTweenExtensionTest, FadeOfADestroyedWidgetWritesNothing) {
    bool done = false;
    WidgetTweenExtension::DOFade(widget, 0, 0.2f, [&] { done = true; });
    // The widget goes at 0.05 s of a 0.2 s fade. The tween itself runs on to its end, so the
    // callback still comes, and only the writes to the widget must stop.
    Steps(2);
    engine::Object::Destroy(widget);
    Steps(10);
    EXPECT_TRUE(done);
}

}  // namespace
