/*
 * Binds the assets named in a PrefabRef list to the components that use them. This can be done in
 * place on a live object, where PreLoad loads and binds each record and then destroys the
 * component, or on a template, where the records are checked once and a binder is installed that
 * repeats the binding for new instances. Both ways end in LoadData, which picks the component and
 * the setter by the record's type. DependencyNames only reads the list, so it has to be asked
 * before PreLoad has consumed it.
 */
#include "content/PrefabRef.h"

#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/ComponentFactory.h"
#include "engine/MeshFilter.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"

namespace quillon {
namespace {

using ObjType = PrefabRef::ObjType;

// The component kind a type binds into; null for the types that bind nothing.
const engine::Type* TargetKind(ObjType type) {
    // LineParticle and Texture fall through to the default, so their records are accepted but bind
    // nothing.
    switch (type) {
        case ObjType::Material:
            return &engine::Renderer::StaticType();
        case ObjType::Animation:
        case ObjType::AnimationAdd:
            return &engine::Animation::StaticType();
        case ObjType::MeshFilter:
            return &engine::MeshFilter::StaticType();
        case ObjType::Animator:
            return &engine::Animator::StaticType();
        case ObjType::SkinnedMesh:
            return &engine::SkinnedMeshRenderer::StaticType();
        case ObjType::ParticleMesh:
            return &engine::ParticleSystemRenderer::StaticType();
        case ObjType::ParticleShapeMesh:
            return &engine::ParticleSystem::StaticType();
        default:
            return nullptr;
    }
}

// The asset kind a type cannot do without; null when another asset binds as none.
const engine::Type* RequiredAsset(ObjType type) {
    // These types use the asset directly, for its clip name or its readability, so another kind
    // has to be refused. The remaining types go through As, which turns a mismatch into null.
    switch (type) {
        case ObjType::Animation:
        case ObjType::AnimationAdd:
            return &engine::AnimationClip::StaticType();
        case ObjType::ParticleMesh:
            return &engine::Mesh::StaticType();
        default:
            return nullptr;
    }
}

template <class T>
T* As(engine::Object* obj) {
    // A downcast checked by the engine's own type information; null input and a foreign type both
    // give null.
    return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
}

std::string_view TypeName(ObjType type) {
    // Values without a table entry, such as 7 or 9, are shown as "?".
    const std::string_view* name = PrefabRef::ObjTypeType().EnumName(static_cast<long long>(type));
    return name ? *name : std::string_view("?");
}

[[noreturn]] void ContentError(ObjType type, std::string_view what, std::string_view uri) {
    throw std::runtime_error("PrefabRef " + std::string(TypeName(type)) + " " + std::string(what) + " : " +
                             std::string(uri));
}

void CheckAsset(ObjType type, engine::Object* asset, std::string_view uri) {
    // The asset must not be null here: it is dereferenced as soon as the type has a required kind.
    if (const engine::Type* need = RequiredAsset(type); need && !asset->GetType().IsAssignableTo(*need)) {
        ContentError(type, "needs a " + need->FullName(), uri);
    }
}

// A mesh a particle renderer cannot read binds nothing.
bool ReadableForParticles(ObjType type, engine::Object* asset, std::string_view target, std::string_view uri) {
    // The cast relies on CheckAsset having run first, as it does in both callers, so that a
    // ParticleMesh asset is known to be a mesh.
    if (type != ObjType::ParticleMesh || static_cast<engine::Mesh*>(asset)->isReadable()) return true;
    FWDebugUtil::LogError("mesh depends by {0} is not readable : {1}", target, uri);
    return false;
}

// One record of a template's list, as the template holds it.
struct TemplateRecord {
    // Index of the target node in the template; it stays -1 when the record has no m_Obj.
    int node = -1;
    ObjType type = ObjType::Material;
    std::string fullName;
};

const engine::ObjectTemplate::ComponentEntry* ListEntry(const engine::ObjectTemplate& tpl) {
    // Only the root's components are searched, and the first PrefabRef found is the one used.
    for (const auto& entry : tpl.root().components) {
        if (entry.cls->type->IsAssignableTo(PrefabRef::StaticType())) return &entry;
    }
    return nullptr;
}

// Reads the list straight from the template's stored field values, without creating a PrefabRef. A
// field that is absent leaves the default, so a record without m_Type counts as Material.
std::vector<TemplateRecord> ReadRecords(const engine::ObjectTemplate::ComponentEntry& entry) {
    std::vector<TemplateRecord> out;
    const engine::FieldValue* list = entry.Value("m_ObjData");
    if (!list) return out;
    out.reserve(list->items.size());
    for (const engine::FieldValue& item : list->items) {
        TemplateRecord r;
        if (const engine::FieldValue* obj = item.Member("m_Obj")) r.node = obj->node;
        if (const engine::FieldValue* type = item.Member("m_Type")) r.type = static_cast<ObjType>(type->intValue);
        const engine::FieldValue* url = item.Member("m_FileUrl");
        // The type has to be read before this, since it decides which path prefix the name gets.
        r.fullName = PrefabRef::FullName(r.type, url ? url->text : std::string());
        out.push_back(std::move(r));
    }
    return out;
}

bool Carries(const engine::ObjectTemplate::Node* node, const engine::Type& kind) {
    if (!node) return false;
    for (const auto& entry : node->components) {
        // A component of a derived class counts too, so a node with a SkinnedMeshRenderer
        // satisfies a Material record if that class derives from Renderer.
        if (entry.cls->type->IsAssignableTo(kind)) return true;
    }
    return false;
}

// One checked dependency, kept by the binder. The uri is held beside the asset so that the asset
// can be loaded again after it was unloaded, and so that errors can name it.
struct Binding {
    int node = 0;
    ObjType type = ObjType::Material;
    engine::Ref<engine::Object> asset;
    std::string uri;
};

// Binds the template's dependencies into each of its instances.
void InstallBinder(engine::ObjectTemplate& tpl, std::vector<Binding> bindings) {
    // With nothing to bind, the template's binder is left as it is.
    if (bindings.empty()) return;
    // The lambda owns the bindings and is mutable because a reloaded asset is written back into
    // them. Node numbers index `objects` directly.
    tpl.SetBinder([bindings = std::move(bindings)](std::span<engine::GameObject* const> objects) mutable {
        for (Binding& b : bindings) {
            engine::Object* asset = b.asset.get();
            if (!asset && b.asset.expired()) {
                // Unloaded since the template loaded: the catalogue loads it again.
                asset = AssetBundleManager::Load(b.uri);
                // Remembered, so the next instance uses it without loading again while it stays
                // alive.
                b.asset = asset;
            }
            // The cast turns a negative node number into a huge one, so this single comparison
            // rejects both ends of the range.
            if (!asset || static_cast<size_t>(b.node) >= objects.size()) continue;
            try {
                PrefabRef::LoadData(objects[static_cast<size_t>(b.node)], b.type, asset, b.uri);
            } catch (const std::exception& e) {
                // A failed binding is logged and the loop goes on, so one bad record does not cost
                // the instance its other assets.
                FWDebugUtil::Exception(e);
            }
        }
    });
}

}  // namespace

const engine::Type& PrefabRef::ObjTypeType() {
    // ReadRecords casts the stored integer straight to ObjType, so these numbers have to match
    // those in existing content; 7 and 9 are unassigned.
    static const engine::Type type("", "PrefabRef.ObjType",
                                   {{"Material", 0},
                                    {"Animation", 1},
                                    {"MeshFilter", 2},
                                    {"Animator", 3},
                                    {"SkinnedMesh", 4},
                                    {"ParticleMesh", 5},
                                    {"LineParticle", 6},
                                    {"AnimationAdd", 8},
                                    {"Texture", 10},
                                    {"ParticleShapeMesh", 11}});
    return type;
}

// ReadRecords looks up these same field names as text, and m_ObjData below as well, so a rename
// has to be made in both places.
void PrefabRef::ObjData::DescribeFields(engine::RecordFields<ObjData>& fields) {
    fields.Field("m_Obj", &ObjData::m_Obj)
        .Field("m_FileUrl", &ObjData::m_FileUrl)
        .Field("m_Type", &ObjData::m_Type, ObjTypeType());
}

void PrefabRef::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("m_ObjData", &PrefabRef::m_ObjData);
}

