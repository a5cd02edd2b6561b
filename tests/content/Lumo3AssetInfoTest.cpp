/*
 * Tests the record that ties an asset name to its loaded object. Commit settles the load type, may
 * swap a model for its mesh, and keeps the result in a handle; what it returns is the object
 * callers should use. The handle is weak unless the cache state is on, so the tests watch the
 * retain count and destroy objects to see when an entry lets go.
 */
#include <gtest/gtest.h>

#include "content/Lumo3AssetInfo.h"
#include "content/MaterialRef.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/TextAsset.h"
#include "support/LogCapture.h"

namespace {

using quillon::LoadType;
using quillon::Lumo3AssetInfo;

engine::TextAsset* Text(const char* name) {
    return engine::Object::Create<engine::TextAsset>(name, std::vector<uint8_t>{});
}

class Lumo3AssetInfoTest : public ::testing::Test {
protected:
    // The tests create engine objects without freeing them, so they are cleared here and cannot
    // leak into the next test.
    void TearDown() override { engine::Object::DestroyAll(); }
};

TEST_F(Lumo3AssetInfoTest, CommitKeepsTheFirstLiveObject) {
    Lumo3AssetInfo info("ui/text");
    engine::TextAsset* first = Text("first");
    EXPECT_EQ(info.Commit(first), first);
    EXPECT_EQ(info.mLoadType, LoadType::Common);
    EXPECT_EQ(info.Commit(Text("second")), first);

    // Once the kept object is destroyed, the entry counts as empty again and takes the next object
    // committed.
    engine::Object::DestroyImmediate(first);
    engine::TextAsset* third = Text("third");
    EXPECT_EQ(info.Commit(third), third);
    EXPECT_FALSE(info.failed());

    testsupport::LogCapture log;
    Lumo3AssetInfo missing("ui/missing");
    EXPECT_EQ(missing.Commit(nullptr), nullptr);
    EXPECT_TRUE(missing.failed());
    EXPECT_TRUE(log.Has("Asset Error : Commit null ui/missing"));
}

TEST_F(Lumo3AssetInfoTest, ModelsGiveTheirMesh) {
    testsupport::LogCapture log;
    Lumo3AssetInfo bare("Assets/Artists/Scene/_Mesh/rock");
    // The name marks this as a model, so an object without a mesh counts as a failed load although
    // the object itself is not null.
    EXPECT_EQ(bare.Commit(engine::GameObject::Create("rock")), nullptr);
    EXPECT_EQ(bare.mLoadType, LoadType::Model);
    EXPECT_TRUE(bare.failed());
    EXPECT_TRUE(log.Has("Asset error : Commit Verify null Assets/Artists/Scene/_Mesh/rock"));

    Lumo3AssetInfo model("assets/artists/scene/_mesh/tree");
    engine::GameObject* go = engine::GameObject::Create("tree");
    engine::Mesh* mesh = engine::Object::Create<engine::Mesh>("raw");
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
    // The counter is static and other tests may have raised it, so only the difference is checked.
    const int32_t before = Lumo3AssetInfo::mModelAssetsCount;
    // The caller gets the mesh and not the object around it, and the mesh is renamed from raw to
    // the entry's name.
    EXPECT_EQ(model.Commit(go), mesh);
    EXPECT_EQ(mesh->name(), "assets/artists/scene/_mesh/tree");
    EXPECT_EQ(Lumo3AssetInfo::mModelAssetsCount, before + 1);

    Lumo3AssetInfo plain("ui/panel");
    engine::GameObject* panel = engine::GameObject::Create("panel");
    EXPECT_EQ(plain.Commit(panel), panel);
    EXPECT_EQ(plain.mLoadType, LoadType::Common);
}

TEST_F(Lumo3AssetInfoTest, LoadTypeIsDecidedOnce) {
    Lumo3AssetInfo decided("Assets/Artists/Scene/_Mesh/rock");
    // Had the type been left open, this name would have led to Model, and the object, which has no
    // mesh, would have been refused.
    decided.mLoadType = LoadType::PrefabRef;
    engine::GameObject* go = engine::GameObject::Create("rock");
    EXPECT_EQ(decided.Commit(go), go);
    EXPECT_EQ(decided.mLoadType, LoadType::PrefabRef);

    Lumo3AssetInfo data("mat/ref");
    data.VerifyLoadType(engine::Object::Create<quillon::MaterialRef>());
    EXPECT_EQ(data.mLoadType, LoadType::MaterialRef);
    Lumo3AssetInfo none("x");
    none.VerifyLoadType(nullptr);
    EXPECT_EQ(none.mLoadType, LoadType::Common);
}

TEST_F(Lumo3AssetInfoTest, CacheStateSetsTheHandleStrength) {
    Lumo3AssetInfo info("t");
    engine::TextAsset* t = Text("t");
    info.Commit(t);
    EXPECT_EQ(t->retainCount(), 0);
    info.set_cacheState(true);
    EXPECT_TRUE(info.cacheState());
    EXPECT_EQ(info.mHandle.Target(), t);
    EXPECT_EQ(t->retainCount(), 1);
    // Setting the same state twice must not retain twice, or one release would no longer free the
    // object.
    info.set_cacheState(true);
    EXPECT_EQ(t->retainCount(), 1);
    info.set_cacheState(false);
    EXPECT_EQ(t->retainCount(), 0);
    // Turning the cache off weakens the handle without clearing it: the object can still be
    // reached while it lives.
    EXPECT_EQ(info.mHandle.Target(), t);

    engine::Object::DestroyImmediate(t);
    info.validate();
    EXPECT_FALSE(info.mHandle.IsAllocated());
}

}  // namespace
