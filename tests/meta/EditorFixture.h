// The level editor as the game opens it: a started script host (the library
// "DoraraDezozid" among its libraries), the sample's templates in the built-in resources
// with the catalogue, the object and texture pools and the tween library over them, a
// 720 × 1280 screen, the player stepped at 60 frames a second on a seeded random stream,
// and the sample's editor scene, whose own UI root and camera become the UI root and
// camera. The level package starts empty under the default name, the clipboard empty,
// and the persistent data folder has no `res/`.
//
// Input is injected as a device would report it: a key goes down in the next frame, the
// mouse is put over a cell of the editor board by its screen position.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/PrefabManager.h"
#include "content/PrefabPool_ObjectsPool.h"
#include "engine/AsyncOperation.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "meta/DoraraDezozid.h"
#include "meta/DoraraDezozidScene.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "support/BoardWorld.h"
#include "support/LuaRun.h"
#include "support/SampleTemplates.h"
#include "tween/Tweens.h"
#include "ui/GlueScreen.h"
#include "ui/TouchInputProvider.h"
#include "ui/UIFixture.h"

namespace editortest {

namespace fs = contenttest::fs;
using engine::Input;
using engine::KeyCode;
using quillon::BubbleGlobal;
using quillon::CrossBoard;
using quillon::DoraraDezozid;
using quillon::DoraraDezozidScene;
using quillon::BubbleData::Bubble;
using quillon::BubbleData::LEVEL;

constexpr float kFrame = 1.0f / 60;
constexpr int32_t kSeed = 20240601;
constexpr const char* kSceneTemplate = "ScenesList/DoraraDezozid/gui/DoraraDezozid";

// A new cell record.
inline std::shared_ptr<Bubble> Record(int32_t x, int32_t y, int32_t t, int32_t c) {
    return testsupport::BoardWorld::Record(t, c, x, y);
}

class EditorTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        std::string error;
        ASSERT_TRUE(samples.CopyTo(resources(), error)) << error;
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        quillon::PrefabManager::Init();
        tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
        tween::Tweens::SetTweensCapacity(1000, 400);
        engine::Random::InitState(kSeed);
        engine::Screen::SetSize(720, 1280);
        BubbleGlobal::Reset();
        DoraraDezozid::JsonLevelInfo.clear();
        // No start frame to open: the editor's menu root is not the first start.
        quillon::GlueScreen::glue_conf_s = quillon::GlueScreen::k_0;
    }
    void TearDown() override {
        if (scene) engine::Object::DestroyImmediate(scene);
        // A test play's touch dispatcher.
        if (quillon::TouchInputProvider* provider = quillon::TouchInputProvider::instance()) {
            engine::Object::DestroyImmediate(provider->gameObject());
        }
        quillon::TouchInputProvider::Reset();
        tween::Tweens::Reset();
        BubbleGlobal::Reset();
        DoraraDezozid::JsonLevelInfo.clear();
        quillon::GlueScreen::glue_conf_s = quillon::GlueScreen::k_acct_app1st;
        UITest::TearDown();
        engine::AsyncOperation::ClearAll();
        quillon::GameGlobal::Reset();
    }

    // The sample's editor scene, laid out in its first frame; its controller.
    DoraraDezozidScene* OpenScene() {
        engine::ObjectTemplate* t = samples.Template(kSceneTemplate);
        EXPECT_NE(t, nullptr) << log.Dump();
        if (!t) return nullptr;
        scene = t->Instantiate(nullptr);
        Frames(1);
        editor = DoraraDezozidScene::main;
        EXPECT_NE(editor, nullptr);
        board = editor ? editor->mCreator.editCtrl.get() : nullptr;
        EXPECT_NE(board, nullptr);
        return editor;
    }

    void Frames(int n = 1) { player->StepFrames(n, kFrame); }

    // Runs `code`; "" or the error.
    std::string Lua(const std::string& code) { return testsupport::RunLua(L, code); }

    // The screen position of a cell's centre on the editor board.
    engine::Vector2 CellOnScreen(int32_t x, int32_t y) const {
        const engine::Vector3 local = quillon::BubblesFooter::coordinate.PuzzleToWorld({x, y}, false);
        const engine::Vector3 world = board->drawBoard->transform()->TransformPoint(local);
        const engine::Vector3 s = editor->mCreator.viewCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // A key down in the next frame, which is run; released after it.
    void Key(KeyCode key) {
        Input::InjectKeyDown(key);
        Frames(1);
    }
    // `button` held over the cell for one frame, then let go; `held` keys are held with it.
    void Click(int32_t x, int32_t y, int button = 0, std::vector<KeyCode> held = {}) {
        Input::SetMousePosition(CellOnScreen(x, y));
        for (KeyCode k : held) Input::PressKey(k);
        Input::PressMouse(button);
        Frames(1);
        Input::ReleaseMouse(button);
        for (KeyCode k : held) Input::ReleaseKey(k);
        Frames(1);
    }

    // The brush as the palette or the keys left it.
    Bubble& Brush() { return *editor->mCreator.currentBubble; }
    void SetBrush(int32_t t, int32_t c) {
        Brush().t = t;
        Brush().c = c;
    }

    // "t:c" of the cell's view in a layer, "" for an empty cell.
    static std::string At(const quillon::BubbleGrid& layer, int32_t x, int32_t y) {
        const quillon::BubbleWidget* view = layer.Get(x, y);
        if (!view) return "";
        return std::to_string(view->mBubbleInfo->t) + ":" + std::to_string(view->mBubbleInfo->c);
    }
    std::string Cell(int32_t x, int32_t y) const { return At(board->grid, x, y); }
    std::string Cover(int32_t x, int32_t y) const { return At(board->gridCover, x, y); }
    std::string Creator(int32_t x, int32_t y) const { return At(board->gridCreator, x, y); }
    // Occupied cells of a layer.
    static int Count(const quillon::BubbleGrid& layer) {
        int n = 0;
        for (const auto& cell : layer.cells()) n += cell ? 1 : 0;
        return n;
    }

    // What became of the instances of a template in the shared object pool.
    static quillon::PrefabPoolCounts Counts(std::string_view name) {
        const quillon::PrefabPool_ObjectsPool* pool = quillon::PrefabManager::objectsPool;
        return pool ? pool->Counts(name) : quillon::PrefabPoolCounts{};
    }

    // The package file the writer makes of a name, under the persistent folder.
    fs::path PackageFile(const std::string& lowerName) const {
        return persistent() / "res" / "bubble-package" / (lowerName + "_package.json");
    }

    testsupport::SampleTemplates samples;
    testsupport::LogCapture log;
    engine::GameObject* scene = nullptr;
    DoraraDezozidScene* editor = nullptr;
    CrossBoard* board = nullptr;
};

}  // namespace editortest
