// The dependency list that content authors put on an object template: for each listed
// target, the asset it takes (a material, a mesh, a clip, an animator controller) by
// logical name. When the catalogue loads a template whose entry says so, it loads the
// assets and binds them before it hands the template out; the list and this component
// then go. A loaded template is an ObjectTemplate: its binding is recorded in the
// template and applied to each instance before it wakes, and the component leaves the
// template. A scene object that carries the component is bound in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/SerializedField.h"

namespace quillon {

class PrefabRef final : public engine::Behaviour {
    ENGINE_TYPE(PrefabRef, engine::Behaviour, "")
public:
    static constexpr std::string_view TexRefPath = "Assets/Artists/Scene/_Texture/";
    static constexpr std::string_view MatrlRefPath = "Assets/Artists/Scene/_Material/";
    static constexpr std::string_view ModelRefPath = "Assets/Artists/Scene/_Mesh/";

    enum class ObjType : uint8_t {
        Material = 0,
        Animation = 1,
        MeshFilter = 2,
        Animator = 3,
        SkinnedMesh = 4,
        ParticleMesh = 5,
        LineParticle = 6,
        AnimationAdd = 8,
        Texture = 10,
        ParticleShapeMesh = 11,
    };
    static const engine::Type& ObjTypeType();

    struct ObjData {
        engine::Ref<engine::GameObject> m_Obj;  // the object whose component of the type's kind takes the asset
        std::string m_FileUrl;
        ObjType m_Type = ObjType::Material;

        // The dependency's logical name: a folder by type, then `m_FileUrl`.
        std::string FullName() const { return PrefabRef::FullName(m_Type, m_FileUrl); }
        static void DescribeFields(engine::RecordFields<ObjData>& fields);
    };
    std::vector<ObjData> m_ObjData;

    PrefabRef() = default;
    static void DescribeFields(engine::FieldList& fields);

    static std::string FullName(ObjType type, std::string_view fileUrl);

    // Binds every dependency in order (one that does not load is logged and skipped),
    // then lets go of the list and of this component. A target of the wrong kind throws
    // (std::runtime_error) to the loader; what was bound before stays bound.
    void PreLoad();
    // The same for a loaded template whose root carries the component.
    static void PreLoad(engine::ObjectTemplate& tpl);
    // Binds one asset to the component of `data` (a component, or a scene object's
    // first component) of the kind `type` needs.
    static void LoadData(engine::Object* data, ObjType type, engine::Object* asset, std::string_view assetUri);
    // The logical names the list of `obj` (a scene object or a template) names; false
    // when it carries no list.
    static bool DependencyNames(const engine::Object* obj, std::vector<std::string>& out);
};

}  // namespace quillon
