/*
 * Checks that an asset list holds one retain on its texture while its object lives and gives it
 * back when the object goes, with a null entry accepted beside it.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Texture2D.h"
#include "ui/AssetRefList.h"

namespace {

TEST(AssetRefListTest, HoldsItsAssetsForItsLife) {
    engine::Player player;
    engine::Texture2D* texture = engine::Texture2D::Create("held", 1, 1);
    engine::GameObject* go = engine::GameObject::Create("refs");
    // Kept inactive so that the assets are in place before the component wakes.
    go->SetActive(false);
    auto* refs = go->AddComponent<quillon::AssetRefList>();
    refs->assets = {texture, nullptr};
    go->SetActive(true);
    EXPECT_EQ(texture->retainCount(), 1);
    engine::Object::Destroy(go);
    player.Step(0.02f);
    EXPECT_EQ(texture->retainCount(), 0);
}

}  // namespace
