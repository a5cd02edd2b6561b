/*
 * Raises the engine's low-memory notice by hand and checks that exactly one watcher answers it,
 * with one log line and one resource unload. Load puts a watcher on the given object unless one
 * exists already, and the static instance refers to that watcher until its object is destroyed.
 * Destruction is deferred, so the tests step the player before they look for its effects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/LowMemoryManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"

namespace {

using quillon::LowMemoryManager;

constexpr const char* kLine = "Low Memory Manager RECEIVED LOW MEMORY WARNING!";

class LowMemoryManagerTest : public ::testing::Test {
protected:
    engine::Player player;
};

TEST_F(LowMemoryManagerTest, SecondLoadLeavesTheFirstWatcher) {
    engine::GameObject* root = engine::GameObject::Create("GameApp");
    engine::GameObject* other = engine::GameObject::Create("Other");
    LowMemoryManager::Load(root);
    LowMemoryManager* first = LowMemoryManager::instance.get();
    ASSERT_NE(first, nullptr);
    // Neither call may add a watcher: the first names a different object, the second the object
    // that already carries one. A second watcher would log the notice below twice.
    LowMemoryManager::Load(other);
    LowMemoryManager::Load(root);
    EXPECT_EQ(LowMemoryManager::instance.get(), first);
    EXPECT_EQ(other->GetComponent<LowMemoryManager>(), nullptr);
    std::vector<LowMemoryManager*> onRoot;
    root->GetComponents(onRoot);
    EXPECT_EQ(onRoot.size(), 1u);

    testsupport::LogCapture log;
    engine::Application::RaiseLowMemory();
    EXPECT_EQ(log.Count(kLine), 1) << "one watcher answers once";
}

TEST_F(LowMemoryManagerTest, EveryNoticeLogsAndUnloads) {
    LowMemoryManager::Load(engine::GameObject::Create("GameApp"));
    testsupport::LogCapture log;
    // The counter may already stand above zero, so only the difference is checked. Two notices
    // without a frame between them must give two unloads, not one merged request.
    const int before = engine::Resources::unloadCount();
    engine::Application::RaiseLowMemory();
    engine::Application::RaiseLowMemory();
    EXPECT_EQ(log.Count(kLine), 2);
    EXPECT_EQ(engine::Resources::unloadCount() - before, 2);
    player.Step(0.02f);  // the engine finishes its unloads over the frame
}

TEST_F(LowMemoryManagerTest, DestroyedWatcherStopsListeningAndCanBeMadeAgain) {
    struct Case {
        const char* what;
        bool activeObject;
    };
    for (const Case c : {Case{"active object", true}, Case{"inactive object", false}}) {
        SCOPED_TRACE(c.what);
        engine::GameObject* go = engine::GameObject::Create("GameApp");
        // The object is already inactive when Load runs in the second case, so registering and
        // unregistering must not depend on the object being active.
        go->SetActive(c.activeObject);
        LowMemoryManager::Load(go);
        ASSERT_TRUE(LowMemoryManager::instance);
        engine::Object::Destroy(go);
        player.Step(0.02f);
        EXPECT_FALSE(LowMemoryManager::instance) << "no watcher is left once its object is gone";

        testsupport::LogCapture log;
        engine::Application::RaiseLowMemory();
        EXPECT_FALSE(log.Has(kLine));

        engine::GameObject* next = engine::GameObject::Create("GameApp2");
        LowMemoryManager::Load(next);
        ASSERT_NE(next->GetComponent<LowMemoryManager>(), nullptr);
        engine::Application::RaiseLowMemory();
        EXPECT_EQ(log.Count(kLine), 1);
        // Without this clean-up the next case would find a watcher still in place, and Load on its
        // new object would add nothing.
        engine::Object::Destroy(next);
        player.Step(0.02f);
    }
}

TEST_F(LowMemoryManagerTest, WatcherIsTheInstanceOnceMade) {
    engine::GameObject* go = engine::GameObject::Create("GameApp");
    go->SetActive(false);
    auto* watcher = go->AddComponent<LowMemoryManager>();
    EXPECT_EQ(LowMemoryManager::instance.get(), watcher) << "made without Load, on an inactive object";
    LowMemoryManager::Load(engine::GameObject::Create("Other"));
    EXPECT_EQ(LowMemoryManager::instance.get(), watcher);
    engine::Object::Destroy(go);
    player.Step(0.02f);
    EXPECT_FALSE(LowMemoryManager::instance);
}

}  // namespace
