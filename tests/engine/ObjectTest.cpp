/*
 * Builds object trees under a live Player, clones them with Object::Instantiate and compares copy
 * and original value by value. Holder's DescribeFields decides which of its fields reach a copy,
 * and its fields cover the different cases: plain values, references into the tree and out of it,
 * an asset, a vector of records, and setters with and without a getter. The fixture registers
 * Holder with the component factory but not RunTimeOnly, so the tests have one component that a
 * copy can rebuild and one that it can't. The log is captured because a component left out of a
 * copy must be reported once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ComponentFactory.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Player.h"
#include "support/LogCapture.h"
#include "toolkit/Label.h"
#include "toolkit/Toolkit.h"

namespace {

using engine::GameObject;
using engine::Ref;

// A record with a reference, as script bindings keep their widget variables.
struct Link {
    // Sits inside a vector element, so a copy has to redirect references one level below the
    // component's own fields too.
    Ref<GameObject> object;
    std::string name;
    static void DescribeFields(engine::RecordFields<Link>& f) { f.Field("object", &Link::object).Field("name", &Link::name); }
};

// References of every shape, a setter field with its getter and one without, and what it
// saw when it woke.
class Holder : public engine::Behaviour {
    ENGINE_TYPE(Holder, engine::Behaviour, "Test")
public:
    // The base class describes its fields first, then Holder adds its own. countAtAwake isn't
    // listed, so no value of it travels from original to copy.
    static void DescribeFields(engine::FieldList& f) {
        Behaviour::DescribeFields(f);
        f.Field("count", &Holder::count)
            .Field("child", &Holder::child)
            .Field("label", &Holder::label)
            .Field("outside", &Holder::outside)
            .Field("mesh", &Holder::mesh)
            .Field("helper", &Holder::helper)
            .Field("links", &Holder::links)
            .Field("width", &Holder::set_width, &Holder::width)
            .Field("once", &Holder::set_once);
    }
    void set_width(int w) { mWidth = w; }
    int width() const { return mWidth; }
    void set_once(int v) { once = v; }
    // Keeps count as it stood at wake time: 9 means the fields were written before Awake, 0 that
    // they came too late, and -1 that Awake hasn't run.
    void Awake() override { countAtAwake = count; }

    int count = 0;
    Ref<GameObject> child;
    Ref<toolkit::Label> label;
    Ref<GameObject> outside;
    Ref<engine::Mesh> mesh;
    Ref<engine::Behaviour> helper;
    std::vector<Link> links;
    // The description reaches this only through set_once, so a clone has no way to read it from
    // the original.
    int once = 0;
    int countAtAwake = -1;

private:
    int mWidth = 0;
};

// A class the component factory never hears of, as the components scripts add.
class RunTimeOnly : public engine::Behaviour {
    ENGINE_TYPE(RunTimeOnly, engine::Behaviour, "Test")
};

class ObjectTest : public ::testing::Test {
protected:
    // Instantiate makes the components of a copy through the factory, so the classes must be
    // registered before a test clones anything. This runs before each test, so the same classes
    // may be registered again in one process.
    void SetUp() override {
        toolkit::Toolkit::RegisterClasses();
        engine::ComponentFactory::Register<Holder>();
    }
    // Declared before log, so it is built first and destroyed last.
    engine::Player player;
    testsupport::LogCapture log;
};

TEST_F(ObjectTest, InstantiateCopiesALiveTreeAndPointsItsReferencesAtTheCopy) {
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    GameObject* original = GameObject::Create("Frame");
    // Switched off before any component is added, so Holder doesn't wake here. The first copy
    // takes over the inactive flag and stays asleep as well.
    original->SetActive(false);
    original->set_layer(5);
    original->set_tag("Screen");
    original->transform()->set_localPosition({1, 2, 3});
    GameObject* kid = GameObject::Create("Kid", original);
    kid->set_layer(7);
    kid->transform()->set_localScale({2, 2, 2});
    GameObject* off = GameObject::Create("Off", original);
    off->SetActive(false);
    auto* label = kid->AddComponent<toolkit::Label>();
    label->set_text("x");
    label->set_width(120);
    label->set_depth(4);
    label->set_color({1, 0, 0, 0.5f});
    auto* holder = original->AddComponent<Holder>();
    holder->count = 9;
    holder->child = kid;
    holder->label = label;
    holder->outside = elsewhere;
    holder->mesh = engine::Object::Create<engine::Mesh>("quad");
    // One link points into the tree and one out of it, so both reference rules are checked inside
    // the vector as well.
    holder->links = {{kid, "kid"}, {elsewhere, "far"}};
    holder->set_width(33);
    holder->set_once(8);
    auto* spare = original->AddComponent<RunTimeOnly>();
    // Points at a component of the unregistered class: it lies inside the tree, but the copy will
    // have no counterpart for it.
    holder->helper = spare;
    // Drops whatever the setup logged, so that the line count further down isn't thrown off by it.
    log.Clear();

    GameObject* parent = GameObject::Create("Parent");
    GameObject* copy = engine::Object::Instantiate(original, parent);
    ASSERT_NE(copy, nullptr);

    // The tree: names, flags, layers, tags, local transforms, children in order, new ids.
    EXPECT_EQ(copy->name(), "Frame");
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->tag(), "Screen");
    EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(1, 2, 3));
    // Stops the test here if a child is missing, because the two GetChild calls below need indices
    // 0 and 1 to exist.
    ASSERT_EQ(copy->transform()->childCount(), 2);
    GameObject* kidCopy = copy->transform()->GetChild(0)->gameObject();
    GameObject* offCopy = copy->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(kidCopy->name(), "Kid");
    EXPECT_EQ(kidCopy->layer(), 7);
    EXPECT_EQ(kidCopy->transform()->localScale(), engine::Vector3(2, 2, 2));
    EXPECT_TRUE(kidCopy->activeSelf());
    EXPECT_FALSE(offCopy->activeSelf());
    EXPECT_NE(copy->GetInstanceID(), original->GetInstanceID());
    EXPECT_NE(kidCopy->GetInstanceID(), kid->GetInstanceID());

    // The components with equal described fields.
    auto* labelCopy = kidCopy->GetComponent<toolkit::Label>();
    auto* holderCopy = copy->GetComponent<Holder>();
    ASSERT_NE(labelCopy, nullptr);
    ASSERT_NE(holderCopy, nullptr);
    EXPECT_NE(labelCopy->GetInstanceID(), label->GetInstanceID());
    EXPECT_EQ(labelCopy->text(), "x");
    EXPECT_EQ(labelCopy->width(), 120);
    // The height was never set above, so it is compared with the original's value instead of a
    // number.
    EXPECT_EQ(labelCopy->height(), label->height());
    EXPECT_EQ(labelCopy->depth(), 4);
    EXPECT_EQ(labelCopy->color(), label->color());
    EXPECT_EQ(holderCopy->count, 9);
    EXPECT_EQ(holderCopy->width(), 33);
    EXPECT_EQ(holderCopy->once, 0) << "a setter without getter keeps its default";
    // References inside the tree meet the copy; outside ones and assets keep their targets.
    EXPECT_EQ(holderCopy->child.get(), kidCopy);
    EXPECT_EQ(holderCopy->label.get(), labelCopy);
    EXPECT_EQ(holderCopy->outside.get(), elsewhere);
    // Same pointer on both sides: the mesh is shared, not cloned.
    EXPECT_EQ(holderCopy->mesh.get(), holder->mesh.get());
    ASSERT_EQ(holderCopy->links.size(), 2u);
    EXPECT_EQ(holderCopy->links[0].object.get(), kidCopy);
    EXPECT_EQ(holderCopy->links[0].name, "kid");
    EXPECT_EQ(holderCopy->links[1].object.get(), elsewhere);

    // The class the factory does not know is left out, with one line naming it; a
    // reference to it reads null in the copy.
    EXPECT_EQ(copy->GetComponent<RunTimeOnly>(), nullptr);
    EXPECT_EQ(holderCopy->helper.get(), nullptr);
    EXPECT_EQ(log.Count("Test.RunTimeOnly"), 1) << log.Dump();
    // One line in total, so nulling the helper reference adds no message of its own.
    EXPECT_EQ(log.lines().size(), 1u) << log.Dump();

    // The original is unchanged.
    EXPECT_FALSE(original->activeSelf());
    EXPECT_EQ(original->transform()->childCount(), 2);
    EXPECT_EQ(holder->child.get(), kid);
    EXPECT_EQ(holder->label.get(), label);
    EXPECT_EQ(holder->helper.get(), spare);
    EXPECT_EQ(original->GetComponent<RunTimeOnly>(), spare);
    EXPECT_EQ(label->text(), "x");

    // Activated as the original says, the copy wakes with its fields set.
    EXPECT_EQ(holderCopy->countAtAwake, -1);
    // This wakes the original's Holder too, but its countAtAwake can't travel to a copy. The 9
    // read from live below therefore comes from live's own Awake, run after count was filled in.
    original->SetActive(true);
    GameObject* live = engine::Object::Instantiate(original);
    EXPECT_TRUE(live->activeSelf());
    EXPECT_EQ(live->transform()->parent(), nullptr);
    EXPECT_EQ(live->GetComponent<Holder>()->countAtAwake, 9);
}

// The copy is hung under B, which is itself part of the tree being copied. The clone must hold
// just A and B: a walk that also met the new object below B would copy the copy.
TEST_F(ObjectTest, InstantiateUnderItsOwnChildCopiesTheTreeAsItWas) {
    GameObject* original = GameObject::Create("A");
    GameObject* kid = GameObject::Create("B", original);
    GameObject* copy = engine::Object::Instantiate(original, kid);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), kid->transform());
    ASSERT_EQ(copy->transform()->childCount(), 1);
    EXPECT_EQ(copy->transform()->GetChild(0)->childCount(), 0);
    // The root itself is a member of the tree.
    auto* holder = original->AddComponent<Holder>();
    holder->child = original;
    // By now the first copy hangs below B, so this clones four objects: A, B and the copied A and
    // B.
    GameObject* again = engine::Object::Instantiate(original);
    EXPECT_EQ(again->GetComponent<Holder>()->child.get(), again);
    // A null original gives a null result.
    EXPECT_EQ(engine::Object::Instantiate(nullptr), nullptr);
}

}  // namespace
