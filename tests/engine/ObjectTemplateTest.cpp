/*
 * Loads object templates from JSON, instantiates them and checks the resulting objects, or the
 * logged reason when a template is refused. Probe and Slots are components made for this: their
 * DescribeFields lists tell the loader which JSON names map to which members, and they record when
 * they woke. Assets are looked up through a resolver shared by the whole process, which the
 * fixture sets before each test and clears after it. Component types must be registered and
 * resource files written before the template that needs them is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceFolder.h"
#include "engine/Animation.h"
#include "engine/AnimationCurve.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/ComponentFactory.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectTemplate.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/TextAsset.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::ObjectTemplate;
using engine::Ref;

// The gap between 0 and 3 lets a test check that a number inside the range but without a name,
// such as 1, is refused.
enum class Mode { Idle = 0, Run = 3 };

// The names JSON may use for the enum. A static local, so each field described with it refers to
// the same Type object.
const engine::Type& ModeType() {
    static const engine::Type type("Test", "Mode", {{"Idle", 0}, {"Run", 3}});
    return type;
}

// One field of every kind, and what Awake saw of them.
class Probe : public engine::Behaviour {
    ENGINE_TYPE(Probe, engine::Behaviour, "Test")
public:
    // The base class's fields come first, then this class's own. A JSON name missing from the list
    // makes the load fail, as the misspelt "cuont" shows below.
    static void DescribeFields(engine::FieldList& f) {
        Behaviour::DescribeFields(f);
        f.Field("flag", &Probe::flag)
            .Field("count", &Probe::count)
            .Field("small", &Probe::small)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("mode", &Probe::mode, ModeType())
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("width", &Probe::set_width)
            .Field("target", &Probe::target)
            .Field("filter", &Probe::filter)
            .Field("mesh", &Probe::mesh)
            .Field("text", &Probe::text)
            .Field("prefab", &Probe::prefab)
            .Field("ids", &Probe::ids)
            .Field("path", &Probe::path)
            .Field("friends", &Probe::friends)
            .Field("fade", &Probe::fade)
            .Field("fades", &Probe::fades);
    }
    // Multiplies so that the route shows in the result: 3 in the JSON becomes 30 through the
    // setter and would stay 3 if the member were written directly.
    void set_width(int w) { width = w * 10; }
    // Keeps the count as it was at waking, which tells whether the fields were filled in before or
    // after.
    void Awake() override { countAtAwake = count; }
    void OnEnable() override { ++enables; }

    bool flag = false;
    int count = 0;
    uint8_t small = 0;
    float speed = 0;
    std::string label;
    Mode mode = Mode::Idle;
    engine::Vector2 offset;
    engine::Color tint;
    int width = 0;
    Ref<GameObject> target;
    Ref<engine::MeshFilter> filter;
    Ref<engine::Mesh> mesh;
    Ref<engine::TextAsset> text;
    Ref<ObjectTemplate> prefab;
    std::vector<int> ids;
    std::vector<engine::Vector3> path;
    std::vector<Ref<engine::Transform>> friends;
    engine::AnimationCurve fade;
    std::vector<engine::AnimationCurve> fades;
    // Starts at -1 so that a component that has not woken differs from one that woke with a count
    // of 0.
    int countAtAwake = -1;
    int enables = 0;
};

// Records in an array, with a reference, an enum, a nested record and a list inside.
struct Slot {
    // A record within a record, itself holding a list, so that error texts and values have to pass
    // through several levels.
    struct Inner {
        std::vector<int> ids;
        static void DescribeFields(engine::RecordFields<Inner>& f) { f.Field("ids", &Inner::ids); }
    };
    Ref<GameObject> target;
    // A default that is not empty, so a member left out of the JSON can be told from one that was
    // overwritten.
    std::string label = "none";
    Mode mode = Mode::Idle;
    Inner inner;
    // Records are plain structs with no component type: they describe their members to a
    // RecordFields of their own type, and the enum again needs its Type for the names.
    static void DescribeFields(engine::RecordFields<Slot>& f) {
        f.Field("target", &Slot::target).Field("label", &Slot::label).Field("mode", &Slot::mode, ModeType());
        f.Field("inner", &Slot::inner);
    }
};

class Slots : public engine::Behaviour {
    ENGINE_TYPE(Slots, engine::Behaviour, "Test")
public:
    static void DescribeFields(engine::FieldList& f) { f.Field("slots", &Slots::slots).Field("one", &Slots::one); }
    // The binder test reads this to prove that the binder ran first.
    void Awake() override { woken = true; }
    std::vector<Slot> slots;
    Slot one;
    bool woken = false;
};

std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

class ObjectTemplateTest : public ::testing::Test {
protected:
    // Loading looks component types up by name, so both are registered before a test can call
    // Load.
    void SetUp() override {
        engine::ComponentFactory::Register<Probe>();
        engine::ComponentFactory::Register<Slots>();
        quad = engine::Object::Create<engine::Mesh>("quad");
        // Answers "meshes/quad" whatever type is asked for and leaves other names to the
        // resources. The template must therefore check the type itself, which the case of a text
        // field naming the mesh relies on. It reads quad at each call, so a test may replace the
        // mesh.
        ObjectTemplate::SetAssetResolver([this](std::string_view name, const engine::Type& type) -> engine::Object* {
            if (name == "meshes/quad") return quad.get();
            return engine::Resources::Load(name, type);
        });
    }
    // The resolver captures this fixture and would outlive it if it stayed set.
    void TearDown() override { ObjectTemplate::SetAssetResolver(nullptr); }

    // Returns null for a refused template, with the reason in the log under the template's name
    // "t".
    ObjectTemplate* Load(std::string_view json) { return ObjectTemplate::CreateFromJson("t", Bytes(json)); }

    engine::Player player;
    testsupport::ResourceFolder folder;
    testsupport::LogCapture log;
    Ref<engine::Mesh> quad;
};

TEST_F(ObjectTemplateTest, InstantiatesComponentsWithTheirFieldsAndReferences) {
    // Must come before Load, which looks assets up while it reads the JSON. The template names the
    // file without its extension.
    folder.Write("texts/hello.txt", "hello");
    // Paths start at the template's root and an empty path is the root itself. "a/b" points to an
    // object that appears later in the JSON, so references cannot be settled in one pass from top
    // to bottom.
    ObjectTemplate* t = Load(R"({"name": "Root", "layer": 5,
        "components": [
            {"type": "Engine.Transform", "localPosition": [1, 2, 3], "localScale": [2, 2, 2]},
            {"type": "Engine.MeshFilter", "sharedMesh": {"asset": "meshes/quad"}},
            {"type": "Test.Probe", "flag": true, "count": -7, "small": 255, "speed": 2.5, "label": "hi",
             "mode": "Run", "offset": [4, 5], "tint": [1, 0.5, 0, 1], "width": 3,
             "target": {"path": "a/b"}, "filter": {"path": ""}, "mesh": {"asset": "meshes/quad"},
             "text": {"asset": "texts/hello"}, "ids": [1, 2, 3], "path": [[0, 1, 2]],
             "friends": [{"path": "a"}, null, {"path": "c"}]}],
        "children": [
            {"name": "a", "tag": "HideWithIn", "children": [{"name": "b", "active": false}]},
            {"name": "c", "components": [{"type": "Test.Probe", "enabled": false, "mode": 3, "target": null}]}]})");
    ASSERT_TRUE(t) << log.Dump();

    // A second instance exists so that the test can show references staying within their own copy.
    GameObject* first = t->Instantiate();
    GameObject* root = t->Instantiate();
    ASSERT_EQ(root->transform()->childCount(), 2);
    GameObject* a = root->transform()->GetChild(0)->gameObject();
    GameObject* b = a->transform()->GetChild(0)->gameObject();
    GameObject* c = root->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(a->name(), "a");
    EXPECT_EQ(c->name(), "c");
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(root->layer(), 5);
    EXPECT_TRUE(a->CompareTag("HideWithIn"));
    EXPECT_EQ(c->tag(), "Untagged");
    EXPECT_EQ(root->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(root->transform()->localScale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(root->GetComponent<engine::MeshFilter>()->sharedMesh(), quad.get());

    auto* p = root->GetComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_EQ(p->countAtAwake, -7) << "fields are written before the component wakes";
    EXPECT_EQ(p->small, 255);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mode, Mode::Run);
    EXPECT_EQ(p->offset, (engine::Vector2{4, 5}));
    EXPECT_EQ(p->tint, (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(p->width, 30) << "written through the setter";
    EXPECT_EQ(p->target.get(), b) << "a reference meets its own instance";
    EXPECT_EQ(p->filter.get(), root->GetComponent<engine::MeshFilter>());
    EXPECT_EQ(p->mesh.get(), quad.get());
    ASSERT_TRUE(p->text);
    EXPECT_EQ(p->text->text(), "hello");
    EXPECT_EQ(p->ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->path, (std::vector<engine::Vector3>{{0, 1, 2}}));
    // The null in the middle keeps its place, so the entries after it do not shift.
    ASSERT_EQ(p->friends.size(), 3u);
    EXPECT_EQ(p->friends[0].get(), a->transform());
    EXPECT_FALSE(p->friends[1]);
    EXPECT_EQ(p->friends[2].get(), c->transform());
    EXPECT_NE(first->GetComponent<Probe>()->target.get(), b);

    // The disabled Probe on c: its count at waking is 0 and not -1, so Awake ran, while OnEnable
    // did not.
    auto* q = c->GetComponent<Probe>();
    EXPECT_FALSE(q->enabled());
    // Written as 3 here and as "Run" on the root; both forms give the same member.
    EXPECT_EQ(q->mode, Mode::Run);
    EXPECT_EQ(q->countAtAwake, 0) << "a disabled behaviour still wakes";
    EXPECT_EQ(q->enables, 0);
    EXPECT_EQ(p->enables, 1);

    // An asset that went since the load is found again by name.
    engine::Object::DestroyImmediate(quad.get());
    quad = engine::Object::Create<engine::Mesh>("quad");
    EXPECT_EQ(t->Instantiate()->GetComponent<Probe>()->mesh.get(), quad.get());

    // Instantiates below an existing object. The target is b, whose parent is a, whose parent is
    // the new root, so two steps up must arrive at under.
    GameObject* under = t->Instantiate(c);
    EXPECT_EQ(under->transform()->parent(), c->transform());
    EXPECT_EQ(under->GetComponent<Probe>()->target->transform()->parent()->parent(), under->transform());
    // Covers the whole test: neither loading, instantiating nor finding the replaced mesh may have
    // logged a complaint.
    EXPECT_FALSE(log.Has("ObjectTemplate")) << log.Dump();
}

// With the root inactive, Instantiate fills in the fields but calls neither Awake nor OnEnable.
// Activating the object later runs both, and Awake then sees the count of 2.
TEST_F(ObjectTemplateTest, AnInactiveRootWakesNothing) {
    ObjectTemplate* t = Load(R"({"active": false, "components": [{"type": "Test.Probe", "count": 2}]})");
    ASSERT_TRUE(t);
    GameObject* go = t->Instantiate();
    auto* p = go->GetComponent<Probe>();
    EXPECT_EQ(p->countAtAwake, -1);
    go->SetActive(true);
    EXPECT_EQ(p->countAtAwake, 2);
    EXPECT_EQ(p->enables, 1);
}

TEST_F(ObjectTemplateTest, RefusesATemplateAndSaysWhereItIsWrong) {
    struct Case {
        const char* components;
        const char* error;
    };
    // Each entry is one component and part of the message it must cause. The numbers sit just
    // outside their types: 256 for a byte, 2 to the 64th minus 1 for an int, 1e300 for a float.
    // Names match by case, so "run" is not Run. A filter path of "k" finds the object but not the
    // component, which is a different error from a path that finds nothing.
    const Case cases[] = {
        {R"({"type": "Test.Nothing"})", R"(object "R/k": unknown component type "Test.Nothing")"},
        {R"({"count": 1})", R"(object "R/k": a component without a "type")"},
        {R"(7)", R"(object "R/k": a component is not a JSON object)"},
        {R"({"type": "Test.Probe", "cuont": 1})", R"(object "R/k": Test.Probe has no field "cuont")"},
        {R"({"type": "Test.Probe", "flag": 1})", R"(Test.Probe field "flag" is not true or false)"},
        {R"({"type": "Test.Probe", "count": 1.5})", R"(Test.Probe field "count" is not an integer)"},
        {R"({"type": "Test.Probe", "small": 256})", R"(Test.Probe field "small" is not an integer from 0 to 255)"},
        {R"({"type": "Test.Probe", "count": 18446744073709551615})", R"(field "count" is not an integer from)"},
        {R"({"type": "Test.Probe", "speed": "fast"})", R"(Test.Probe field "speed" is not a number)"},
        {R"({"type": "Test.Probe", "speed": 1e300})", R"(Test.Probe field "speed" is not a number)"},
        {R"({"type": "Test.Probe", "label": 3})", R"(Test.Probe field "label" is not a string)"},
        {R"({"type": "Test.Probe", "mode": "run"})", R"(Test.Probe field "mode" is not a member of Test.Mode)"},
        {R"({"type": "Test.Probe", "mode": 1})", R"(Test.Probe field "mode" is not a member of Test.Mode)"},
        {R"({"type": "Test.Probe", "offset": [1, 2, 3]})", R"(Test.Probe field "offset" is not [x, y])"},
        {R"({"type": "Test.Probe", "tint": [1, 1, "1", 1]})", R"(Test.Probe field "tint" is not [r, g, b, a])"},
        {R"({"type": "Test.Probe", "target": "a"})", R"(Test.Probe field "target" is not {"path": ...} or null)"},
        {R"({"type": "Test.Probe", "target": {"path": "a", "x": 1}})", R"(field "target" is not {"path": ...})"},
        {R"({"type": "Test.Probe", "target": {"path": "x"}})",
         R"(object "R/k": Test.Probe field "target" refers to no object at "x")"},
        {R"({"type": "Test.Probe", "target": {"path": "k/"}})", R"(field "target" refers to no object at "k/")"},
        {R"({"type": "Test.Probe", "filter": {"path": "k"}})",
         R"(field "filter" refers to "k", which has no Engine.MeshFilter)"},
        {R"({"type": "Test.Probe", "mesh": {"asset": "meshes/none"}})",
         R"(field "mesh" refers to asset "meshes/none", which is not found as Engine.Mesh)"},
        {R"({"type": "Test.Probe", "text": {"asset": "meshes/quad"}})",
         R"(field "text" refers to asset "meshes/quad", which is not found as Engine.TextAsset)"},
        {R"({"type": "Test.Probe", "mesh": {"asset": ""}})", R"(field "mesh" is not {"asset": ...} or null)"},
        {R"({"type": "Test.Probe", "ids": 1})", R"(Test.Probe field "ids" is not an array)"},
        {R"({"type": "Test.Probe", "ids": [1, true]})", R"(Test.Probe field "ids" item 1 is not an integer)"},
        {R"({"type": "Test.Probe", "friends": [{"path": "nowhere"}]})",
         R"(field "friends" refers to no object at "nowhere")"},
        {R"({"type": "Test.Probe", "enabled": "no"})", R"(Test.Probe field "enabled" is not true or false)"},
        {R"({"type": "Engine.MeshFilter", "sharedMesh": {"asset": "missing"}})",
         R"(Engine.MeshFilter field "sharedMesh" refers to asset "missing")"},
        {R"({"type": "Test.Slots", "one": 1})", R"(Test.Slots field "one" is not an object of members)"},
        {R"({"type": "Test.Slots", "slots": [{"lable": "x"}]})", R"(field "slots" item 0 has no member "lable")"},
        {R"({"type": "Test.Slots", "one": {"mode": "Walk"}})",
         R"(field "one" member "mode" is not a member of Test.Mode)"},
        {R"({"type": "Test.Slots", "one": {"inner": {"ids": [true]}}})",
         R"(field "one" member "inner" member "ids" item 0 is not an integer)"},
        {R"({"type": "Test.Slots", "slots": [{}, {"target": {"path": "x"}}]})",
         R"(Test.Slots field "target" refers to no object at "x")"},
    };
    for (const Case& c : cases) {
        // Otherwise a message from the case before could make this one pass.
        log.Clear();
        // The component goes on the child k of R, so the message has to give the full path "R/k"
        // and not just the object's name. The text is pasted in raw, which lets a case be a bare
        // 7.
        const std::string json =
            std::string(R"({"name": "R", "children": [{"name": "k", "components": [)") + c.components + "]}]}";
        EXPECT_EQ(Load(json), nullptr) << c.components;
        // Both parts are needed: the first shows which template and object failed, the second why.
        EXPECT_TRUE(log.Has("ObjectTemplate: t: object \"R/k\": ") && log.Has(c.error)) << c.components << "\n"
                                                                                        << log.Dump();
    }
}

TEST_F(ObjectTemplateTest, KeepsToItsLimits) {
    // Starts with one item and adds the maximum, so the array is one too long: 4097 items against
    // a limit of 4096.
    std::string items = "[0";
    for (size_t i = 1; i <= ObjectTemplate::kMaxArrayItems; ++i) items += ",0";
    EXPECT_FALSE(Load(R"({"components": [{"type": "Test.Probe", "ids": )" + items + "]}]}"));
    EXPECT_TRUE(log.Has("field \"ids\" has more than 4096 items"));

    // The same count for components: one here and 8192 from the loop make 8193.
    std::string many = R"({"type": "Engine.Transform"})";
    for (int i = 0; i < ObjectTemplate::kMaxComponents; ++i) many += R"(,{"type": "Engine.Transform"})";
    EXPECT_FALSE(Load(R"({"components": [)" + many + "]}"));
    EXPECT_TRUE(log.Has("more than 8192 components"));

    // The deepest node may still carry an array of references.
    std::string deep = R"({"name": "n", "components": [{"type": "Test.Probe", "friends": [{"path": ""}]}]})";
    // Starts at 1 because the innermost node is already there, which makes the finished tree
    // exactly kMaxDepth nodes deep. Each level wraps the JSON in an object and an array, so the
    // parser has to allow more nesting than the tree has levels.
    for (int i = 1; i < ObjectTemplate::kMaxDepth; ++i) deep = R"({"name": "n", "children": [)" + deep + "]}";
    EXPECT_TRUE(Load(deep)) << log.Dump();
}

TEST_F(ObjectTemplateTest, ACurveFieldHoldsTheTemplatesKeys) {
    // One key at time 0 and one for each time from 1 to 4096, which is one key over the limit.
    std::string tooMany = "[[0,0,0,0]";
    for (size_t i = 1; i <= ObjectTemplate::kMaxArrayItems; ++i) tooMany += ",[" + std::to_string(i) + ",0,0,0]";
    tooMany += "]";
    struct Case {
        std::string fade;
        int keys;            // -1: the template does not load
        float at, value;     // the curve's value at a time
        const char* error;   // what the log says when it does not load
    };
    // The last two numbers of a key are its slopes. With both flat, the curve from 0 to 1 is 3t² -
    // 2t³, which at 0.5 is 0.75 - 0.25 = 0.5. Null and an empty array both give a curve without
    // keys, and that evaluates to 0.
    const Case cases[] = {
        {"[[0, 0, 0, 0], [1, 1, 0, 0]]", 2, 0.5f, 0.5f, nullptr},
        {"null", 0, 0.5f, 0, nullptr},
        {"[]", 0, 0.5f, 0, nullptr},
        {"[[0, 1]]", -1, 0, 0, R"(Test.Probe field "fade" is not [[time, value, in, out], ...] or null)"},
        {R"("x")", -1, 0, 0, R"(Test.Probe field "fade" is not [[time, value, in, out], ...] or null)"},
        {"[[0, 0, 0, \"in\"]]", -1, 0, 0, R"(Test.Probe field "fade" is not [[time, value)"},
        {tooMany, -1, 0, 0, R"(Test.Probe field "fade" has more than 4096 keys)"},
    };
    for (const Case& c : cases) {
        log.Clear();
        ObjectTemplate* t = Load(R"({"name": "R", "children": [{"name": "k", "components": [{"type": "Test.Probe", "fade": )" +
                                 c.fade + "}]}]}");
        if (c.keys < 0) {
            // Cut to 40 characters because the oversized case runs to tens of thousands.
            EXPECT_EQ(t, nullptr) << c.fade.substr(0, 40);
            EXPECT_TRUE(log.Has(R"(object "R/k": )") && log.Has(c.error)) << log.Dump();
            continue;
        }
        ASSERT_NE(t, nullptr) << c.fade << log.Dump();
        // The Probe sits on k, the first child, and not on the root.
        auto* probe = t->Instantiate()->transform()->GetChild(0)->gameObject()->GetComponent<Probe>();
        EXPECT_EQ(probe->fade.length(), c.keys) << c.fade;
        EXPECT_FLOAT_EQ(probe->fade.Evaluate(c.at), c.value) << c.fade;
    }

    // Every instance holds its own curve of the template's keys; arrays of curves too.
    ObjectTemplate* t = Load(R"({"components": [{"type": "Test.Probe", "fade": [[0, 0, 0, 0], [2, 1, 0, 0]],
                                                 "fades": [null, [[0, 3, 0, 0]]]}]})");
    ASSERT_NE(t, nullptr) << log.Dump();
    auto* a = t->Instantiate()->GetComponent<Probe>();
    auto* b = t->Instantiate()->GetComponent<Probe>();
    EXPECT_EQ(a->fade.keys(), b->fade.keys());
    // Equal keys at different addresses: each instance has storage of its own, so changing one
    // curve cannot reach the other.
    EXPECT_NE(&a->fade.keys(), &b->fade.keys());
    ASSERT_EQ(b->fades.size(), 2u);
    EXPECT_EQ(b->fades[0].length(), 0);
    // The curve has a single key, at time 0, and its value of 3 holds at later times too.
    EXPECT_FLOAT_EQ(b->fades[1].Evaluate(7), 3);
    // Replaces the curve of one instance. The other still runs from 0 at time 0 to 1 at time 2, so
    // halfway, at time 1, it gives 0.5.
    a->fade = engine::AnimationCurve();
    EXPECT_FLOAT_EQ(b->fade.Evaluate(1), 0.5f);
}

TEST_F(ObjectTemplateTest, TemplatesReferToOtherTemplatesButNeverInACycle) {
    folder.Write("ui/item.prefab", R"({"name": "Item"})");
    folder.Write("ui/list.prefab", R"({"components": [{"type": "Test.Probe", "prefab": {"asset": "ui/item"}}]})");
    // Refers to itself in capitals, so the check for a cycle must compare names without regard to
    // case.
    folder.Write("ui/loop.prefab", R"({"components": [{"type": "Test.Probe", "prefab": {"asset": "UI/LOOP"}}]})");

    ObjectTemplate* list = Load(R"({"components": [{"type": "Test.Probe", "prefab": {"asset": "ui/list"}}]})");
    ASSERT_TRUE(list) << log.Dump();
    // A prefab field holds the other template, not an instance of it. This one is ui/list, and
    // instantiating it leads on to ui/item, whose root is named Item.
    auto* inner = list->Instantiate()->GetComponent<Probe>()->prefab.get();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Instantiate()->GetComponent<Probe>()->prefab->root().name, "Item");

    EXPECT_FALSE(engine::Resources::Load("ui/loop"));
    EXPECT_TRUE(log.Has(R"(field "prefab" refers to asset "UI/LOOP", which is loading it)")) << log.Dump();

    // The default resolver is the built-in resources.
    ObjectTemplate::SetAssetResolver(nullptr);
    EXPECT_TRUE(Load(R"({"components": [{"type": "Test.Probe", "prefab": {"asset": "ui/item"}}]})"));
    // The mesh was known just to the fixture's resolver, so with that gone the same name is
    // refused.
    EXPECT_FALSE(Load(R"({"components": [{"type": "Test.Probe", "mesh": {"asset": "meshes/quad"}}]})"));
}

TEST_F(ObjectTemplateTest, RecordsCarryTheirMembersAndReferences) {
    // The second slot is an empty object, which is allowed and leaves each member at its default.
    ObjectTemplate* t = Load(R"({"name": "R", "components": [{"type": "Test.Slots",
        "slots": [{"target": {"path": "a"}, "label": "first", "mode": 3, "inner": {"ids": [4, 5]}}, {}],
        "one": {"target": {"path": ""}}}], "children": [{"name": "a"}]})");
    ASSERT_TRUE(t) << log.Dump();
    GameObject* root = t->Instantiate();
    auto* s = root->GetComponent<Slots>();
    ASSERT_EQ(s->slots.size(), 2u);
    EXPECT_EQ(s->slots[0].target.get(), root->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(s->slots[0].label, "first");
    EXPECT_EQ(s->slots[0].mode, Mode::Run);
    EXPECT_EQ(s->slots[0].inner.ids, (std::vector<int>{4, 5}));
    EXPECT_FALSE(s->slots[1].target);
    EXPECT_EQ(s->slots[1].label, "none") << "a member the template leaves out keeps its default";
    EXPECT_EQ(s->one.target.get(), root);

    // The template's own data, not an instance: Value finds a field by name, items holds the array
    // entries and Member looks inside a record.
    const auto& entry = t->root().components[0];
    ASSERT_TRUE(entry.Value("slots"));
    // Nodes are numbered from the root at 0, so the child a is 1. The path was turned into that
    // number during loading.
    EXPECT_EQ(entry.Value("slots")->items[0].Member("target")->node, 1) << "the node index of the reference";
    // A member left out is absent from the template; its default comes from the record's own
    // initialiser.
    EXPECT_EQ(entry.Value("slots")->items[1].Member("label"), nullptr);
    EXPECT_EQ(t->NodeAt(1)->name, "a");
    EXPECT_EQ(t->NodeAt(2), nullptr);
}

TEST_F(ObjectTemplateTest, TheBinderRunsOnEveryInstanceBeforeItWakes) {
    ObjectTemplate* t = Load(R"({"components": [{"type": "Test.Slots"}, {"type": "Test.Probe"}],
        "children": [{"name": "a"}]})");
    ASSERT_TRUE(t);
    int calls = 0;
    // The objects arrive in node order, root first, with their components in place but not yet
    // awake, so what is written here is visible to Awake. The lambda refers to the local calls, so
    // the template must not be instantiated after this test returns.
    t->SetBinder([&](std::span<GameObject* const> objects) {
        ++calls;
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[1]->name(), "a");
        EXPECT_FALSE(objects[0]->GetComponent<Slots>()->woken);
        objects[0]->GetComponent<Slots>()->one.label = "bound";
    });
    // Edits the template itself, so instances made from now on lack the component. The second call
    // finds nothing left to remove and returns false.
    EXPECT_TRUE(t->RemoveRootComponent(Probe::StaticType()));
    EXPECT_FALSE(t->RemoveRootComponent(Probe::StaticType()));
    GameObject* go = t->Instantiate();
    EXPECT_EQ(go->GetComponent<Slots>()->one.label, "bound");
    EXPECT_TRUE(go->GetComponent<Slots>()->woken);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr) << "the component left the template";
    t->Instantiate();
    EXPECT_EQ(calls, 2);
}

TEST_F(ObjectTemplateTest, RenderersAnimationAndParticlesTakeTheirAssets) {
    auto* clip = engine::Object::Create<engine::AnimationClip>("walk");
    // Shares its name with the clip above, so the two can be told apart by pointer alone.
    auto* other = engine::Object::Create<engine::AnimationClip>("walk");
    auto* mat = engine::Object::Create<engine::Material>("m", "Unlit");
    // Takes the place of the fixture's resolver and captures locals by reference. TearDown clears
    // it after the test body ends.
    ObjectTemplate::SetAssetResolver([&](std::string_view name, const engine::Type&) -> engine::Object* {
        if (name == "quad") return quad.get();
        if (name == "walk") return clip;
        if (name == "mat") return mat;
        return nullptr;
    });
    // Checks the engine's own components, including an asset inside a nested record, the particle
    // shape's mesh, and a null controller, which is accepted.
    ObjectTemplate* t = Load(R"({"components": [
        {"type": "Engine.MeshRenderer", "sharedMaterial": {"asset": "mat"}},
        {"type": "Engine.SkinnedMeshRenderer", "sharedMesh": {"asset": "quad"}},
        {"type": "Engine.ParticleSystemRenderer", "mesh": {"asset": "quad"}},
        {"type": "Engine.ParticleSystem", "shape": {"mesh": {"asset": "quad"}}},
        {"type": "Engine.Animator", "runtimeAnimatorController": null},
        {"type": "Engine.Animation", "clip": {"asset": "walk"}, "clips": [{"asset": "walk"}]}]})");
    ASSERT_TRUE(t) << log.Dump();
    GameObject* go = t->Instantiate();
    EXPECT_EQ(go->GetComponent<engine::MeshRenderer>()->sharedMaterial(), mat);
    EXPECT_EQ(go->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh(), quad.get());
    EXPECT_EQ(go->GetComponent<engine::ParticleSystemRenderer>()->mesh(), quad.get());
    EXPECT_EQ(go->GetComponent<engine::ParticleSystem>()->shape().mesh.get(), quad.get());
    auto* anim = go->GetComponent<engine::Animation>();
    EXPECT_EQ(anim->clip(), clip);
    EXPECT_EQ(anim->GetClip("walk"), clip);
    // The clip arrived both as clip and in clips, yet takes up one entry. Adding another under the
    // same name swaps it, so the count stays at 1.
    anim->AddClip(other, "walk");
    EXPECT_EQ(anim->GetClip("walk"), other) << "a taken name is replaced";
    EXPECT_EQ(anim->GetClipCount(), 1);
    EXPECT_TRUE(quad->isReadable());
}

}  // namespace
