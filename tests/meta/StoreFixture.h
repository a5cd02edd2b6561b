// The store popup as the game opens it: a started script host (the library `BriskoStore`
// among its libraries), the sample's templates in the built-in resources with the object
// and texture pools over them, the sample's store table read through the table loader, a
// UI root, and the player stepped at 60 frames a second. A test may change the table
// (`KeepRows`) and the resources (`WriteResources`, before the catalogue is built).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/PrefabManager.h"
#include "data/MBContext.h"
#include "data/MBInfoMgr.h"
#include "data/RawTable.h"
#include "engine/AsyncOperation.h"
#include "engine/GameObject.h"
#include "meta/BubbleStoreHandler.h"
#include "meta/BubbleStoreItem.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LuaRun.h"
#include "support/SampleTemplates.h"
#include "support/UiScene.h"
#include "ui/UIFixture.h"

namespace storetest {

using quillon::BubbleStoreHandler;
using quillon::BubbleStoreItem;
using quillon::mb_data_store_list;

constexpr float kFrame = 1.0f / 60;
constexpr const char* kPopupTemplate = "addons/briskos/BubbleStorePopup";

class StoreTest : public uitest::UITest, protected testsupport::UiScene {
protected:
    void SetUp() override {
        UITest::SetUp();
        std::string error;
        ASSERT_TRUE(samples.CopyTo(resources(), error)) << error;
        const contenttest::fs::path tables = contenttest::SourceDir() / "samples" / "demo" / "content" / "mb";
        contenttest::WriteText(resources() / "mb" / "store_list.txt", contenttest::ReadText(tables / "store_list.txt"));
        contenttest::WriteText(resources() / "mb" / "json" / "store_list.json",
                               contenttest::ReadText(tables / "json" / "store_list.json"));
        WriteResources();
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        quillon::PrefabManager::Init();
        BuildUi(false);
        LoadStoreTable();
    }
    void TearDown() override {
        mb_data_store_list::GetView().Reset(0);
        BubbleStoreHandler::mItemsDic.clear();
        UITest::TearDown();
        engine::AsyncOperation::ClearAll();
        quillon::GameGlobal::Reset();
    }
    // Files the catalogue must see before it is built.
    virtual void WriteResources() {}

    // The sample's store table, read as the game reads it.
    static void LoadStoreTable() {
        quillon::Zuzud::Sheet::RawTable table;
        ASSERT_TRUE(table.LoadJson("mb/json/store_list", "mb/"));
        quillon::MBContext::LoadEnter();
        quillon::MBContext context;
        EXPECT_TRUE(context.Load("store_list", table));
        quillon::MBContext::LoadLeave();
        ASSERT_EQ(mb_data_store_list::Count(), 12);
    }
    // Keeps the rows of the table for which `keep` holds; `keep` may change them.
    static void KeepRows(const std::function<bool(mb_data_store_list&)>& keep) {
        auto& view = mb_data_store_list::GetView();
        std::vector<std::unique_ptr<mb_data_store_list>> rows = std::move(view.mData);
        view.Reset(static_cast<int>(rows.size()));
        for (std::unique_ptr<mb_data_store_list>& row : rows) {
            if (row && keep(*row)) view.Add(std::move(row));
        }
    }

    // A new store popup under the UI; its list builds on the next frame.
    engine::GameObject* OpenPopup() {
        engine::ObjectTemplate* popup = samples.Template(kPopupTemplate);
        EXPECT_NE(popup, nullptr) << log.Dump();
        return popup ? popup->Instantiate(ui) : nullptr;
    }
    static engine::GameObject* ListOf(engine::GameObject* popup) {
        engine::Transform* list = popup ? popup->transform()->Find("View/Top/List") : nullptr;
        return list ? list->gameObject() : nullptr;
    }
    static BubbleStoreHandler* HandlerOf(engine::GameObject* popup) {
        engine::GameObject* list = ListOf(popup);
        return list ? list->GetComponent<BubbleStoreHandler>() : nullptr;
    }
    // A popup whose rows are built.
    BubbleStoreHandler* OpenBuiltPopup() {
        BubbleStoreHandler* handler = HandlerOf(OpenPopup());
        Frames(1);
        return handler;
    }

    void Frames(int n) { player->StepFrames(n, kFrame); }

    // The live row registered under `id`; null when there is none.
    static BubbleStoreItem* Row(int32_t id) {
        const auto it = BubbleStoreHandler::mItemsDic.find(id);
        return it != BubbleStoreHandler::mItemsDic.end() ? it->second.get() : nullptr;
    }
    // The y of every shown row, by id; -1 marks a hidden one.
    static std::map<int32_t, float> Layout() {
        std::map<int32_t, float> out;
        for (const auto& [id, ref] : BubbleStoreHandler::mItemsDic) {
            if (const BubbleStoreItem* row = ref.get()) {
                out[id] = row->gameObject()->activeSelf() ? row->transform()->localPosition().y : -1;
            }
        }
        return out;
    }

    // Runs `code` with the global `obj` set to `o`; "" or the error.
    std::string Lua(const std::string& code, engine::Object* o = nullptr) {
        quillon::LuaToAddonMgr::PushObject(o);
        lua_setglobal(L, "obj");
        return testsupport::RunLua(L, code);
    }
    // Whether `BriskoStore.GetStoreItem(<arg>)` gives the handle of `expected` (nil for null).
    bool ScriptRowIs(const std::string& arg, engine::GameObject* expected) {
        const std::string error = Lua("same = BriskoStore.GetStoreItem(" + arg + ") == obj", expected);
        EXPECT_EQ(error, "") << arg;
        lua_getglobal(L, "same");
        const bool same = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return error.empty() && same;
    }

    testsupport::SampleTemplates samples;
    testsupport::LogCapture log;
};

}  // namespace storetest
