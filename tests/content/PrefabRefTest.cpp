/*
 * Checks how PrefabRef puts separately loaded assets into the components of a template. The first
 * test calls LoadData directly, one asset type after another, on an object that carries all the
 * target components. The other two load whole templates through the catalogue: the list in the
 * template is turned into asset names, the assets are loaded and bound, and the list is removed
 * once everything has been processed. Content errors either throw to the loader or are logged
 * while the load goes on, and the tests pin down which does which.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ContentFixture.h"
#include "content/AssetBundleManager.h"
#include "content/PrefabRef.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectTemplate.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/SkinnedMeshRenderer.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::PrefabRef;
using ObjType = PrefabRef::ObjType;

// Adds nothing but a name to the base class, which is all the Animator cases need in order to
// recognise the asset they bound.
class Controller final : public engine::RuntimeAnimatorController {
    ENGINE_TYPE(Controller, engine::RuntimeAnimatorController, "Test")
public:
    explicit Controller(std::string_view name) : RuntimeAnimatorController(name) {}
};

class PrefabRefTest : public ContentFixture {
protected:
    // No pool manager is started, since these tests instantiate templates directly.
    void SetUp() override {
        ContentFixture::SetUp();
        player = std::make_unique<engine::Player>();
        AssetBundleManager::Init();
    }
    void TearDown() override {
        player.reset();
        ContentFixture::TearDown();
    }
    // `obj` is what the catalogue hands out for `name` from now on.
    static void Plant(const std::string& name, engine::Object* obj) {
        // Committing to the entry bypasses the files, so a list can refer to a mesh or a clip by
        // name without an asset file for it.
        AssetBundleManager::GetAssetInfo(name)->Commit(obj);
    }

    std::unique_ptr<engine::Player> player;
    testsupport::LogCapture log;
};

TEST_F(PrefabRefTest, EachTypeBindsItsAssetIntoItsKindOfComponent) {
    auto* mesh = engine::Object::Create<engine::Mesh>("rock");
    auto* mat = engine::Object::Create<engine::Material>("red", "Unlit");
    auto* clip = engine::Object::Create<engine::AnimationClip>("idle");
    auto* ctrl = engine::Object::Create<Controller>("ctrl");
    // One object carries every kind of component. A case that passes the object makes LoadData
    // find the right component itself, while a case that passes a renderer or filter gives it
    // directly; both forms have to work.
    engine::GameObject* go = engine::GameObject::Create("go");
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    auto* filter = go->AddComponent<engine::MeshFilter>();
    auto* anim = go->AddComponent<engine::Animation>();
    auto* animator = go->AddComponent<engine::Animator>();
    auto* skinned = go->AddComponent<engine::SkinnedMeshRenderer>();
    auto* particles = go->AddComponent<engine::ParticleSystemRenderer>();
    auto* system = go->AddComponent<engine::ParticleSystem>();
    // The check is a callback because it must read the component after LoadData has run, not while
    // the table is being built.
    struct Case {
        ObjType type;
        engine::Object* target;
        engine::Object* asset;
        std::function<bool()> bound;
    };
    // The cases share one object, so their order matters. A material is bound first, so the null
    // after the mesh case shows that an asset of the wrong type clears the slot; the two Animator
    // cases work the same way. AnimationAdd follows Animation with the same clip, so a count of 1
    // shows that it was not added twice.
    const Case cases[] = {
        {ObjType::Material, go, mat, [&] { return renderer->sharedMaterial() == mat; }},
        {ObjType::Material, renderer, mesh, [&] { return renderer->sharedMaterial() == nullptr; }},
        {ObjType::MeshFilter, filter, mesh, [&] { return filter->sharedMesh() == mesh; }},
        {ObjType::Animator, go, ctrl, [&] { return animator->runtimeAnimatorController() == ctrl; }},
        {ObjType::Animator, go, mesh, [&] { return animator->runtimeAnimatorController() == nullptr; }},
        {ObjType::SkinnedMesh, go, mesh, [&] { return skinned->sharedMesh() == mesh; }},
        {ObjType::ParticleMesh, go, mesh, [&] { return particles->mesh() == mesh; }},
        {ObjType::ParticleShapeMesh, go, mesh, [&] { return system->shape().mesh.get() == mesh; }},
        {ObjType::Animation, go, clip, [&] { return anim->clip() == clip && anim->GetClip("idle") == clip; }},
        {ObjType::AnimationAdd, go, clip, [&] { return anim->GetClipCount() == 1; }},
        // Types that bind nothing need no target.
        {ObjType::Texture, nullptr, mat, [] { return true; }},
        {ObjType::LineParticle, nullptr, mat, [] { return true; }},
        {static_cast<ObjType>(9), nullptr, mat, [] { return true; }},
        {static_cast<ObjType>(12), nullptr, mat, [] { return true; }},
    };
    for (const Case& c : cases) {
        PrefabRef::LoadData(c.target, c.type, c.asset, "uri");
        EXPECT_TRUE(c.bound()) << static_cast<int>(c.type);
    }

    // Content errors stop the binding with an exception to the loader.
    engine::GameObject* bare = engine::GameObject::Create("bare");
    // The target is wrong in the first three cases: no renderer on the object, a component of
    // another kind, and null. In the last two the asset is wrong. Unlike Material and Animator
    // above, which quietly clear the slot, AnimationAdd and ParticleMesh throw on an asset of the
    // wrong type.
    EXPECT_THROW(PrefabRef::LoadData(bare, ObjType::Material, mat, "m"), std::runtime_error);
    EXPECT_THROW(PrefabRef::LoadData(filter, ObjType::Material, mat, "m"), std::runtime_error) << "not a renderer";
    EXPECT_THROW(PrefabRef::LoadData(nullptr, ObjType::MeshFilter, mesh, "m"), std::runtime_error);
    EXPECT_THROW(PrefabRef::LoadData(go, ObjType::AnimationAdd, mesh, "m"), std::runtime_error) << "not a clip";
    EXPECT_THROW(PrefabRef::LoadData(go, ObjType::ParticleMesh, mat, "m"), std::runtime_error) << "not a mesh";

    // A mesh the CPU cannot read binds nothing to particles.
    auto* sealed = engine::Object::Create<engine::Mesh>("sealed");
    // An unreadable mesh is only logged, not thrown. The particle renderer keeps the mesh from the
    // earlier ParticleMesh case, and the message gives the target's name and the uri, so the
    // content can be found.
    sealed->set_isReadable(false);
    PrefabRef::LoadData(go, ObjType::ParticleMesh, sealed, "Assets/m/sealed");
    EXPECT_EQ(particles->mesh(), mesh);
    EXPECT_EQ(log.Count("mesh depends by go is not readable : Assets/m/sealed"), 1) << log.Dump();
}

// A template whose list names a material, a mesh, a missing texture and a mesh that
// particles cannot read: loaded through the catalogue, it binds into every instance.
TEST_F(PrefabRefTest, ATemplateBindsOnceAtLoadAndEveryInstanceCarriesTheBinding) {
    auto* rock = engine::Object::Create<engine::Mesh>("rock");
    auto* sealed = engine::Object::Create<engine::Mesh>("sealed");
    sealed->set_isReadable(false);
    // Planted under full names, while the list below uses short ones. The match works only if the
    // folder is added according to the entry's type.
    Plant("Assets/Artists/Scene/_Mesh/rock", rock);
    Plant("Assets/Artists/Scene/_Mesh/sealed", sealed);
    WriteText(resources() / "Assets/Artists/Scene/_Material/red.mat", R"({"shader": "Unlit"})");
    // Each path leads to the child that holds the target component. The Texture entry has no
    // target, which is allowed because that type binds nothing; it is there to bring in an asset
    // that cannot be found.
    const std::string json = R"({"name": "Hero", "components": [{"type": "Quillon.PrefabRef", "m_ObjData": [
            {"m_Obj": {"path": "Body"}, "m_FileUrl": "red", "m_Type": "Material"},
            {"m_Obj": {"path": "Body"}, "m_FileUrl": "rock", "m_Type": "MeshFilter"},
            {"m_FileUrl": "png/none", "m_Type": "Texture"},
            {"m_Obj": {"path": "Fx"}, "m_FileUrl": "sealed", "m_Type": "ParticleMesh"}]}],
        "children": [
            {"name": "Body", "components": [{"type": "Engine.MeshFilter"}, {"type": "Engine.MeshRenderer"}]},
            {"name": "Fx", "components": [{"type": "Engine.ParticleSystemRenderer"}]}]})";
    WriteText(resources() / "tpl/hero.prefab", json);

    // The list as the asynchronous path loads it first.
    auto* parsed = engine::ObjectTemplate::CreateFromJson("hero", Bytes(json));
    ASSERT_TRUE(parsed) << log.Dump();
    std::vector<std::string> names;
    ASSERT_TRUE(PrefabRef::DependencyNames(parsed, names));
    // Names come in list order, with a folder chosen by type: "red" as a Material becomes
    // "Assets/Artists/Scene/_Material/red", and both mesh types use the _Mesh folder. The
    // texture's name is passed on unchanged.
    EXPECT_EQ(names, (std::vector<std::string>{"Assets/Artists/Scene/_Material/red", "Assets/Artists/Scene/_Mesh/rock",
                                               "png/none", "Assets/Artists/Scene/_Mesh/sealed"}));

    // The load type is set before the load, so that this load also resolves and binds the list.
    AssetBundleManager::GetAssetInfo("tpl/hero")->mLoadType = quillon::LoadType::PrefabRef;
    auto* tpl = AssetBundleManager::Load<engine::ObjectTemplate>("tpl/hero");
    ASSERT_TRUE(tpl) << log.Dump();
    // A missing asset costs one log line, which names the template by its root object, and does
    // not fail the load.
    EXPECT_EQ(log.Count("PrefabRef Hero: bad asset png/none"), 1) << log.Dump();
    EXPECT_EQ(log.Count("mesh depends by Fx is not readable : Assets/Artists/Scene/_Mesh/sealed"), 1);
    EXPECT_FALSE(PrefabRef::DependencyNames(tpl, names)) << "the list left the template";

    // The binding has already loaded the material, so it is only looked up here. Both instances
    // must hold this very object, not a copy of it.
    auto* red = AssetBundleManager::GetAsset<engine::Material>("Assets/Artists/Scene/_Material/red");
    ASSERT_TRUE(red);
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* go = tpl->Instantiate();
        engine::GameObject* body = go->transform()->Find("Body")->gameObject();
        EXPECT_EQ(body->GetComponent<engine::MeshRenderer>()->sharedMaterial(), red);
        EXPECT_EQ(body->GetComponent<engine::MeshFilter>()->sharedMesh(), rock);
        // The unreadable mesh was refused at load, and with no earlier mesh on this renderer the
        // slot stays null.
        EXPECT_EQ(go->transform()->Find("Fx")->gameObject()->GetComponent<engine::ParticleSystemRenderer>()->mesh(),
                  nullptr);
        // The list left the template before anything was instantiated, so instances do not carry
        // the component.
        EXPECT_EQ(go->GetComponent<PrefabRef>(), nullptr);
    }
    EXPECT_EQ(log.Count("is not readable"), 1) << "logged at the load, not per instance";
}

TEST_F(PrefabRefTest, ATargetOfTheWrongKindFailsTheLoadAndKeepsWhatWasBound) {
    WriteText(resources() / "Assets/Artists/Scene/_Material/red.mat", R"({"shader": "Unlit"})");
    // The clip is planted so that its asset does exist: the load then fails because of the target,
    // not because something is missing.
    Plant("walk", engine::Object::Create<engine::AnimationClip>("walk"));
    // The template has a MeshRenderer but no Animation component. The first entry therefore binds
    // and the second throws, which ends the work on the list.
    WriteText(resources() / "tpl/bad.prefab", R"({"name": "Bad", "components": [
        {"type": "Engine.MeshRenderer"},
        {"type": "Quillon.PrefabRef", "m_ObjData": [
            {"m_Obj": {"path": ""}, "m_FileUrl": "red", "m_Type": "Material"},
            {"m_Obj": {"path": ""}, "m_FileUrl": "walk", "m_Type": "Animation"},
            {"m_Obj": {"path": ""}, "m_FileUrl": "red", "m_Type": "Material"}]}]})");
    AssetBundleManager::GetAssetInfo("tpl/bad")->mLoadType = quillon::LoadType::PrefabRef;
    EXPECT_THROW(AssetBundleManager::Load("tpl/bad"), std::runtime_error);
    // Fetched from the engine, past the catalogue whose load failed. The material on the instance
    // shows that this is the same template the failed load had begun to change; nothing is rolled
    // back.
    auto* tpl = engine::Resources::Load<engine::ObjectTemplate>("tpl/bad");
    ASSERT_TRUE(tpl);
    engine::GameObject* go = tpl->Instantiate();
    EXPECT_NE(go->GetComponent<engine::MeshRenderer>()->sharedMaterial(), nullptr) << "bound before the error";
    // The list is removed only after a complete pass, so an instance of a template that failed
    // still carries it.
    EXPECT_NE(go->GetComponent<PrefabRef>(), nullptr) << "the list stays";
}

}  // namespace