// Puts the type's path prefix directly before the stored url, adding no separator of its own. A
// MeshFilter url "a" becomes ModelRefPath followed by "a", while an Animator url "a" stays "a".
std::string PrefabRef::FullName(ObjType type, std::string_view fileUrl) {
    switch (type) {
        case ObjType::Material:
            return std::string(MatrlRefPath).append(fileUrl);
        case ObjType::MeshFilter:
        case ObjType::SkinnedMesh:
        case ObjType::ParticleMesh:
        case ObjType::ParticleShapeMesh:
            return std::string(ModelRefPath).append(fileUrl);
        default:
            return std::string(fileUrl);
    }
}

// Binds in place on a live object. A missing asset is logged and skipped, but an exception from
// LoadData leaves the loop, and then both the list and the component remain.
void PrefabRef::PreLoad() {
    const std::string objName = gameObject() ? gameObject()->name() : std::string();
    for (const ObjData& data : m_ObjData) {
        const std::string full = data.FullName();
        engine::Object* asset = AssetBundleManager::Load(full);
        if (!asset) {
            FWDebugUtil::LogError("PrefabRef {0}: bad asset {1}", objName, full);
            continue;
        }
        LoadData(data.m_Obj.get(), data.m_Type, asset, full);
    }
    // Swapping with an empty vector gives the storage back, which clear() would not be bound to
    // do.
    std::vector<ObjData>().swap(m_ObjData);
    engine::Object::Destroy(this);
}

