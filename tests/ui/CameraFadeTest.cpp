/*
 * Checks the full-screen fade: an overlay made on demand from the root object's template, whose
 * raw image gets a new alpha each step until the fade's callback runs. The callback is the part
 * that others wait for, so it has to come once at delay plus duration even if the overlay dies,
 * and at once if no overlay can be made. The app and fade instances and the tween library are
 * static, so the fixture and the cases reset them. StepTo moves the clock in whole frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "engine/RawImage.h"
#include "support/LogCapture.h"
#include "tween/Tweens.h"
#include "ui/CameraFade.h"

namespace {

using quillon::CameraFade;

constexpr float kFrame = 1.0f / 60;

// A root object (left asleep: only its fade template matters) and the tween library on
// the stepped clock.
class CameraFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tween::Tweens::Reset();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        root = engine::GameObject::Create("GameApp");
        root->SetActive(false);
        app = root->AddComponent<quillon::GameApp>();
        // The root stays asleep, so the test itself sets the instance through which the fade finds
        // its template.
        quillon::GameApp::mInstance = app;
    }
    void TearDown() override {
        quillon::GameApp::mInstance.reset();
        tween::Tweens::Reset();
    }
    void GiveTemplate(const std::string& json) {
        app->kFadePrefab =
            engine::ObjectTemplate::CreateFromJson("Fade", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(app->kFadePrefab);
    }
    // Valid only while the overlay and its image exist, since both are dereferenced.
    float Alpha() const { return CameraFade::mInstance->m_FadeRawImage->color().a; }
    // Steps whole frames up to `seconds` from the start of the test.
    void StepTo(float seconds) {
        // Half a frame of margin absorbs the rounding in the summed time: 0.15 s is 9 frames, and
        // without the margin a sum just below 0.15 would add a tenth. The target counts from the
        // start of the test, so a wait from now is written as elapsed plus the wait.
        while (elapsed + kFrame / 2 < seconds) {
            player.Step(kFrame);
            elapsed += kFrame;
        }
    }

    engine::Player player;
    engine::GameObject* root = nullptr;
    quillon::GameApp* app = nullptr;
    float elapsed = 0;
    testsupport::LogCapture log;
};

constexpr const char* kOverlay = R"({"name": "Fade", "components": [{"type": "Engine.RawImage"}]})";

TEST_F(CameraFadeTest, FadesToBlackThenAfterTheDelayBackToClear) {
    GiveTemplate(kOverlay);
    int called = 0;
    CameraFade::StartAlphaFade(0, 1, 0.3f, 0, [&] { ++called; });
    CameraFade* fade = CameraFade::mInstance.get();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->gameObject()->name(), "CameraFade");
    EXPECT_EQ(fade->transform()->parent(), root->transform());
    ASSERT_TRUE(fade->m_FadeTexture);
    EXPECT_EQ(fade->m_FadeRawImage->texture(), fade->m_FadeTexture.get()) << "shows the one-pixel texture";
    EXPECT_EQ(fade->m_FadeTexture->width(), 1);
    EXPECT_EQ(fade->m_FadeTexture->GetPixel(0, 0), (engine::Color{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(Alpha(), 0);

    StepTo(0.15f);
    EXPECT_NEAR(Alpha(), 0.5f, 1e-4f);
    EXPECT_EQ(called, 0);
    StepTo(0.3f);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_EQ(called, 1);

    // This fade starts at 0.3, waits until 0.5 and runs until 1.5, so alpha is half way at 1.0.
    CameraFade::StartAlphaFade(1, 0, 1, 0.2f, nullptr);
    EXPECT_EQ(CameraFade::instance(), fade) << "one overlay";
    StepTo(0.5f);
    EXPECT_FLOAT_EQ(Alpha(), 1) << "held through the delay";
    StepTo(1.0f);
    EXPECT_NEAR(Alpha(), 0.5f, 1e-4f);
    StepTo(1.5f);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    // Alpha has reached 0 here, so it is replaced by 1 to compare the other three channels alone.
    const engine::Color c = fade->m_FadeRawImage->color();
    EXPECT_EQ((engine::Color{c.r, c.g, c.b, 1}), (engine::Color{0, 0, 0, 1})) << "always black";
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(log.Has("CameraFade"));
}

TEST_F(CameraFadeTest, OverlappingFadesBothRunAndBothCallBack) {
    GiveTemplate(kOverlay);
    std::string calls;
    // The first fade runs from 0 to 0.5 and the second from 0.1 to 0.3. The second ends at alpha
    // 0, but the first goes on writing and leaves 1 behind; starting a fade does not cancel the
    // one before it.
    CameraFade::StartAlphaFade(0, 1, 0.5f, 0, [&] { calls += "first "; });
    StepTo(0.1f);
    CameraFade::StartAlphaFade(1, 0, 0.2f, 0, [&] { calls += "second "; });
    StepTo(0.3f);
    EXPECT_EQ(calls, "second ");
    StepTo(0.6f);
    EXPECT_EQ(calls, "second first ");
    EXPECT_FLOAT_EQ(Alpha(), 1) << "the longer fade writes last";
}

// Whoever waits for a fade (a scene load) goes on even when the overlay goes under it.
TEST_F(CameraFadeTest, AFadeWhoseOverlayGoesStillCallsBackOnceOnTime) {
    GiveTemplate(kOverlay);
    struct Case {
        const char* name;
        float delay;
        void (*destroy)(CameraFade*);
    } cases[] = {
        {"the overlay", 0, [](CameraFade* f) { engine::Object::Destroy(f->gameObject()); }},
        {"the overlay at once", 0, [](CameraFade* f) { engine::Object::DestroyImmediate(f->gameObject()); }},
        {"its image", 0, [](CameraFade* f) { engine::Object::Destroy(f->m_FadeRawImage.get()); }},
        {"the overlay during the delay", 0.2f,
         [](CameraFade* f) { engine::Object::DestroyImmediate(f->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The due time is fixed before the fade starts, and the callback is checked three frames
        // either side of it. The overlay goes 0.1 s in, which in the last case is half way through
        // the delay.
        const float end = elapsed + c.delay + 0.3f;
        int called = 0;
        CameraFade::StartAlphaFade(0, 1, 0.3f, c.delay, [&] { ++called; });
        ASSERT_TRUE(CameraFade::mInstance);
        StepTo(elapsed + 0.1f);
        c.destroy(CameraFade::mInstance.get());
        StepTo(end - 0.05f);
        EXPECT_EQ(called, 0) << "not before its time";
        StepTo(end + 0.05f);
        EXPECT_EQ(called, 1);
        StepTo(end + 1);
        EXPECT_EQ(called, 1) << "once";
        // Drops the handle so that the next case gets an overlay of its own; after the case that
        // destroys the image, the old object is still there but has nothing to fade.
        CameraFade::mInstance.reset();
    }
    int called = 0;
    CameraFade::StartAlphaFade(0, 1, 0.3f, 0, [&] { ++called; });
    EXPECT_TRUE(CameraFade::mInstance) << "a new overlay for the next fade";
    StepTo(elapsed + 0.35f);
    EXPECT_EQ(called, 1);
    EXPECT_FLOAT_EQ(Alpha(), 1);
}

TEST_F(CameraFadeTest, WithoutTheOverlayAFadeCallsBackAtOnceWithAWarning) {
    struct Case {
        const char* name;
        const char* overlay;  // null: no template
        bool root;
    } cases[] = {
        {"no template", nullptr, true},
        {"no root object", kOverlay, false},
        {"no raw image", R"({"name": "Fade"})", true},
    };
    // The cases break different links of the same chain: the template, the root object that
    // supplies it, and the image on the instance. Each has to warn and still call back.
    for (const Case& c : cases) {
        log.Clear();
        CameraFade::mInstance.reset();
        app->kFadePrefab.reset();
        if (c.overlay) GiveTemplate(c.overlay);
        if (!c.root) quillon::GameApp::mInstance.reset();
        int called = 0;
        CameraFade::StartAlphaFade(0, 1, 0.3f, 0, [&] { ++called; });
        EXPECT_EQ(called, 1) << c.name;
        EXPECT_EQ(log.Count("no fade overlay"), 1) << c.name << "\n" << log.Dump();
        CameraFade::StartAlphaFade(0, 1, 0.3f, 0, nullptr);  // nothing to call
        // One case takes the root away; unless it is put back, the next case would meet a missing
        // root instead of a missing image.
        quillon::GameApp::mInstance = app;
    }
}

}  // namespace
