// Reads arbitrary bytes as an object template, with a component that has a field of
// every kind (records too), the content layer's dependency list and a resolver that
// knows a few assets, and instantiates what loads: at the scene root and again under
// the first instance. An instance must have exactly the template's objects, and its
// references must point into that instance; a dependency list names a folder by type
// and the name the template gives.
#include <cstdint>
#include <string>
#include <vector>

#include "content/PrefabRef.h"
#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/ComponentFactory.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/ObjectTemplate.h"

namespace {

using engine::Ref;

// The values are not positions in the list: C stands third but is -5, so a number and an index
// cannot be taken for one another.
enum class Mode { A = 0, B = 1, C = -5 };

// One static type serves the fields "mode", "e" and "es". Its pairs repeat the values of Mode by
// hand, so both must change together.
const engine::Type& ModeType() {
    static const engine::Type type("Fuzz", "Mode", {{"A", 0}, {"B", 1}, {"C", -5}});
    return type;
}

// A record without a component of its own. Probe holds it singly and in a list, so its reference
// is reached along both paths.
struct Slot {
    Ref<engine::GameObject> go;
    std::string name;
    Mode mode = Mode::A;
    std::vector<int> ids;
    static void DescribeFields(engine::RecordFields<Slot>& f) {
        f.Field("go", &Slot::go)
            .Field("name", &Slot::name)
            .Field("mode", &Slot::mode, ModeType())
            .Field("ids", &Slot::ids);
    }
};

// A new field that refers to a scene object must also be added to Check below, or its references
// go unchecked. The mesh and the prefab are assets, which lie outside any instance, so Check
// leaves them out.
class Probe : public engine::Behaviour {
    ENGINE_TYPE(Probe, engine::Behaviour, "Fuzz")
public:
    static void DescribeFields(engine::FieldList& f) {
        Behaviour::DescribeFields(f);
        f.Field("b", &Probe::b)
            .Field("i", &Probe::i)
            .Field("u", &Probe::u)
            .Field("f", &Probe::f)
            .Field("s", &Probe::s)
            .Field("e", &Probe::e, ModeType())
            .Field("v2", &Probe::v2)
            .Field("v3", &Probe::v3)
            .Field("c", &Probe::c)
            .Field("curve", &Probe::curve)
            .Field("go", &Probe::go)
            .Field("t", &Probe::t)
            .Field("mesh", &Probe::mesh)
            .Field("prefab", &Probe::prefab)
            .Field("is", &Probe::is)
            .Field("es", &Probe::es, ModeType())
            .Field("gos", &Probe::gos)
            .Field("slot", &Probe::slot)
            .Field("slots", &Probe::slots);
    }
    bool b = false;
    int i = 0;
    uint16_t u = 0;
    float f = 0;
    std::string s;
    Mode e = Mode::A;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Color c;
    engine::AnimationCurve curve;
    Ref<engine::GameObject> go;
    Ref<engine::Transform> t;
    Ref<engine::Mesh> mesh;
    Ref<engine::ObjectTemplate> prefab;
    std::vector<int> is;
    std::vector<Mode> es;
    std::vector<Ref<engine::GameObject>> gos;
    Slot slot;
    std::vector<Slot> slots;
};

// Counts the node itself and everything below it: a root with two leaf children gives 1 + 1 + 1 =
// 3.
size_t CountNodes(const engine::ObjectTemplate::Node& node) {
    size_t n = 1;
    for (const auto& child : node.children) n += CountNodes(child);
    return n;
}

size_t CountObjects(const engine::GameObject* go) {
    size_t n = 1;
    for (const engine::Transform* child : go->transform()->children()) n += CountObjects(child->gameObject());
    return n;
}

// An empty reference passes, since a template need not fill the field. The root is accepted by the
// first comparison, any other object only if it lies below the root.
void CheckInside(const engine::GameObject* root, const engine::GameObject* go) {
    if (!go) return;
    if (go != root && !go->transform()->IsChildOf(root->transform())) __builtin_trap();
}

// The root stays the same down the recursion while go moves through the tree. The reference t is
// tested first because it is followed to reach its object.
void Check(const engine::GameObject* root, const engine::GameObject* go) {
    for (const engine::Component* c : go->components()) {
        if (const auto* p = dynamic_cast<const Probe*>(c)) {
            CheckInside(root, p->go.get());
            if (p->t) CheckInside(root, p->t->gameObject());
            for (const auto& g : p->gos) CheckInside(root, g.get());
            CheckInside(root, p->slot.go.get());
            for (const Slot& slot : p->slots) CheckInside(root, slot.go.get());
        }
    }
    for (const engine::Transform* child : go->transform()->children()) Check(root, child->gameObject());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static runs both registrations on the first input only; the comma expression then yields
    // true.
    static const bool registered =
        (engine::ComponentFactory::Register<Probe>(), engine::ComponentFactory::Register<quillon::PrefabRef>(), true);
    (void)registered;
    if (size > (1u << 20)) return 0;
    // The assets are made anew for each input, because each full run ends with DestroyAll.
    engine::Mesh* quad = engine::Object::Create<engine::Mesh>("quad");
    static constexpr std::string_view kSmall = R"({"name": "s"})";
    engine::ObjectTemplate* small = engine::ObjectTemplate::CreateFromJson(
        "small", {reinterpret_cast<const uint8_t*>(kSmall.data()), kSmall.size()});
    // The requested type is ignored, so a mesh field that names "small" is offered a template. The
    // lambda refers to locals of this call and must not stay set after it.
    engine::ObjectTemplate::SetAssetResolver([&](std::string_view name, const engine::Type&) -> engine::Object* {
        if (name == "quad") return quad;
        if (name == "small") return small;
        return nullptr;
    });

    if (engine::ObjectTemplate* t = engine::ObjectTemplate::CreateFromJson("fuzz", {data, size})) {
        const size_t nodes = CountNodes(t->root());
        std::vector<std::string> names;
        // Each name needs at least one byte of the text, so a list longer than the input cannot
        // have come from it.
        if (quillon::PrefabRef::DependencyNames(t, names) && names.size() > size) __builtin_trap();
        engine::GameObject* first = t->Instantiate();
        engine::GameObject* second = t->Instantiate(first);
        // The second instance hangs under the first and is counted with it: for a template of 3
        // nodes, first holds 6 objects and second 3.
        if (CountObjects(first) != 2 * nodes || CountObjects(second) != nodes) __builtin_trap();
        // Only the nested instance is checked. A reference that slipped to the outer instance
        // shows here, while a check from first would accept objects of both.
        Check(second, second);
    }
    // The resolver goes first, as it refers to quad and small, which the cleanup below disposes
    // of.
    engine::ObjectTemplate::SetAssetResolver(nullptr);
    engine::Object::ProcessDestroyQueue();
    engine::Object::DestroyAll();
    return 0;
}
