/*
 * Tests a component that gives its widget a material with a band of light sweeping across the
 * picture. The sweep advances with renders of the widget's draw call, stops, and starts again
 * after a pause, so the timing tests count renders and frames. The other tests follow the
 * material's lifetime: it must last as long as the widget draws with it, even after the component
 * has gone, and no longer. The band texture is a static shared by the flow lights, so the fixture
 * releases it after each test.
 */
#include "ui/FlowTexture.h"

#include <gtest/gtest.h>

#include <functional>

#include "WidgetFixture.h"
#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "toolkit/ToolkitDrawCall.h"
#include "ui/LazyTexture.h"

namespace {

using engine::GameObject;
using quillon::FlowTexture;
using quillon::LazyTexture;

class FlowTextureTest : public uitest::WidgetTest {
protected:
    void TearDown() override {
        // The static would carry this test's band into the next one, so it is released before the
        // base fixture shuts down.
        FlowTexture::gFLOWLIGHT.reset();
        WidgetTest::TearDown();
    }
    // A drawn LazyTexture with a flow light; the picture comes through the flow material.
    FlowTexture* Make() {
        // The LazyTexture is added before the FlowTexture, so the new component finds a widget on
        // its object to give its material to. Each call also points the fixture's widget at the
        // new object.
        GameObject* go = GameObject::Create("flow", panel->gameObject());
        widget = go->AddComponent<LazyTexture>();
        widget->SetDimensions(100, 100);
        FlowTexture* flow = go->AddComponent<FlowTexture>();
        // There is no material when its shader cannot be found, hence the check.
        if (flow->mCurMaterial) flow->mCurMaterial->set_mainTexture(uitest::MakeTexture("picture", 64, 64));
        return flow;
    }
    // Renders of the widget's draw call until the sweep ends (at most `limit` frames).
    int Sweep(FlowTexture* flow, int limit = 200) {
        // A widget that has not been drawn yet has no draw call and counts as zero renders. By the
        // end of the loop it must have one, because the last line reads it unchecked.
        const int before = widget->drawCall() ? widget->drawCall()->renderCount() : 0;
        // The limit turns a sweep that never ends into a wrong count instead of an endless loop.
        for (int i = 0; i < limit && flow->mIsPlaying; ++i) Frames();
        return widget->drawCall()->renderCount() - before;
    }

