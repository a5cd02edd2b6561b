// The lucky-spin popup as the game opens it: a started script host (the library
// "LuckySpinPopup" among its libraries), the sample's templates in the built-in resources
// with the catalogue, the object and texture pools and the tween library over them, a UI,
// the player stepped at 60 frames a second on a seeded random stream, and a script frame
// bound to the five "ZANTIVO_LUCKYSPIN_" events that notes each with the game time it came.
// A test may change the resources (`WriteResources`, before the catalogue is built).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/PrefabManager.h"
#include "engine/AsyncOperation.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "meta/LuckySpinPopupHandler.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LuaRun.h"
#include "support/SampleTemplates.h"
#include "support/UiScene.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"
#include "ui/UIFixture.h"

namespace spintest {

using quillon::LuckySpinPopupHandler;

constexpr float kFrame = 1.0f / 60;
constexpr int32_t kSeed = 20261227;
constexpr const char* kPopupTemplate = "addons/briskos/LuckySpinPopup";
constexpr std::array<std::string_view, 5> kEvents = {
    LuckySpinPopupHandler::kGainItemEvent, LuckySpinPopupHandler::kClaimEvent, LuckySpinPopupHandler::kRewardEvent,
    LuckySpinPopupHandler::kOneMoreEvent, LuckySpinPopupHandler::kCloseEvent};

// An event as the listener heard it: "<event>[:<type>=<value>...]" and the game time.
struct Heard {
    std::string line;
    float time = 0;
};

class LuckySpinTest : public uitest::UITest, protected testsupport::UiScene {
protected:
    void SetUp() override {
        UITest::SetUp();
        std::string error;
        ASSERT_TRUE(samples.CopyTo(resources(), error)) << error;
        WriteResources();
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        quillon::PrefabManager::Init();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        tween::Tweens::SetTweensCapacity(1000, 400);
        engine::Random::InitState(kSeed);
        BuildUi(false);
        quillon::LuaCSFrame* listener = Open("Listener");
        ASSERT_NE(listener, nullptr);
        for (std::string_view event : kEvents) quillon::OrlUI2DParent::BindEventAndFrame(event, listener);
        reactions["Listener"] = [this](const std::string&) {
            // The line after the frame's name.
            heard.push_back({calls.back().substr(calls.back().find(':') + 1), engine::Time::time()});
        };
    }
    void TearDown() override {
        tween::Tweens::Reset();
        UITest::TearDown();
        engine::AsyncOperation::ClearAll();
        quillon::GameGlobal::Reset();
    }

    // Files the catalogue must see before it is built.
    virtual void WriteResources() {}

    // A new popup under the UI, made from the sample's template.
    LuckySpinPopupHandler* OpenPopup() {
        engine::ObjectTemplate* t = samples.Template(kPopupTemplate);
        EXPECT_NE(t, nullptr) << log.Dump();
        engine::GameObject* go = t ? t->Instantiate(ui) : nullptr;
        return go ? go->GetComponent<LuckySpinPopupHandler>() : nullptr;
    }
    // A popup entered through the library and one frame on.
    LuckySpinPopupHandler* EnteredPopup() {
        LuckySpinPopupHandler* popup = OpenPopup();
        if (!popup) return nullptr;
        EXPECT_EQ(Call("ClickEnterPopup", popup), "");
        Frames(1);
        return popup;
    }

    void Frames(int n) { player->StepFrames(n, kFrame); }
    // Steps frame by frame until `done` holds, at most `limit` frames; the frames stepped.
    int FramesUntil(const std::function<bool()>& done, int limit = 600) {
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    // Runs `code` with the global `obj` set to `o`; "" or the error.
    std::string Lua(const std::string& code, engine::Object* o = nullptr) {
        quillon::LuaToAddonMgr::PushObject(o);
        lua_setglobal(L, "obj");
        return testsupport::RunLua(L, code);
    }
    // LuckySpinPopup.<function>(<popup's object>[, <more>]).
    std::string Call(const std::string& function, const LuckySpinPopupHandler* popup, const std::string& more = "") {
        return Lua("LuckySpinPopup." + function + "(obj" + (more.empty() ? "" : ", " + more) + ")",
                   popup ? popup->gameObject() : nullptr);
    }

    // Seeds the engine's generator so that the next draw falls on `slot`.
    static void DrawNext(const LuckySpinPopupHandler& popup, int32_t slot) {
        for (int32_t seed = 1; seed < 100000; ++seed) {
            engine::Random::InitState(seed);
            if (popup.SlotOfDraw(engine::Random::Range(0, 32)) == slot) {
                engine::Random::InitState(seed);
                return;
            }
        }
        ADD_FAILURE() << "no seed draws slot " << slot;
    }
    // Spins onto `slot` through the library and steps until the prize is shown.
    void SpinOnto(LuckySpinPopupHandler* popup, int32_t slot) {
        DrawNext(*popup, slot);
        ASSERT_EQ(Call("ClickStop", popup), "");
        FramesUntil([&] { return !heard.empty(); });
        ASSERT_FALSE(heard.empty()) << "the spin never ended";
    }

    // The z of a transform's world rotation in [0, 360).
    static float WorldZ(const engine::GameObject* go) { return go->transform()->rotation().eulerAngles().z; }
    // How far apart two angles are, either way round.
    static float AngleGap(float a, float b) { return std::fabs(engine::DeltaAngle(a, b)); }

    // The events heard, lines only.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Heard& h : heard) lines.push_back(h.line);
        return lines;
    }
    // Seconds from the first event heard with line `from` to the first with line `to`; -1 when either is missing.
    float Between(const std::string& from, const std::string& to) const {
        float a = -1, b = -1;
        for (const Heard& h : heard) {
            if (a < 0 && h.line == from) a = h.time;
            if (b < 0 && h.line == to) b = h.time;
        }
        return a < 0 || b < 0 ? -1 : b - a;
    }

    testsupport::SampleTemplates samples;
    testsupport::LogCapture log;
    std::vector<Heard> heard;
};

}  // namespace spintest