// Does the checks of LoadData once, against the template's nodes, so that content errors surface
// when the template loads and not at each instantiation. Assets are loaded here too, and the
// bindings keep a reference to them for the binder.
void PrefabRef::PreLoad(engine::ObjectTemplate& tpl) {
    const engine::ObjectTemplate::ComponentEntry* entry = ListEntry(tpl);
    if (!entry) return;
    const std::string& objName = tpl.root().name;
    std::vector<Binding> bindings;
    for (TemplateRecord& r : ReadRecords(*entry)) {
        engine::Object* asset = AssetBundleManager::Load(r.fullName);
        if (!asset) {
            FWDebugUtil::LogError("PrefabRef {0}: bad asset {1}", objName, r.fullName);
            continue;
        }
        const engine::Type* kind = TargetKind(r.type);
        // Comes after the load, so a record of a type that binds nothing still has its asset
        // loaded and is reported when that fails.
        if (!kind) continue;
        try {
            const engine::ObjectTemplate::Node* node = tpl.NodeAt(r.node);
            // Carries is false for a null node as well, so the node can be dereferenced further
            // down.
            if (!Carries(node, *kind)) ContentError(r.type, "target has no " + kind->FullName(), r.fullName);
            CheckAsset(r.type, asset, r.fullName);
            if (!ReadableForParticles(r.type, asset, node->name, r.fullName)) continue;
        } catch (...) {
            // As in place: what was bound before stays bound, the list stays.
            InstallBinder(tpl, std::move(bindings));
            throw;
        }
        // The name is moved out of the record, so this has to stay its last use in the loop.
        bindings.push_back({r.node, r.type, asset, std::move(r.fullName)});
    }
    InstallBinder(tpl, std::move(bindings));
    // Instances made from now on no longer carry the list, and a second PreLoad of this template
    // finds no entry and returns. `entry` must not be used after this.
    tpl.RemoveRootComponent(StaticType());
}