    LazyTexture* widget = nullptr;
};

TEST_F(FlowTextureTest, SweepsOnRendersAndPausesBetweenSweeps) {
    // Set before Make, because the material is expected to hold this texture as soon as the
    // component exists.
    FlowTexture::gFLOWLIGHT = uitest::MakeTexture("band", 8, 8);
    FlowTexture* flow = Make();
    ASSERT_TRUE(flow->mCurMaterial);
    EXPECT_EQ(widget->material(), flow->mCurMaterial.get());
    EXPECT_EQ(flow->mCurMaterial->GetTexture(FlowTexture::kFlowLightTex), FlowTexture::gFLOWLIGHT.get());
    EXPECT_TRUE(flow->mIsPlaying) << "the first sweep starts at once";

    Frames(2);  // the first update repaints: the widget joins its panel again a frame later
    ASSERT_NE(widget->drawCall(), nullptr);
    ASSERT_EQ(widget->drawCall()->renderCount(), 1);
    engine::Material* drawn = widget->drawCall()->dynamicMaterial();
    EXPECT_EQ(drawn->GetFloat(FlowTexture::kIsOpenFlowLight), 1);
    // One render has happened, so the offset stands at exactly one step.
    EXPECT_FLOAT_EQ(drawn->GetFloat(FlowTexture::kFlowLightOffset), 0.008f);
    // The added one is the render already counted above. After 62 steps the offset is 0.496, still
    // below 0.5; the 63rd brings it to 0.504 and ends the sweep.
    EXPECT_EQ(Sweep(flow) + 1, 63) << "0.008 × 63 ≥ 0.5";
    EXPECT_EQ(drawn->GetFloat(FlowTexture::kIsOpenFlowLight), 0);

    // At 60 frames a second, 179 frames are just under 2.99 s and the 180th completes the 3 s
    // pause, so the two checks sit on either side of the restart.
    Frames(179);
    EXPECT_FALSE(flow->mIsPlaying) << "2.98 s after the end";
    Frames();
    EXPECT_TRUE(flow->mIsPlaying) << "3 s after the end";

    // Five steps of 0.1 reach 0.5, so a count of five shows that the replay starts from the
    // beginning and uses the new speed.
    flow->mUvSpeed = 0.1f;
    flow->PlayOnceAgain();
    EXPECT_EQ(Sweep(flow), 5);
}

TEST_F(FlowTextureTest, RetryTextureTakesTheWidgetsPictureAndUnloadClearsTheBand) {
    FlowTexture* flow = Make();
    engine::Texture2D* picture = flow->mCurMaterial->mainTexture();
    // Empties the component's own reference, so RetryTexture has to make a new material and get
    // the picture from the widget.
    flow->mCurMaterial.reset();
    flow->RetryTexture();
    ASSERT_TRUE(flow->mCurMaterial) << "made again";
    EXPECT_EQ(flow->mCurMaterial->mainTexture(), picture);

    FlowTexture::gFLOWLIGHT = uitest::MakeTexture("band", 8, 8);
    quillon::GameResident::Unload();
    EXPECT_FALSE(FlowTexture::gFLOWLIGHT);
}

TEST_F(FlowTextureTest, TheMaterialOutlivesTheComponentOnlyWhileItsWidgetDrawsWithIt) {
    FlowTexture* flow = Make();
    // A Ref does not keep its object alive; it turns false once the object is destroyed. That is
    // how these tests observe the material's end while still holding a reference to it.
    engine::Ref<engine::Material> kept = flow->mCurMaterial;
    engine::Object::Destroy(flow);
    Frames();
    EXPECT_TRUE(kept) << "the widget still draws with it";
    EXPECT_EQ(widget->material(), kept.get());

    // Adding a new component switches the widget to a new material, and the old one must be gone
    // at once, without waiting for a frame.
    FlowTexture* again = widget->gameObject()->AddComponent<FlowTexture>();
    EXPECT_FALSE(kept) << "the widget draws with the new flow light's material now";
    engine::Ref<engine::Material> gone = again->mCurMaterial;
    ASSERT_TRUE(gone);
    engine::Object::Destroy(widget->gameObject());
    Frames();
    EXPECT_FALSE(gone) << "goes with the widget";
}

// Every way the material stops being drawn destroys it, whichever of the component and
// its widget goes first, and however they go.
TEST_F(FlowTextureTest, NoEndLeavesTheMaterialBehind) {
    using Step = std::function<void(FlowTexture*, LazyTexture*)>;
    // Shared first step of the cases where the component goes before the widget. It leaves the
    // widget alone with the material, so the end step has to be what destroys it.
    const Step destroyFlow = [](FlowTexture* flow, LazyTexture*) { engine::Object::Destroy(flow); };
    struct Case {
        const char* name;
        Step first;  // the widget still draws with the material after this one
        Step end;
    } cases[] = {
        {"the component, then the widget", destroyFlow,
         [](FlowTexture*, LazyTexture* w) { engine::Object::Destroy(w); }},
        {"the component, then the object", destroyFlow,
         [](FlowTexture*, LazyTexture* w) { engine::Object::Destroy(w->gameObject()); }},
        {"the component, then the object at once", destroyFlow,
         [](FlowTexture*, LazyTexture* w) { engine::Object::DestroyImmediate(w->gameObject()); }},
        {"the component, then another material", destroyFlow,
         [](FlowTexture*, LazyTexture* w) {
             // Here the widget survives and only stops using the flow material, which must be
             // enough to end that material.
             w->set_material(engine::Object::Create<engine::Material>("own", "Unlit/Transparent Colored"));
         }},
        {"the component, then another shader", destroyFlow,
         [](FlowTexture*, LazyTexture* w) { w->set_shader(engine::Shader::Find("Unlit/Transparent Colored")); }},
        {"the object at once", nullptr,
         [](FlowTexture*, LazyTexture* w) { engine::Object::DestroyImmediate(w->gameObject()); }},
        {"the object", nullptr, [](FlowTexture*, LazyTexture* w) { engine::Object::Destroy(w->gameObject()); }},
        {"the widget, then the component", nullptr,
         [](FlowTexture* flow, LazyTexture* w) {
             // The widget goes immediately and the component only in the next frame, so for a
             // moment the component exists without its widget.
             engine::Object::DestroyImmediate(w);
             engine::Object::Destroy(flow);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowTexture* flow = Make();
        Frames(2);
        engine::Ref<engine::Material> material = flow->mCurMaterial;
        ASSERT_TRUE(material);
        // Cases without a first step go straight to the end, with the component still present.
        if (c.first) {
            c.first(flow, widget);
            Frames();
            ASSERT_TRUE(material) << "still drawn";
            ASSERT_EQ(widget->material(), material.get());
        }
        // Turns false if the end step destroys the widget, whereas the plain pointer in the
        // fixture would dangle.
        engine::Ref<LazyTexture> held = widget;
        c.end(flow, widget);
        Frames();
        EXPECT_FALSE(material);
        // Only the cases that change the material or shader still have a widget here; its object
        // is removed so it does not draw on in the next case.
        if (LazyTexture* w = held.get()) engine::Object::DestroyImmediate(w->gameObject());
    }
}

// A script may ask for the picture before the object was ever active: that material is
// the flow light's when it wakes, and goes with it even when it never woke.
TEST_F(FlowTextureTest, AMaterialMadeBeforeTheObjectWokeIsKeptAndDestroyed) {
    for (const bool wake : {true, false}) {
        SCOPED_TRACE(wake ? "woken" : "never woken");
        GameObject* go = GameObject::Create("asleep", panel->gameObject());
        // Made inactive before the components are added, so neither of them wakes on being added.
        go->SetActive(false);
        go->AddComponent<LazyTexture>();
        FlowTexture* flow = go->AddComponent<FlowTexture>();
        // Makes the material while the object is still asleep. Waking it later must adopt this
        // one, since a second material would leave the first without an owner.
        flow->RetryTexture();
        engine::Ref<engine::Material> early = flow->mCurMaterial;
        ASSERT_TRUE(early);
        if (wake) {
            go->SetActive(true);
            EXPECT_EQ(flow->mCurMaterial.get(), early.get()) << "not made again";
        }
        // In the second round the component has never woken, so the cleanup cannot depend on
        // anything that waking sets up.
        engine::Object::DestroyImmediate(go);
        EXPECT_FALSE(early);
    }
}

TEST_F(FlowTextureTest, WithoutItsShaderNoMaterialAndTheWidgetDrawsOn) {
    // Leaves a single shader in the list, so the flow light's own shader cannot be found while the
    // widget's ordinary one still can.
    contenttest::WriteText(resources() / "builtin_shaders.txt", "Unlit/Transparent Colored\n");
    auto* plain = GameObject::Create("plain", panel->gameObject())->AddComponent<LazyTexture>();
    engine::Material* own = engine::Object::Create<engine::Material>("own", "Unlit/Transparent Colored");
    own->set_mainTexture(uitest::MakeTexture("picture", 64, 64));
    plain->set_material(own);
    FlowTexture* flow = plain->gameObject()->AddComponent<FlowTexture>();
    EXPECT_FALSE(flow->mCurMaterial);
    EXPECT_EQ(FlowTexture::CreateMaterial(), nullptr);
    // A failed flow light must leave the widget's material in place, or the widget would stop
    // drawing.
    EXPECT_EQ(plain->material(), own);
    Frames(2);
    ASSERT_NE(plain->drawCall(), nullptr);
    EXPECT_GT(plain->drawCall()->renderCount(), 0);
}

}  // namespace
