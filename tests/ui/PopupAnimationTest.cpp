/*
 * Drives a popup's opening pop frame by frame and checks its scale, fade, sound, callback and
 * animator triggers, first from C++ and then through the Lua table UIPopup. The fixture puts two
 * sounds on disk and in the sound table, starts the managers that play them, and builds a popup
 * whose resting pose is recorded when it wakes. A pop lasts 24 frames of 1/60 s, and its callback
 * comes with the last of them. The tests therefore step to the frame where each leg of the pop
 * ends and read the body there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TriggerAnimator.h"
#include "UIFixture.h"
#include "app/AudioSourceMgr.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolFixture.h"
#include "content/AssetPoolManager.h"
#include "data/MBInfoMgr.h"
#include "engine/AsyncOperation.h"
#include "support/LuaRun.h"
#include "toolkit/Panel.h"
#include "tween/Tweens.h"
#include "ui/PopupAnimation.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::PopupAnimation;

// At this step the whole pop of 0.4 s takes 24 frames, and its legs end on whole frames: 12, 18
// and 24.
constexpr float kFrame = 1.0f / 60;

// A popup whose body (with a panel, unless told otherwise) rests at (5, 6) at scale 2,
// with an animator of both triggers on the popup and one of "Open" only on the body.
// The sound table names the clips "pop" (661) and "chime" (700) on the audio channels.
class PopupAnimationTest : public UITest {
protected:
    // The sound files are written before the managers start. The sound table is reached through a
    // static view that outlives the fixture, so the rows moved into it here have to be cleared
    // again in TearDown.
    void SetUp() override {
        UITest::SetUp();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        contenttest::WriteText(resources() / "Sounds/pop.wav", contenttest::Wav(0.5f));
        contenttest::WriteText(resources() / "Sounds/chime.wav", contenttest::Wav(0.5f));
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        quillon::GameGlobal::LoadConfig();
        quillon::AudioSourceMgr::Init();
        auto& sounds = quillon::mb_data_sound_list::GetView();
        sounds.Reset(2);
        for (auto [id, path] : {std::pair{661, "pop"}, std::pair{700, "chime"}}) {
            auto row = std::make_unique<quillon::mb_data_sound_list>();
            row->id = id;
            row->path = quillon::MBString(path);
            sounds.Add(std::move(row));
        }
    }
    void TearDown() override {
        quillon::mb_data_sound_list::GetView().Reset(0);
        tween::Tweens::Reset();
        UITest::TearDown();
        engine::AsyncOperation::ClearAll();
        quillon::GameGlobal::Reset();
    }
    // How many sounds play, and the clip of the one started last while it waits for its clip.
    static size_t SoundCount() { return quillon::AudioSourceMgr::mInstance->mCurAudio.size(); }
    // The clip is known through the sound's cache entry; with no sound playing, or none waiting on
    // a cache entry, the result is an empty string.
    static std::string LastSound() {
        const auto& playing = quillon::AudioSourceMgr::mInstance->mCurAudio;
        return playing.empty() || !playing.back()->cache ? "" : playing.back()->cache->fileUri;
    }
    // The popup stays inactive until its target is set, because it takes the body's position and
    // scale and collects the animators when it wakes. Each call overwrites body, both and
    // openOnly, so the helpers below speak of the popup made last.
    PopupAnimation* Popup(bool withPanel = true) {
        GameObject* go = GameObject::Create("Popup");
        go->SetActive(false);
        body = GameObject::Create("Body", go);
        body->transform()->set_localPosition({5, 6, 0});
        body->transform()->set_localScale({2, 2, 2});
        if (withPanel) body->AddComponent<toolkit::Panel>();
        both = AddTriggerAnimator(go, {"Open", "Close"});
        openOnly = AddTriggerAnimator(body, {"Open"});
        auto* popup = go->AddComponent<PopupAnimation>();
        popup->mTarget = body;
        go->SetActive(true);
        return popup;
    }
    // Relative to the resting scale of 2, so 1 means at rest and 0.92 stands for a local scale of
    // 1.84.
    float Scale() const { return body->transform()->localScale().x / 2; }
    // Needs a body with a panel, so it must not be called after Popup(false).
    float Alpha() const { return body->GetComponent<toolkit::Panel>()->alpha(); }
    void Frames(int n) { player->StepFrames(n, kFrame); }
    // PushObject leaves the object on top of the Lua stack, and lua_setglobal pops it while naming
    // it, so the stack ends balanced.
    void Publish(const char* name, GameObject* go) {
        quillon::LuaToAddonMgr::PushObject(go);
        lua_setglobal(L, name);
    }

    GameObject* body = nullptr;
    engine::Animator* both = nullptr;
    engine::Animator* openOnly = nullptr;
};

TEST_F(PopupAnimationTest, PopsTheBodyAndFadesItsPanelInThenCallsBack) {
    PopupAnimation* popup = Popup();
    EXPECT_EQ(popup->originalScale, (Vector3{2, 2, 2}));
    EXPECT_EQ(popup->GameObjectUniqueIDStr, std::to_string(popup->gameObject()->GetInstanceID()));
    // The body is moved away and hidden first, so that the show has to bring back both its place
    // and its visibility.
    body->transform()->set_localPosition({50, 50, 0});
    body->SetActive(false);
    int called = 0;
    popup->ShowPopup([&] { ++called; }, 700);
    EXPECT_TRUE(body->activeSelf());
    EXPECT_EQ(body->transform()->localPosition(), (Vector3{5, 6, 0})) << "back where it was made";
    EXPECT_FLOAT_EQ(Scale(), 0.92f);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    // The first leg takes 12 frames from 0.92 to 1.08. Halfway through it the fade must be under
    // way but not finished.
    Frames(6);
    EXPECT_GT(Alpha(), 0.0f);
    EXPECT_LT(Alpha(), 1.0f);
    Frames(6);
    EXPECT_NEAR(Scale(), 1.08f, 1e-5f);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    // The second leg falls to 0.96 by frame 18, and the third returns to 1 by frame 24, where the
    // callback is due.
    Frames(6);
    EXPECT_NEAR(Scale(), 0.96f, 1e-5f);
    EXPECT_EQ(called, 0);
    Frames(6);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(called, 1);
    // Running on well past the end shows that the callback is not repeated.
    Frames(30);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(tween::Tweens::IsTweening(popup->GameObjectUniqueIDStr));
}

TEST_F(PopupAnimationTest, ASecondShowStartsOverAndOnlyItsCallbackRuns) {
    PopupAnimation* popup = Popup(false);
    std::string calls;
    popup->ShowPopup([&] { calls += "first "; }, 661);
    // Nine frames in, the first pop is still in its first leg. Left alive, it would end 15 frames
    // after the second show, inside the 24 stepped below, and its callback would show up in calls.
    Frames(9);
    EXPECT_GT(Scale(), 0.92f);
    popup->ShowPopup([&] { calls += "second "; }, 661);
    EXPECT_FLOAT_EQ(Scale(), 0.92f);
    Frames(12);
    EXPECT_NEAR(Scale(), 1.08f, 1e-5f) << "the whole pop again";
    Frames(12);
    EXPECT_EQ(calls, "second ");
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(body->GetComponent<toolkit::Panel>(), nullptr) << "popped without a fade";
}

TEST_F(PopupAnimationTest, StateTriggersResetOpenAndCloseWhereTheyExist) {
    PopupAnimation* popup = Popup();
    ASSERT_EQ(popup->animatorsList.size(), 2u);
    // Open is left pending on both animators, so a Close that did not reset it first could still
    // end in the Open state.
    both->SetTrigger("Open");
    openOnly->SetTrigger("Open");
    popup->PopupAnimatorState("Close");
    EXPECT_EQ(StateOf(both), "Close") << "Open reset, Close set";
    EXPECT_EQ(StateOf(openOnly), "Idle") << "Open reset, nothing to set";
    popup->PopupAnimatorState("Open");
    EXPECT_EQ(StateOf(both), "Open");
    EXPECT_EQ(StateOf(openOnly), "Open");

    // The popup's list was filled at waking and still has an entry for this animator, which is now
    // gone.
    engine::Object::DestroyImmediate(openOnly);
    popup->PopupAnimatorState("Close");
    EXPECT_EQ(StateOf(both), "Close") << "a destroyed animator is skipped";
}

TEST_F(PopupAnimationTest, ScriptsShowPopupsAndSetTheirState) {
    PopupAnimation* popup = Popup();
    Publish("popup", popup->gameObject());
    Publish("plain", GameObject::Create("plain"));
    // The first four calls name nil, an object without a popup, and a number; they must pass
    // without an error. Had the plain object's callback run, opened would be true and the nil
    // check at frame 23 would fail.
    ASSERT_EQ(testsupport::RunLua(L, R"(
        UIPopup.ShowPopup(nil)
        UIPopup.ShowPopup(plain, function() opened = true end)
        UIPopup.ShowPopup(42)
        UIPopup.PopupState(plain, "Close")
        UIPopup.ShowPopup(popup, function() opened = (opened or 0) + 1 end, 700)
    )"),
              "");
    EXPECT_FLOAT_EQ(Scale(), 0.92f);
    EXPECT_EQ(SoundCount(), 1u) << "none for a missing popup";
    EXPECT_EQ(LastSound(), "Sounds/chime");
    Frames(23);
    ASSERT_EQ(testsupport::RunLua(L, "assert(opened == nil, tostring(opened))"), "");
    Frames(1);
    ASSERT_EQ(testsupport::RunLua(L, "assert(opened == 1, tostring(opened))"), "") << "called at 0.4 s";

    ASSERT_EQ(testsupport::RunLua(L, R"(UIPopup.ShowPopup(popup) UIPopup.PopupState(popup, "Close"))"), "");
    EXPECT_EQ(SoundCount(), 2u);
    EXPECT_EQ(LastSound(), "Sounds/pop") << "661 by default";
    Frames(24);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(StateOf(both), "Close");

    // The callback runs frames later, outside this chunk, so the chunk itself reports no error.
    ASSERT_EQ(testsupport::RunLua(L, R"(UIPopup.ShowPopup(popup, function() error("in the callback") end))"), "");
    Frames(24);
    EXPECT_FLOAT_EQ(Scale(), 1) << "a failing callback ends the pop all the same";
}

}  // namespace
}  // namespace uitest