// Binds one asset to one target, which may be given as a game object or as the component itself. A
// type that binds nothing, or a null asset, returns quietly; a target without the right component
// throws, as does an asset of the wrong kind for a type that requires one.
void PrefabRef::LoadData(engine::Object* data, ObjType type, engine::Object* asset, std::string_view assetUri) {
    const engine::Type* kind = TargetKind(type);
    if (!kind || !asset) return;
    engine::Component* target = nullptr;
    if (auto* go = As<engine::GameObject>(data)) {
        // For a game object the component is looked up by kind; a component passed directly is
        // accepted only if it is of that kind itself.
        target = go->GetComponent(*kind);
    } else if (auto* c = As<engine::Component>(data); c && c->GetType().IsAssignableTo(*kind)) {
        target = c;
    }
    if (!target) ContentError(type, "target is no " + kind->FullName(), assetUri);
    CheckAsset(type, asset, assetUri);
    switch (type) {
        case ObjType::Material:
            // An asset that is no Material arrives as null and clears the slot; the mesh and
            // controller cases below behave likewise.
            static_cast<engine::Renderer*>(target)->set_sharedMaterial(As<engine::Material>(asset));
            break;
        case ObjType::Animation: {
            auto* anim = static_cast<engine::Animation*>(target);
            auto* clip = static_cast<engine::AnimationClip*>(asset);
            anim->set_clip(clip);
            // The clip becomes the default and is also registered under its own name. AnimationAdd
            // below does only the second, so the default clip stays untouched.
            anim->AddClip(clip, clip->name());
            break;
        }
        case ObjType::AnimationAdd: {
            auto* clip = static_cast<engine::AnimationClip*>(asset);
            static_cast<engine::Animation*>(target)->AddClip(clip, clip->name());
            break;
        }
        case ObjType::MeshFilter:
            static_cast<engine::MeshFilter*>(target)->set_sharedMesh(As<engine::Mesh>(asset));
            break;
        case ObjType::Animator:
            static_cast<engine::Animator*>(target)->set_runtimeAnimatorController(
                As<engine::RuntimeAnimatorController>(asset));
            break;
        case ObjType::SkinnedMesh:
            static_cast<engine::SkinnedMeshRenderer*>(target)->set_sharedMesh(As<engine::Mesh>(asset));
            break;
        case ObjType::ParticleMesh:
            // An unreadable mesh is logged and the renderer keeps the mesh it had.
            if (ReadableForParticles(type, asset, target->gameObject()->name(), assetUri)) {
                static_cast<engine::ParticleSystemRenderer*>(target)->set_mesh(static_cast<engine::Mesh*>(asset));
            }
            break;
        case ObjType::ParticleShapeMesh:
            static_cast<engine::ParticleSystem*>(target)->shape().mesh = As<engine::Mesh>(asset);
            break;
        default:
            break;
    }
}

// Appends the full names to `out` without clearing it. False means that there is no list at all,
// whereas an empty list gives true and adds nothing; a null `obj` fails both casts and gives
// false.
bool PrefabRef::DependencyNames(const engine::Object* obj, std::vector<std::string>& out) {
    if (const auto* tpl = dynamic_cast<const engine::ObjectTemplate*>(obj)) {
        const engine::ObjectTemplate::ComponentEntry* entry = ListEntry(*tpl);
        if (!entry) return false;
        // The records are temporary copies, so their names can be moved out without touching the
        // template.
        for (TemplateRecord& r : ReadRecords(*entry)) out.push_back(std::move(r.fullName));
        return true;
    }
    const auto* go = dynamic_cast<const engine::GameObject*>(obj);
    const PrefabRef* ref = go ? go->GetComponent<PrefabRef>() : nullptr;
    if (!ref) return false;
    for (const ObjData& data : ref->m_ObjData) out.push_back(data.FullName());
    return true;
}

}  // namespace quillon
